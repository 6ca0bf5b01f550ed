// SPDX-License-Identifier: GPL-3.0-or-later
#include "processors/solarize.h"

// Solarizes through a per-pixel map where mapPixels takes the image, otherwise through the
// library; both get the same threshold, scaled from maxValue - 1.
void SolarizeProcessor::process(Image* image)
{
    precondition(factor >= 0 && factor <= 0.999, "factor >= 0 && factor <= 0.999");
    setForwardMagickProgress(true);
    ProgressStage stage(m_progress, 1.0, "Solarizing");
    const double threshold = static_cast<double>(image->maxValue - 1) * factor;
    if (!mapPixels(image, pixel_maps::solarize(threshold))) {
        image->magick().solarize(threshold);
    }
    stage.update(1.0);
}
