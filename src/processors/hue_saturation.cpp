// SPDX-License-Identifier: GPL-3.0-or-later
#include "processors/hue_saturation.h"

#include <sys/types.h>

#include "processors/support/kept_alpha.h"

namespace {

// One column per hundredth of a degree.
const size_t hueBandWidth = 36000;

double centreHue(int colorIndex)
{
    return colorIndex >= 2 && colorIndex <= 6 ? (colorIndex - 1) * 60.0 : 0.0;
}

// A grey ramp of the width, rising from black or falling from white, the
// stage updated pixel by pixel.
Magick::Image rampImage(size_t width, bool rising, double maxValue, ProgressStage& stage)
{
    Magick::Image ramp(Magick::Geometry(width, 1), Magick::Color("black"));
    ramp.modifyImage();
    Magick::Pixels view(ramp);
    Magick::PixelPacket* pixels = view.get(0, 0, width, 1);
    for (size_t i = 0; i < width; ++i) {
        const double share = static_cast<double>(i) / static_cast<double>(width);
        stage.update(share);
        const Magick::Quantum value = static_cast<Magick::Quantum>(maxValue * (rising ? share : 1.0 - share));
        pixels[i].red = value;
        pixels[i].green = value;
        pixels[i].blue = value;
    }
    view.sync();
    return ramp;
}

} // namespace

void HueSaturationProcessor::process(Image* image)
{
    precondition(hue >= -180.0 && hue <= 180.0 && saturation >= -1.0 && saturation <= 1.0 && lightness >= -1.0 &&
                     lightness <= 1.0 && rangeDegrees > 0 && leftRampDegrees >= 0 && rightRampDegrees >= 0,
                 "hue >= -180.0 && hue <= 180.0 && saturation >= -1.0 && saturation <= 1.0 && lightness >= -1.0 && "
                 "lightness <= 1.0 && rangeDegrees > 0 && leftRampDegrees >= 0 && rightRampDegrees >= 0");
    if (hue == 0.0 && saturation == 0.0 && lightness == 0.0) {
        return;
    }
    // The library's modulate takes 100 for "unchanged" in each argument.
    const double brightnessArgument = (lightness + 1.0) * 100.0;
    const double saturationArgument = (saturation + 1.0) * 100.0;
    const double hueArgument = (hue + 180.0) / 180.0 * 100.0;

    setForwardMagickProgress(true);
    ProgressStage stage(m_progress, 0.0, "Apply HSL correction");
    Magick::Image& magick = image->magick();
    if (colorIndex == 0) {
        stage.next(1.0);
        magick.modulate(brightnessArgument, saturationArgument, hueArgument);
        checkAbort();
        stage.update(1.0);
        return;
    }

    // The hue band: white over the range, ramps on both sides, black elsewhere.
    const size_t rangeWidth = static_cast<size_t>(rangeDegrees * 100.0);
    const size_t leftWidth = static_cast<size_t>(leftRampDegrees * 100.0);
    const size_t rightWidth = static_cast<size_t>(rightRampDegrees * 100.0);
    stage.next(0.1);
    stage.update(1.0);
    // A ramp of no width leaves a hard edge; a range too narrow for a
    // column, none.
    stage.next(0.15);
    const Magick::Image left = leftWidth > 0 ? rampImage(leftWidth, true, image->maxValue, stage) : Magick::Image();
    stage.next(0.2);
    const Magick::Image right = rightWidth > 0 ? rampImage(rightWidth, false, image->maxValue, stage) : Magick::Image();
    Magick::Image band(Magick::Geometry(hueBandWidth, 1), Magick::Color("black"));
    if (leftWidth > 0) {
        band.composite(left, 0, 0, Magick::OverCompositeOp);
    }
    if (rangeWidth > 0) {
        const Magick::Image full(Magick::Geometry(rangeWidth, 1), Magick::Color("white"));
        band.composite(full, static_cast<ssize_t>(leftRampDegrees * 100.0), 0, Magick::OverCompositeOp);
    }
    if (rightWidth > 0) {
        band.composite(right, static_cast<ssize_t>((leftRampDegrees + rangeDegrees) * 100.0), 0,
                       Magick::OverCompositeOp);
    }
    stage.next(0.3);
    stage.update(1.0);
    stage.next(0.35);
    // The middle of the range onto its centre hue; a negative offset wraps.
    const ssize_t roll = static_cast<ssize_t>((centreHue(colorIndex) - leftRampDegrees - 0.5 * rangeDegrees) * 100.0);
    band.roll(static_cast<size_t>(roll), 0);
    checkAbort();

    // Blended as opaque images; each pixel's alpha is its own again at the end.
    const KeptAlpha alpha(magick);
    Magick::Image adjusted(magick);
    stage.next(0.5);
    adjusted.modulate(brightnessArgument, saturationArgument, hueArgument);
    Magick::Image mask(magick);
    stage.next(0.51);
    mask.colorSpace(Magick::HSLColorspace);
    stage.next(0.6);
    mask.channel(Magick::RedChannel);
    band.interpolate(Magick::NearestNeighborInterpolatePixel);
    stage.next(0.9);
    mask.clut(band);
    stage.next(0.95);
    adjusted.composite(mask, Magick::CenterGravity, Magick::CopyOpacityCompositeOp);
    stage.next(1.0);
    magick.composite(adjusted, Magick::CenterGravity, Magick::OverCompositeOp);
    checkAbort();
    alpha.restore(magick);
    stage.update(1.0);
}
