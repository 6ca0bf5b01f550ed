// SPDX-License-Identifier: GPL-3.0-or-later
#include "processors/auto_contrast.h"

void AutoContrastProcessor::process(Image* image)
{
    setForwardMagickProgress(true);
    ProgressStage stage(m_progress, 1.0, "Auto contrast");
    Magick::Image& magick = image->magick();
    // The points are pixel counts of the histogram, clipped at either end.
    const double n = static_cast<double>(magick.columns()) * static_cast<double>(magick.rows());
    magick.contrastStretch(n * clipLow, n * (1.0 - clipHigh));
    stage.update(1.0);
}
