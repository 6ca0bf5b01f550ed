#include "processors/charcoal.h"

Processor* CharcoalProcessor::clone() const
{
    return new CharcoalProcessor(*this);
}

void CharcoalProcessor::process(Image* image)
{
    precondition(thickness >= 0, "thickness >= 0");
    setForwardMagickProgress(true);
    m_progress->update(0.0, "Charcoal pencil");
    image->magick().charcoal(0.0, thickness);
    m_progress->update(1.0, std::string());
}
