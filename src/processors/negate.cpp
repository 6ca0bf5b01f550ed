#include "processors/negate.h"

Processor* NegateProcessor::clone() const
{
    return new NegateProcessor(*this);
}

void NegateProcessor::process(Image* image)
{
    setForwardMagickProgress(true);
    Progress stage(m_progress, 1.0, "Negate image");
    m_progress = &stage;
    image->magick().negate(false);
}
