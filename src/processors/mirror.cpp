// SPDX-License-Identifier: GPL-3.0-or-later
#include "processors/mirror.h"

// Flops the image in place, with progress forwarding switched on beforehand.
void MirrorProcessor::process(Image* image)
{
    setForwardMagickProgress(true);
    ProgressStage stage(m_progress, 1.0, "Mirror image");
    image->magick().flop();
}
