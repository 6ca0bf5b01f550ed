// SPDX-License-Identifier: GPL-3.0-or-later
#include "main/colour_profiles.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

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

void removeProfile(Magick::Image& image)
{
    image.modifyImage();
    MagickCore::DeleteImageProfile(image.image(), "icc");
    MagickCore::DeleteImageProfile(image.image(), "icm");
}

// Whether the RGB profile gives every colour of a coarse cube within an
// 8-bit step of the numbers themselves: a camera's sRGB profile, whose
// numbers need no turn (which costs the library a second per few megapixels).
bool describesSrgb(const Magick::Blob& profile)
{
    if (headerField(profile, 16) != "RGB ") {
        return false;
    }
    const int steps = 6;
    std::vector<float> cube;
    for (int r = 0; r < steps; ++r) {
        for (int g = 0; g < steps; ++g) {
            for (int b = 0; b < steps; ++b) {
                for (const int level : {r, g, b}) {
                    cube.push_back(static_cast<float>(level) / (steps - 1));
                }
            }
        }
    }
    const size_t count = cube.size() / 3;
    Magick::Image probe(count, 1, "RGB", Magick::FloatPixel, cube.data());
    probe.quiet(true);
    attachProfile(probe, profile);
    try {
        probe.profile("ICC", srgbProfile());
    } catch (const Magick::Exception&) {
        return false;
    }
    std::vector<float> turned(cube.size());
    probe.write(0, 0, count, 1, "RGB", Magick::FloatPixel, turned.data());
    for (size_t i = 0; i < cube.size(); ++i) {
        if (std::fabs(turned[i] - cube[i]) > 1.0f / 255.0f) {
            return false;
        }
    }
    return true;
}

} // namespace

void attachProfile(Magick::Image& image, const Magick::Blob& profile)
{
    image.modifyImage();
    MagickCore::StringInfo* info = MagickCore::AcquireStringInfo(profile.length());
    MagickCore::SetStringInfoDatum(info, static_cast<const unsigned char*>(profile.data()));
    MagickCore::SetImageProfile(image.image(), "icc", info);
    MagickCore::DestroyStringInfo(info);
}

const Magick::Blob& srgbProfile()
{
    static const Magick::Blob profile = savedProfile(cmsCreate_sRGBProfile());
    return profile;
}

bool isSoundProfile(const Magick::Blob& profile, Magick::ColorspaceType space)
{
    if (profile.length() < 128) {
        return false;
    }
    cmsHPROFILE opened = cmsOpenProfileFromMem(profile.data(), static_cast<cmsUInt32Number>(profile.length()));
    if (opened == nullptr) {
        return false;
    }
    const cmsProfileClassSignature deviceClass = cmsGetDeviceClass(opened);
    const cmsColorSpaceSignature numbers = cmsGetColorSpace(opened);
    cmsCloseProfile(opened);
    // A device link or abstract profile turns numbers into other numbers; it
    // tells nothing of what they look like.
    if (deviceClass != cmsSigInputClass && deviceClass != cmsSigDisplayClass && deviceClass != cmsSigOutputClass &&
        deviceClass != cmsSigColorSpaceClass) {
        return false;
    }
    // The library turns numbers by a profile of another colour space
    // without a word; a grey image's numbers are also an RGB profile's.
    const bool matches = space == Magick::CMYKColorspace  ? numbers == cmsSigCmykData
                         : space == Magick::GRAYColorspace ? numbers == cmsSigGrayData || numbers == cmsSigRgbData
                         : space == Magick::LabColorspace  ? numbers == cmsSigLabData
                                                          : numbers == cmsSigRgbData;
    if (!matches) {
        return false;
    }
    // What the library's own turn makes of it, on a pixel of that space.
    Magick::Image probe(Magick::Geometry(1, 1), Magick::Color("gray50"));
    probe.quiet(true);
    if (probe.colorSpace() != space) {
        probe.colorSpace(space);
    }
    attachProfile(probe, profile);
    try {
        probe.profile("ICC", srgbProfile());
    } catch (const Magick::Exception&) {
        return false;
    }
    return true;
}

bool hasUsableProfile(const Magick::Image& image)
{
    return isSoundProfile(image.iccColorProfile(), image.colorSpace());
}

bool turnsIntoSrgb(Magick::ColorspaceType space, const Magick::Blob& profile)
{
    return isSoundProfile(profile, space) && !describesSrgb(profile);
}

void convertToSrgb(Magick::Image& image, Magick::ColorspaceType space, const Magick::Blob& profile)
{
    if (!turnsIntoSrgb(space, profile)) {
        return;
    }
    if (image.colorSpace() != space) {
        image.colorSpace(space);
    }
    attachProfile(image, profile);
    image.profile("ICC", srgbProfile());
    // What lies outside sRGB is clipped, as an 8- or 16-bit file would: the
    // JPEG 2000 writer takes a number below 0 for a large one.
    image.clamp();
    removeProfile(image);
    if (image.colorSpace() != Magick::sRGBColorspace) {
        image.colorSpace(Magick::sRGBColorspace);
    }
}

void dropProfileKeepingLook(Magick::Image& image)
{
    const Magick::Blob profile = image.iccColorProfile();
    const Magick::ColorspaceType space = image.colorSpace();
    // A profile that cannot be used goes as it is, the numbers unturned.
    if (isSoundProfile(profile, space) && !describesSrgb(profile)) {
        image.profile("ICC", srgbProfile());
        image.clamp();
        if (image.colorSpace() != space) {
            image.colorSpace(space);
        }
    }
    removeProfile(image);
}
