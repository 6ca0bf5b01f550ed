// SPDX-License-Identifier: GPL-3.0-or-later
// The image as an operation that measures it sees it: at the scale of the
// input's preview (Processor::measureFactor), so that a run at full size
// finds the levels, edges and tilts that its preview finds.
#pragma once

#include <Magick++.h>

class Processor;

// A copy reduced by the processor's measure factor with the library's box
// averaging, as the preview itself is reduced; the image itself when there
// is nothing to reduce.
Magick::Image measuredCopy(const Processor& processor, const Magick::Image& image);
