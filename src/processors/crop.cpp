// SPDX-License-Identifier: GPL-3.0-or-later
#include "processors/crop.h"

#include <algorithm>
#include <cmath>

#include "processors/support/margins.h"
#include "processors/support/unchanged.h"

// Turns the margins and an optional width and height into one rectangle and crops the image to it.
// Positive margins count inwards here, and the size is measured from the left and top margins.
void CropProcessor::process(Image* image)
{
    setForwardMagickProgress(true);
    Magick::Image& magick = image->magick();
    const long W = static_cast<long>(magick.columns());
    const long H = static_cast<long>(magick.rows());
    const double s = scale();

    const Margins m = sideMargins(*this, s, W, H);
    const long wl = std::lround(s * width);
    const long hl = std::lround(s * height);
    const long remW = W - m.right - m.left;
    const long remH = H - m.top - m.bottom;
    // With 100 columns and left 30, remW is 70: a width of 50 is used, while 0 or 80 gives 70.
    const long cropWidth = wl >= 1 && wl < remW ? wl : std::max(remW, 1L);
    const long cropHeight = hl >= 1 && hl < remH ? hl : std::max(remH, 1L);
    // The corner always lies on the image, so the library never meets a
    // rectangle wholly outside it.
    const long x = std::min(std::max(m.left, 0L), W - 1);
    const long y = std::min(std::max(m.top, 0L), H - 1);

    ProgressStage stage(m_progress, 0.95, "Cropping image");
    const Magick::Geometry piece(static_cast<size_t>(cropWidth), static_cast<size_t>(cropHeight), x, y);
    unchangedOnFailure(magick, [&] { magick.crop(piece); });
    checkAbort();
    stage.next(1.0);
    // The crop leaves its offset in the page geometry; this drops it.
    magick.repage();
}
