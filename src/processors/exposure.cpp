// SPDX-License-Identifier: GPL-3.0-or-later
#include "processors/exposure.h"

#include <cmath>

void ExposureProcessor::process(Image* image)
{
    precondition(exposure >= -1.0 && exposure <= 1.0 && gammaCorrection >= 0 && gammaCorrection <= 10,
                 "exposure >= -1.0 && exposure <= 1.0 && gammaCorrection >= 0 && gammaCorrection <= 10");
    setForwardMagickProgress(true);
    ProgressStage stage(m_progress, 1.0, "Apply exposure and gamma correction");
    const double q = image->maxValue;
    // Brighter pulls the white point down, darker pushes the black point up:
    // exposure 1 maps the value 1 to white, -1 maps Q - 1 to black.
    const double black = exposure < 0.0 ? std::fabs(exposure) * (q - 1.0) : 0.0;
    const double white = exposure > 0.0 ? q - exposure * (q - 1.0) : q;
    if (!mapPixels(image, pixel_maps::level(black, white, gammaCorrection))) {
        image->magick().level(black, white, gammaCorrection);
    }
    checkAbort();
    stage.update(1.0);
}
