// Colour profiles: the program's description of sRGB, and which embedded
// profiles it can use.
#pragma once

#include <Magick++.h>

// The ICC description of sRGB, made once.
const Magick::Blob& srgbProfile();

// Whether the image's own ICC profile can turn its numbers into sRGB: it is a
// profile of its colour space (no device link or abstract profile, nothing
// malformed). The image is as read, in its file's colour space; a single
// pixel of it is tried.
bool hasUsableProfile(const Magick::Image& image);
