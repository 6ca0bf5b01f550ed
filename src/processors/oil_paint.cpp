#include "processors/oil_paint.h"

Processor* OilPaintProcessor::clone() const
{
    return new OilPaintProcessor(*this);
}

void OilPaintProcessor::process(Image* image)
{
    precondition(radius >= 0, "radius >= 0");
    setForwardMagickProgress(true);
    m_progress->update(0.0, "Oil painting");
    image->magick().oilPaint(static_cast<double>(radius));
    m_progress->update(1.0, std::string());
}
