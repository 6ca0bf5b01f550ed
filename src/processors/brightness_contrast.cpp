// SPDX-License-Identifier: GPL-3.0-or-later
#include "processors/brightness_contrast.h"

void BrightnessContrastProcessor::process(Image* image)
{
    precondition(brightness >= -1.0 && brightness <= 1.0 && contrast >= -1.0 && contrast <= 1.0,
                 "brightness >= -1.0 && brightness <= 1.0 && contrast >= -1.0 && contrast <= 1.0");
    setForwardMagickProgress(true);
    ProgressStage stage(m_progress, 0.0, "Apply brightness and contrast correction");
    stage.next(1.0);
    if (!mapPixels(image, pixel_maps::brightnessContrast(brightness * 100.0, contrast * 100.0))) {
        image->magick().brightnessContrast(brightness * 100.0, contrast * 100.0);
    }
    stage.update(1.0);
}
