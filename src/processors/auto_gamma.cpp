// SPDX-License-Identifier: GPL-3.0-or-later
#include "processors/auto_gamma.h"

// Leaves the whole correction to the library's autoGamma, which changes the image in place.
void AutoGammaProcessor::process(Image* image)
{
    setForwardMagickProgress(true);
    ProgressStage stage(m_progress, 1.0, "Auto gamma");
    image->magick().autoGamma();
    stage.update(1.0);
}
