#include "processors/oil_paint.h"

void OilPaintProcessor::process(Image* image)
{
    precondition(radius >= 0, "radius >= 0");
    setForwardMagickProgress(true);
    ProgressStage stage(m_progress, 1.0, "Oil painting");
    image->magick().oilPaint(static_cast<double>(radius));
    stage.update(1.0);
}
