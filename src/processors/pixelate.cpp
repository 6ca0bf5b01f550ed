// SPDX-License-Identifier: GPL-3.0-or-later
#include "processors/pixelate.h"

#include <algorithm>
#include <cmath>

// The blocks are 1 / (1 - factor) pixels of the full-size image wide: a
// preview shows as many blocks as the run makes, as long as a block is at
// least one of its pixels.
static size_t reducedSize(double factor, size_t size, double scale)
{
    const long reduced = std::lround((1.0 - factor) * static_cast<double>(size) / scale);
    return static_cast<size_t>(std::max(1L, std::min(reduced, static_cast<long>(size))));
}

void PixelateProcessor::process(Image* image)
{
    precondition(factor >= 0 && factor <= 1, "factor >= 0 && factor <= 1");
    if (factor == 0.0) {
        return;
    }
    setForwardMagickProgress(true);
    ProgressStage stage(m_progress, 0.0, "Pixelating");
    Magick::Image& magick = image->magick();
    Magick::Geometry full(magick.columns(), magick.rows());
    full.aspect(true);
    Magick::Geometry small(reducedSize(factor, magick.columns(), scale()),
                           reducedSize(factor, magick.rows(), scale()));
    small.aspect(true);

    // Averaging down and replicating back up is what makes the blocks.
    stage.next(0.45);
    magick.scale(small);
    checkAbort();
    stage.next(0.9);
    magick.scale(full);
    checkAbort();
    stage.next(1.0);
    magick.repage();
    stage.update(1.0);
}
