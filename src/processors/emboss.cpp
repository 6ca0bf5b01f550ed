#include "processors/emboss.h"

Processor* EmbossProcessor::clone() const
{
    return new EmbossProcessor(*this);
}

void EmbossProcessor::process(Image* image)
{
    precondition(radius >= 0, "radius >= 0");
    setForwardMagickProgress(true);
    m_progress->update(0.0, "Embossing");
    image->magick().emboss(0.0, radius);
    m_progress->update(1.0, std::string());
}
