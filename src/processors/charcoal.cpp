// SPDX-License-Identifier: GPL-3.0-or-later
#include "processors/charcoal.h"

#include "processors/support/kept_alpha.h"

void CharcoalProcessor::process(Image* image)
{
    precondition(thickness >= 0, "thickness >= 0");
    setForwardMagickProgress(true);
    ProgressStage stage(m_progress, 1.0, "Charcoal pencil");
    Magick::Image& magick = image->magick();
    // The library works the effect into the alpha as well (transparent
    // pixels turn opaque and opaque ones partly transparent): the effect is
    // made on the opaque colours, and each pixel keeps its alpha.
    const KeptAlpha alpha(magick);
    magick.charcoal(0.0, thickness);
    checkAbort();
    alpha.restore(magick);
    stage.update(1.0);
}
