// SPDX-License-Identifier: GPL-3.0-or-later
#include "processors/negate.h"

// Inverts the colours through a per-pixel map, or the library's own negate when mapPixels returns
// false.
void NegateProcessor::process(Image* image)
{
    setForwardMagickProgress(true);
    ProgressStage stage(m_progress, 1.0, "Negate image");
    if (!mapPixels(image, pixel_maps::negate())) {
        image->magick().negate(false);
    }
}
