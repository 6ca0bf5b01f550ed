// SPDX-License-Identifier: GPL-3.0-or-later
#include "processors/flip.h"

// Turns on progress forwarding before the library flips the image in place.
void FlipProcessor::process(Image* image)
{
    setForwardMagickProgress(true);
    ProgressStage stage(m_progress, 1.0, "Flip image");
    image->magick().flip();
}
