// SPDX-License-Identifier: GPL-3.0-or-later
#include "processors/posterize.h"

// Rejects level counts outside 2 to 255, then has the library posterize the image in place,
// dithering included.
void PosterizeProcessor::process(Image* image)
{
    precondition(levels >= 2 && levels <= 255, "levels >= 2 && levels <= 255");
    setForwardMagickProgress(true);
    ProgressStage stage(m_progress, 1.0, "Posterize image");
    image->magick().posterize(static_cast<size_t>(levels), true);
    stage.update(1.0);
}
