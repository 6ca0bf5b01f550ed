// SPDX-License-Identifier: GPL-3.0-or-later
#include "processors/skew.h"

#include "processors/support/fill.h"
#include "processors/support/unchanged.h"

void SkewProcessor::process(Image* image)
{
    if (xDegrees == 0.0 && yDegrees == 0.0) {
        return;
    }
    setForwardMagickProgress(true);
    ProgressStage stage(m_progress, 0.9, "Skew image manually");
    // New area as for rotate: transparent with alpha, white otherwise.
    ScopedVirtualPixelFill fill(image);
    Magick::Image& magick = image->magick();
    unchangedOnFailure(magick, [&] { magick.shear(xDegrees, yDegrees); });
    checkAbort();
    stage.next(1.0);
    magick.repage();
}
