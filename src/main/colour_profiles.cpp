#include "main/colour_profiles.h"

#include <string>

#include <lcms2.h>

namespace {

Magick::Blob savedProfile(cmsHPROFILE profile)
{
    cmsUInt32Number length = 0;
    std::string bytes;
    if (profile != nullptr && cmsSaveProfileToMem(profile, nullptr, &length) && length > 0) {
        bytes.resize(length);
        if (!cmsSaveProfileToMem(profile, &bytes[0], &length)) {
            bytes.clear();
        }
    }
    if (profile != nullptr) {
        cmsCloseProfile(profile);
    }
    return Magick::Blob(bytes.data(), bytes.size());
}

// The four characters of the profile's header at the offset (the device
// class at 12, the colour space of its numbers at 16); empty when too short.
std::string headerField(const Magick::Blob& profile, size_t offset)
{
    if (profile.length() < 128) {
        return std::string();
    }
    return std::string(static_cast<const char*>(profile.data()) + offset, 4);
}

} // namespace

const Magick::Blob& srgbProfile()
{
    static const Magick::Blob profile = savedProfile(cmsCreate_sRGBProfile());
    return profile;
}

bool hasUsableProfile(const Magick::Image& image)
{
    const Magick::Blob profile = image.iccColorProfile();
    // A device link or abstract profile turns numbers into other numbers; it
    // tells nothing of what they look like.
    const std::string deviceClass = headerField(profile, 12);
    if (deviceClass.empty() || deviceClass == "link" || deviceClass == "abst" || deviceClass == "nmcl") {
        return false;
    }
    // The library turns numbers by a profile of another colour space
    // without a word; a grey image's numbers are also an RGB profile's.
    const std::string space = headerField(profile, 16);
    const Magick::ColorspaceType own = image.colorSpace();
    const bool matches = own == Magick::CMYKColorspace  ? space == "CMYK"
                         : own == Magick::GRAYColorspace ? space == "GRAY" || space == "RGB "
                         : own == Magick::LabColorspace  ? space == "Lab "
                                                         : space == "RGB ";
    if (!matches) {
        return false;
    }
    Magick::Image probe(image);
    probe.quiet(true);
    probe.crop(Magick::Geometry(1, 1));
    try {
        probe.profile("ICC", srgbProfile());
    } catch (const Magick::Exception&) {
        return false;
    }
    return true;
}
