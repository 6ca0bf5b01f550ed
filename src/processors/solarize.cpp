#include "processors/solarize.h"

Processor* SolarizeProcessor::clone() const
{
    return new SolarizeProcessor(*this);
}

void SolarizeProcessor::process(Image* image)
{
    precondition(factor >= 0 && factor <= 0.999, "factor >= 0 && factor <= 0.999");
    setForwardMagickProgress(true);
    m_progress->update(0.0, "Solarizing");
    image->magick().solarize(static_cast<double>(image->maxValue - 1) * factor);
    m_progress->update(1.0, std::string());
}
