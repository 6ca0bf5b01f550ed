// SPDX-License-Identifier: GPL-3.0-or-later
// Channels of two images combined in the HCLp colour space: a colour laid
// over an image without touching its luma.
#pragma once

#include <Magick++.h>

class Processor;

// The destination takes the source's hue and chroma and keeps its own luma,
// fully opaque, and ends in sRGB; the source is left in HCLp.
void mergeHclChannels(Processor* processor, Magick::Image& source, Magick::Image& destination);
