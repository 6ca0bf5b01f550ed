#include "processors/strip.h"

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

// A name ending in ':' removes every property of that prefix (the library
// writes properties into PNG text chunks), any other name only itself.
void removeProperties(Magick::Image& image, std::initializer_list<const char*> names)
{
    MagickCore::Image* raw = image.image();
    std::vector<std::string> doomed;
    MagickCore::ResetImagePropertyIterator(raw);
    for (const char* property = MagickCore::GetNextImageProperty(raw); property != nullptr;
         property = MagickCore::GetNextImageProperty(raw)) {
        for (const char* name : names) {
            const size_t length = strlen(name);
            const bool prefix = length > 0 && name[length - 1] == ':';
            if (prefix ? strncasecmp(property, name, length) == 0 : strcasecmp(property, name) == 0) {
                doomed.push_back(property);
                break;
            }
        }
    }
    for (const std::string& property : doomed) {
        MagickCore::DeleteImageProperty(raw, property.c_str());
    }
}

} // namespace

void StripProcessor::beforeWrite(Processor*, Image*, Magick::Image* image, const std::string&)
{
    if (!enabled) {
        return;
    }
    // The image about to be written may share its data with the leaf.
    image->modifyImage();
    if (stripIcc) {
        removeProfiles(*image, {"icc", "icm"});
        removeProperties(*image, {"icc:"});
    }
    if (stripExif) {
        removeProfiles(*image, {"exif"});
        removeProperties(*image, {"exif:"});
    }
    if (stripIptc) {
        // IPTC records travel inside the Photoshop resource block too.
        removeProfiles(*image, {"iptc", "8bim"});
        removeProperties(*image, {"iptc:", "8bim:"});
    }
    if (stripExif || stripIptc) {
        // XMP repeats both the camera's data and the IPTC fields.
        removeProfiles(*image, {"xmp"});
        removeProperties(*image, {"xmp:"});
    }
    if (stripComments) {
        removeProperties(*image, {"comment"});
    }
    if (stripCreationDate) {
        removeProperties(*image, {"date:create"});
    }
    if (stripModificationDate) {
        // The PNG writer makes its tIME chunk from the modification date.
        removeProperties(*image, {"date:modify", "date:timestamp"});
    }
    if (stripPngChunks) {
        // The ancillary chunks whose data no other flag keeps; tRNS is part
        // of the pixels and stays.
        std::string chunks = "bKGD,caNv,cHRM,gAMA,pHYs,sRGB,vpAg";
        if (stripIcc) {
            chunks += ",iCCP,zCCP";
        }
        if (stripExif) {
            chunks += ",eXIf";
        }
        if (stripComments) {
            chunks += ",tEXt,zTXt,iTXt";
        }
        if (stripModificationDate) {
            chunks += ",tIME";
        }
        const std::string existing = image->artifact("png:exclude-chunk");
        image->artifact("png:exclude-chunk", existing.empty() ? chunks : existing + "," + chunks);
    }
}
