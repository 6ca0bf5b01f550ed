#include "processors/emboss.h"

void EmbossProcessor::process(Image* image)
{
    precondition(radius >= 0, "radius >= 0");
    setForwardMagickProgress(true);
    ProgressStage stage(m_progress, 1.0, "Embossing");
    image->magick().emboss(0.0, radius);
    stage.update(1.0);
}
