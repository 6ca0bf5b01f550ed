// SPDX-License-Identifier: GPL-3.0-or-later
#include "processors/emboss.h"

#include "processors/support/kept_alpha.h"

void EmbossProcessor::process(Image* image)
{
    precondition(radius >= 0, "radius >= 0");
    setForwardMagickProgress(true);
    ProgressStage stage(m_progress, 1.0, "Embossing");
    Magick::Image& magick = image->magick();
    // The library works the effect into the alpha as well (transparent
    // pixels turn opaque and opaque ones partly transparent): the effect is
    // made on the opaque colours, and each pixel keeps its alpha.
    const KeptAlpha alpha(magick);
    magick.emboss(0.0, radius);
    checkAbort();
    alpha.restore(magick);
    stage.update(1.0);
}
