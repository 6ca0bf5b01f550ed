// SPDX-License-Identifier: GPL-3.0-or-later
#include "processors/canvas.h"

#include <algorithm>
#include <cmath>

#include "processors/support/extent.h"
#include "processors/support/margins.h"

// Changes the canvas around the picture without resampling it: first the margins are added or cut,
// then, if a width or height is set, the canvas is brought to that size with the anchors placing
// the picture. Both steps fill new area from the same colour, so the fill is set before the first
// extent and cleared only after the last.
void CanvasProcessor::process(Image* image)
{
    precondition(colorRed >= 0 && colorRed <= 255 && colorGreen >= 0 && colorGreen <= 255 && colorBlue >= 0 &&
                     colorBlue <= 255,
                 "colorRed >= 0 && colorRed <= 255 && colorGreen >= 0 && colorGreen <= 255 && colorBlue >= 0 && "
                 "colorBlue <= 255");
    setForwardMagickProgress(true);
    Magick::Image& magick = image->magick();
    const long W = static_cast<long>(magick.columns());
    const long H = static_cast<long>(magick.rows());
    const double s = scale();

    const Margins margins = sideMargins(*this, s, W, H);

    const float maxValue = static_cast<float>(image->maxValue);
    const auto channel = [maxValue](int value) {
        return static_cast<Magick::Quantum>(static_cast<float>(value) / 255.0f * maxValue);
    };
    const Magick::Color fill(channel(colorRed), channel(colorGreen), channel(colorBlue));

    ProgressStage stage(m_progress, 0.6, "Setting/extending image dimensions");
    setVirtualPixelFill(image, &fill);
    // Margins that cut more than the image leave one pixel of it.
    const long marginWidth = std::max(W + margins.left + margins.right, 1L);
    const long marginHeight = std::max(H + margins.top + margins.bottom, 1L);
    // The offset is the negated margin: 100 columns with left 10 and right 5 give a width of 115
    // and an offset of -10, which puts the old column 0 at column 10.
    extentKeepingPixels(magick, Magick::Geometry(static_cast<size_t>(marginWidth), static_cast<size_t>(marginHeight),
                                                 -margins.left, -margins.top));
    checkAbort();

    long tw = std::lround(s * width);
    long th = std::lround(s * height);
    if (tw >= 1 || th >= 1) {
        // An unset side keeps the size from before the margins.
        tw = tw < 1 ? W : tw;
        th = th < 1 ? H : th;
        if (tw != W || th != H) {
            stage.next(0.95);
            extentKeepingPixels(magick, Magick::Geometry(static_cast<size_t>(tw), static_cast<size_t>(th)),
                                anchorGravity(anchorX, anchorY));
            checkAbort();
        }
    }

    stage.next(1.0);
    // Drops any page offset left by the extents, so positions count from the new canvas's own
    // corner.
    magick.repage();
    magick.virtualPixelMethod(Magick::UndefinedVirtualPixelMethod);
    magick.backgroundColor(Magick::Color("white"));
}
