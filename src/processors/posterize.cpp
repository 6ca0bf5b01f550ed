#include "processors/posterize.h"

Processor* PosterizeProcessor::clone() const
{
    return new PosterizeProcessor(*this);
}

void PosterizeProcessor::process(Image* image)
{
    precondition(levels >= 2 && levels <= 255, "levels >= 2 && levels <= 255");
    setForwardMagickProgress(true);
    m_progress->update(0.0, "Posterize image");
    image->magick().posterize(static_cast<size_t>(levels), true);
    m_progress->update(1.0, std::string());
}
