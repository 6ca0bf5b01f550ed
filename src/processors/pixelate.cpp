#include "processors/pixelate.h"

#include <cmath>

Processor* PixelateProcessor::clone() const
{
    return new PixelateProcessor(*this);
}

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
    Progress* parent = m_progress;
    Progress stage(parent, 0.0, "Pixelating");
    m_progress = &stage;
    Magick::Image& magick = image->magick();
    Magick::Geometry full(magick.columns(), magick.rows());
    full.aspect(true);
    Magick::Geometry small(reducedSize(factor, magick.columns()), reducedSize(factor, magick.rows()));
    small.aspect(true);

    // Averaging down and replicating back up is what makes the blocks.
    stage = Progress(parent, 0.45, std::string());
    magick.scale(small);
    checkAbort();
    stage = Progress(parent, 0.9, std::string());
    magick.scale(full);
    checkAbort();
    stage = Progress(parent, 1.0, std::string());
    magick.repage();
    m_progress->update(1.0, std::string());
}
