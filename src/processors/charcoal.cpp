#include "processors/charcoal.h"

void CharcoalProcessor::process(Image* image)
{
    precondition(thickness >= 0, "thickness >= 0");
    setForwardMagickProgress(true);
    ProgressStage stage(m_progress, 1.0, "Charcoal pencil");
    image->magick().charcoal(0.0, thickness);
    stage.update(1.0);
}
