// SPDX-License-Identifier: GPL-3.0-or-later
#include "processors/rotate.h"

#include "processors/support/fill.h"
#include "processors/support/unchanged.h"

void RotateProcessor::process(Image* image)
{
    if (degrees == 0.0) {
        return;
    }
    setForwardMagickProgress(true);
    ProgressStage stage(m_progress, 0.0, "Rotate image manually");
    // The corners: transparent with alpha, white otherwise, whatever
    // background colour the file brought.
    ScopedVirtualPixelFill fill(image);
    stage.next(0.95);
    Magick::Image& magick = image->magick();
    unchangedOnFailure(magick, [&] { magick.rotate(degrees); });
    checkAbort();
    stage.next(1.0);
    magick.repage();
}
