// SPDX-License-Identifier: GPL-3.0-or-later
#include "processors/oil_paint.h"

#include "processors/support/kept_alpha.h"

void OilPaintProcessor::process(Image* image)
{
    precondition(radius >= 0, "radius >= 0");
    setForwardMagickProgress(true);
    ProgressStage stage(m_progress, 1.0, "Oil painting");
    Magick::Image& magick = image->magick();
    // The library works the effect into the alpha as well (transparent
    // pixels turn opaque and opaque ones partly transparent): the effect is
    // made on the opaque colours, and each pixel keeps its alpha.
    const KeptAlpha alpha(magick);
    magick.oilPaint(static_cast<double>(radius));
    checkAbort();
    alpha.restore(magick);
    stage.update(1.0);
}
