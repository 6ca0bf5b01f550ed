// SPDX-License-Identifier: GPL-3.0-or-later
// The canvas of an image set to a new size, its own pixels kept as they are.
#pragma once

#include <Magick++.h>

// The library lays the image over its new canvas, so that a transparent or
// half-transparent pixel would take on the background colour: the image is
// copied instead. New area takes the background colour.
void extentKeepingPixels(Magick::Image& image, const Magick::Geometry& geometry);
void extentKeepingPixels(Magick::Image& image, const Magick::Geometry& size, Magick::GravityType gravity);
