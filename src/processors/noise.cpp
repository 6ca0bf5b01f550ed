// SPDX-License-Identifier: GPL-3.0-or-later
#include "processors/noise.h"

void NoiseProcessor::process(Image* image)
{
    precondition(intensity >= 0 && intensity <= 4, "intensity >= 0 && intensity <= 4");
    if (intensity == 0.0) {
        return;
    }
    setForwardMagickProgress(true);
    ProgressStage stage(m_progress, 1.0, "Adding noise");
    // An unknown distribution has its status reported and changes nothing.
    if (distribution != 0 && distribution != 1) {
        return;
    }
    const bool uniform = distribution == 0;
    Magick::Image& magick = image->magick();
    // The library keeps the attenuation as the factor of its noise generator.
    magick.attenuate(uniform ? intensity * 100.0 : intensity * 100.0 / 15.0);
    magick.addNoise(uniform ? Magick::UniformNoise : Magick::GaussianNoise);
}
