// SPDX-License-Identifier: GPL-3.0-or-later
#include "processors/blur.h"

double BlurProcessor::weight() const
{
    if (rotational) {
        return 4.0;
    }
    return motion ? 3.0 : 2.0;
}

void BlurProcessor::process(Image* image)
{
    setForwardMagickProgress(true);
    ProgressStage stage(m_progress, 1.0, "Blur image");
    Magick::Image& magick = image->magick();
    // The radius is the Gaussian's sigma; the library picks the kernel size.
    if (rotational) {
        magick.rotationalBlur(angle);
    } else if (motion) {
        magick.motionBlur(0.0, radius * scale(), angle);
    } else {
        magick.blur(0.0, radius * scale());
    }
}
