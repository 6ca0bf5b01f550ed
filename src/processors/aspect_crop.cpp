// SPDX-License-Identifier: GPL-3.0-or-later
#include "processors/aspect_crop.h"

#include <cmath>

#include "processors/support/extent.h"

// Shortens one side to reach the requested ratio and leaves the other whole, then cuts at the
// anchors.
void AspectCropProcessor::process(Image* image)
{
    precondition(width > 0 && height > 0, "width > 0 && height > 0");
    setForwardMagickProgress(true);
    Magick::Image& magick = image->magick();
    const double W = static_cast<double>(magick.columns());
    const double H = static_cast<double>(magick.rows());
    const double ri = W / H;
    double rt = width / height;
    // A square image counts as landscape here, so a 2:3 target becomes 3:2 on it.
    if (orientAware && rt != 1.0 && ((ri >= 1 && rt < 1) || (ri < 1 && rt > 1))) {
        rt = 1 / rt;
    }

    long newWidth = static_cast<long>(W);
    long newHeight = static_cast<long>(H);
    // For 4000x3000 and 16:9, 1.333 <= 1.778 keeps the width and gives 0.75 * 3000 = 2250 rows.
    if (ri <= rt) {
        newHeight = std::lround(ri / rt * H);
    } else {
        newWidth = std::lround(rt / ri * W);
    }
    // An extreme ratio can round a side to 0; one pixel is kept.
    newWidth = newWidth < 1 ? 1 : newWidth;
    newHeight = newHeight < 1 ? 1 : newHeight;

    ProgressStage stage(m_progress, 0.95, "Cropping image by aspect ratio");
    extentKeepingPixels(magick, Magick::Geometry(static_cast<size_t>(newWidth), static_cast<size_t>(newHeight)),
                        anchorGravity(anchorX, anchorY));
    checkAbort();
    stage.next(1.0);
    magick.repage();
    stage.update(1.0);
}
