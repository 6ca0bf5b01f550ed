// SPDX-License-Identifier: GPL-3.0-or-later
// Before an operation writes pixels through a view of the image's cache: the
// image gets pixels of its own, so that no copy sharing them changes, and
// leaves palette mode, since pixels written into a palette image (a GIF, an
// 8-bit PNG, a posterized image) are taken back from its palette when it is
// written.
#pragma once

#include <Magick++.h>

inline void makePixelsWritable(Magick::Image& image)
{
    image.modifyImage();
    image.classType(Magick::DirectClass);
}
