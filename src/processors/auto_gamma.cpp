#include "processors/auto_gamma.h"

Processor* AutoGammaProcessor::clone() const
{
    return new AutoGammaProcessor(*this);
}

void AutoGammaProcessor::process(Image* image)
{
    setForwardMagickProgress(true);
    m_progress->update(0.0, "Auto gamma");
    image->magick().autoGamma();
    m_progress->update(1.0, std::string());
}
