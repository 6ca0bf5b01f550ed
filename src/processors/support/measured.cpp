// SPDX-License-Identifier: GPL-3.0-or-later
#include "processors/support/measured.h"

#include <algorithm>
#include <cmath>

#include "main/processor.h"

Magick::Image measuredCopy(const Processor& processor, const Magick::Image& image)
{
    const double factor = processor.measureFactor();
    Magick::Image copy = image;
    // The copy is only ever reduced, so a factor of 1 or more returns it at full size.
    if (factor >= 1.0) {
        return copy;
    }
    // At least one pixel stays: 3 pixels at 0.1 round to 0 and become 1.
    const auto reduced = [factor](size_t length) {
        return static_cast<size_t>(std::max(1L, std::lround(static_cast<double>(length) * factor)));
    };
    Magick::Geometry size(reduced(image.columns()), reduced(image.rows()));
    // Takes width and height exactly as computed instead of fitting them to the proportions.
    size.aspect(true);
    copy.scale(size);
    processor.checkAbort();
    copy.repage();
    return copy;
}
