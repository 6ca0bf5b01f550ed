#include "processors/pixelate.h"

#include <cmath>

static size_t reducedSize(double factor, size_t size)
{
    const long reduced = std::lround((1.0 - factor) * static_cast<double>(size));
    return reduced > 1 ? static_cast<size_t>(reduced) : 1;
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
    Magick::Geometry small(reducedSize(factor, magick.columns()), reducedSize(factor, magick.rows()));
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
