// SPDX-License-Identifier: GPL-3.0-or-later
#include "processors/sepia.h"

void SepiaProcessor::process(Image* image)
{
    precondition(threshold >= 0 && threshold <= 1, "threshold >= 0 && threshold <= 1");
    setForwardMagickProgress(true);
    ProgressStage stage(m_progress, 1.0, "Sepia tone image");
    image->magick().sepiaTone(image->maxValue * threshold);
    stage.update(1.0);
}
