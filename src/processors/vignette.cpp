// SPDX-License-Identifier: GPL-3.0-or-later
#include "processors/vignette.h"

#include <algorithm>
#include <cmath>

#include <wx/colour.h>

#include "processors/support/kept_alpha.h"
#include "processors/support/magick_core.h"

namespace {

// The margin around the mask that keeps the blur off its border.
const long margin = 15;

} // namespace

void VignetteProcessor::process(Image* image)
{
    precondition(colorRed >= 0 && colorRed <= 255 && colorGreen >= 0 && colorGreen <= 255 && colorBlue >= 0 &&
                     colorBlue <= 255 && opacity >= 0.0 && opacity <= 1.0,
                 "colorRed >= 0 && colorRed <= 255 && colorGreen >= 0 && colorGreen <= 255 && colorBlue >= 0 && "
                 "colorBlue <= 255 && opacity >= 0.0 && opacity <= 1.0");
    setForwardMagickProgress(true);
    ProgressStage stage(m_progress, 0.1, "Apply vignette effect");
    Magick::Image& magick = image->magick();
    const double s = scale();
    const long width = static_cast<long>(magick.columns());
    const long height = static_cast<long>(magick.rows());

    double sigma = s * radius;
    const long dx = std::min(static_cast<long>(std::ceil(s * offsetX)), width / 2);
    const long dy = std::min(static_cast<long>(std::ceil(s * offsetY)), height / 2);
    // A large blur is made on a mask of half the size.
    long maskWidth = width;
    long maskHeight = height;
    if (sigma > 1.0) {
        maskWidth = std::lround(width * 0.5);
        maskHeight = std::lround(height * 0.5);
        sigma *= 0.5;
    }
    // The insets in pixels of the mask, so that a half-size mask insets the
    // ellipse as much as the image; an inset past the middle leaves none.
    const long radiusX = std::max(0L, maskWidth / 2 - std::lround(static_cast<double>(dx) * maskWidth / width));
    const long radiusY = std::max(0L, maskHeight / 2 - std::lround(static_cast<double>(dy) * maskHeight / height));

    Magick::Image canvas(Magick::Geometry(maskWidth + 2 * margin, maskHeight + 2 * margin), Magick::Color("white"));
    setMagickProgressMonitor(canvas, true);
    canvas.fillColor(Magick::Color("black"));
    stage.update(1.0);
    stage.next(0.4);
    if (radiusX > 0 && radiusY > 0) {
        canvas.draw(Magick::DrawableEllipse(maskWidth / 2 + margin, maskHeight / 2 + margin, radiusX, radiusY, 0, 360));
    }
    stage.update(1.0);
    stage.next(0.8);
    canvas.blur(0, sigma);
    stage.next(0.85);
    canvas.type(Magick::GrayscaleType);
    if (opacity < 1.0) {
        stage.next(0.9);
        evaluate(canvas, Magick::AllChannels, Magick::MultiplyEvaluateOperator, opacity);
    }
    canvas.crop(Magick::Geometry(maskWidth, maskHeight, margin, margin));
    canvas.repage();
    if (maskWidth != width || maskHeight != height) {
        stage.next(0.92);
        Magick::Geometry size(width, height);
        size.aspect(true);
        canvas.resize(size);
    }

    Magick::Image layer(Magick::Geometry(width, height), magickFromWxColour(wxColour(colorRed, colorGreen, colorBlue)));
    setMagickProgressMonitor(layer, true);
    stage.next(0.95);
    layer.composite(canvas, 0, 0, Magick::CopyOpacityCompositeOp);
    stage.next(1.0);
    // The layer would otherwise cover transparent edges.
    const KeptAlpha alpha(magick);
    magick.composite(layer, 0, 0, Magick::OverCompositeOp);
    checkAbort();
    alpha.restore(magick);
}
