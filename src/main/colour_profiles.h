// SPDX-License-Identifier: GPL-3.0-or-later
// Colour profiles: the program's description of sRGB, which embedded profiles
// it can use, and the turn of numbers that a profile describes into sRGB
// before the profile is dropped, so that a file written without it keeps the
// photo's look (a reader takes a file without profile as sRGB).
#pragma once

#include <Magick++.h>

// The ICC description of sRGB, made once.
const Magick::Blob& srgbProfile();

// Sets the profile on the image as a description of its numbers, which stay
// as they are (the library's own setter turns them when the image has one
// already, and refuses a profile it cannot use).
void attachProfile(Magick::Image& image, const Magick::Blob& profile);

// Whether the profile can turn numbers of the colour space into sRGB: lcms2
// opens it, it is a device's (input, display, output) or a colour space's
// profile, of that colour space, and the library turns a pixel by it. The one
// test of a profile before it is used or written.
bool isSoundProfile(const Magick::Blob& profile, Magick::ColorspaceType space);

// Whether the image's own ICC profile is sound for its colour space. The
// image is as read, in its file's colour space.
bool hasUsableProfile(const Magick::Image& image);

// Turns the numbers of the image, which the profile describes in the colour
// space space (the file's; the image may hold them converted to sRGB by the
// library's plain transform, as the working form does), into sRGB numbers;
// the image ends in sRGB, without ICC profile. A profile that describes sRGB
// changes nothing, nor does one that is not sound.
void convertToSrgb(Magick::Image& image, Magick::ColorspaceType space, const Magick::Blob& profile);
// Whether convertToSrgb changes the numbers.
bool turnsIntoSrgb(Magick::ColorspaceType space, const Magick::Blob& profile);

// Removes the image's own ICC profile, its pixels first turned into sRGB by it
// and then back into the image's colour space by the library's plain
// transform: what a reader without the profile shows. A profile that cannot be
// used goes as it is.
void dropProfileKeepingLook(Magick::Image& image);
