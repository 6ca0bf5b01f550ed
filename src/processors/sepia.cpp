#include "processors/sepia.h"

Processor* SepiaProcessor::clone() const
{
    return new SepiaProcessor(*this);
}

void SepiaProcessor::process(Image* image)
{
    precondition(threshold >= 0 && threshold <= 1, "threshold >= 0 && threshold <= 1");
    setForwardMagickProgress(true);
    m_progress->update(0.0, "Sepia tone image");
    image->magick().sepiaTone(image->maxValue * threshold);
    m_progress->update(1.0, std::string());
}
