// SPDX-License-Identifier: GPL-3.0-or-later
#include "processors/strip.h"

#include "main/colour_profiles.h"
#include "main/written_metadata.h"

#include <cstring>
#include <strings.h>
#include <vector>

void StripProcessor::process(Image* image)
{
    ProgressStage stage(m_progress, 1.0, "Strip data of image");
    image->magick();
}

namespace {

void removeProfiles(Magick::Image& image, std::initializer_list<const char*> names)
{
    for (const char* name : names) {
        MagickCore::DeleteImageProfile(image.image(), name);
    }
}

// Whether the property is one of the names: a name ending in ':' stands for
// every property of that prefix, any other name only for itself.
bool isNamed(const char* property, const std::vector<const char*>& names)
{
    for (const char* name : names) {
        const size_t length = strlen(name);
        const bool prefix = length > 0 && name[length - 1] == ':';
        if (prefix ? strncasecmp(property, name, length) == 0 : strcasecmp(property, name) == 0) {
            return true;
        }
    }
    return false;
}

// The properties that are (named is true) or are not (false) of the names.
void removeProperties(Magick::Image& image, const std::vector<const char*>& names, bool named = true)
{
    MagickCore::Image* raw = image.image();
    std::vector<std::string> doomed;
    MagickCore::ResetImagePropertyIterator(raw);
    for (const char* property = MagickCore::GetNextImageProperty(raw); property != nullptr;
         property = MagickCore::GetNextImageProperty(raw)) {
        if (isNamed(property, names) == named) {
            doomed.push_back(property);
        }
    }
    for (const std::string& property : doomed) {
        MagickCore::DeleteImageProperty(raw, property.c_str());
    }
}

} // namespace

void StripProcessor::beforeWrite(Processor*, Image*, Magick::Image* image, const std::string& path)
{
    if (!enabled) {
        return;
    }
    // The image about to be written may share its data with the leaf.
    image->modifyImage();
    // The properties each flag keeps when it is off; the PNG writer puts
    // every property but its own "png:" and "jpeg:" ones into a text chunk.
    std::vector<const char*> kept = {"png:", "jpeg:"};
    const auto strip = [&](bool flag, std::initializer_list<const char*> profiles,
                           std::initializer_list<const char*> properties) {
        if (flag) {
            removeProfiles(*image, profiles);
            removeProperties(*image, properties);
        } else {
            kept.insert(kept.end(), properties.begin(), properties.end());
        }
    };
    // A profile goes with the numbers it describes turned into sRGB: the
    // user asked for less data, not for other colours.
    if (stripIcc) {
        dropProfileKeepingLook(*image);
    }
    strip(stripIcc, {"icc", "icm"}, {"icc:"});
    strip(stripExif, {"exif"}, {"exif:"});
    // IPTC records travel inside the Photoshop resource block too.
    strip(stripIptc, {"iptc", "8bim"}, {"iptc:", "8bim:"});
    // XMP repeats both the camera's data and the IPTC fields.
    strip(stripExif || stripIptc, {"xmp"}, {"xmp:"});
    strip(stripComments, {}, {"comment"});
    strip(stripCreationDate, {}, {"date:create"});
    // The PNG writer makes its tIME chunk from the modification date.
    strip(stripModificationDate, {}, {"date:modify", "date:timestamp"});

    if (stripPngChunks && writtenFormat(*image, path) == "PNG") {
        // Text chunks: of the properties, only those another flag keeps stay.
        removeProperties(*image, kept, false);
        // The other ancillary chunks, but those holding data another flag
        // keeps; tRNS is part of the pixels and stays.
        std::string chunks = "bKGD,caNv,cHRM,gAMA,pHYs,sRGB,vpAg";
        if (stripIcc) {
            chunks += ",iCCP,zCCP";
        }
        if (stripExif) {
            chunks += ",eXIf";
        }
        if (stripModificationDate) {
            chunks += ",tIME";
        }
        const std::string existing = image->artifact("png:exclude-chunk");
        image->artifact("png:exclude-chunk", existing.empty() ? chunks : existing + "," + chunks);
    }
}
