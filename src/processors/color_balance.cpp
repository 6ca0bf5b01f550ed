// SPDX-License-Identifier: GPL-3.0-or-later
#include "processors/color_balance.h"

#include <array>

#include "main/point_pass.h"
#include "main/utils.h"

namespace {

// 2/3 at mid-grey, falling to 0 at black and at white.
double midtoneWeight(double x)
{
    const double d = 2.0 * (x - 0.5);
    return (1.0 - d * d) * 0.6666666666666666;
}

// The value moved by the shadows, midtones and highlights shift of its own
// channel: three ramps of width 0.25 at 1/3 and 2/3 that add up to 1.
double toneShift(double x, double low, double mid, double high)
{
    const double t = 0.3333333333333333;
    const double shadows = low * clamp((x - t) * -4.0 + 0.5, 0.0, 1.0) * 0.7;
    const double midtones =
        mid * clamp((x - t) * 4.0 + 0.5, 0.0, 1.0) * clamp((x + t - 1.0) * -4.0 + 0.5, 0.0, 1.0) * 0.7;
    const double highlights = high * clamp((x + t - 1.0) * 4.0 + 0.5, 0.0, 1.0) * 0.7;
    return clamp(x + shadows + midtones + highlights, 0.0, 1.0);
}

} // namespace

void ColorBalanceProcessor::process(Image* image)
{
    precondition(red >= -1.0 && red <= 1.0 && green >= -1.0 && green <= 1.0 && blue >= -1.0 && blue <= 1.0 &&
                     lowRed >= -1.0 && lowRed <= 1.0 && lowGreen >= -1.0 && lowGreen <= 1.0 && lowBlue >= -1.0 &&
                     lowBlue <= 1.0 && midRed >= -1.0 && midRed <= 1.0 && midGreen >= -1.0 && midGreen <= 1.0 &&
                     midBlue >= -1.0 && midBlue <= 1.0 && highRed >= -1.0 && highRed <= 1.0 && highGreen >= -1.0 &&
                     highGreen <= 1.0 && highBlue >= -1.0 && highBlue <= 1.0,
                 "red >= -1.0 && red <= 1.0 && green >= -1.0 && green <= 1.0 && blue >= -1.0 && blue <= 1.0 && "
                 "lowRed >= -1.0 && lowRed <= 1.0 && lowGreen >= -1.0 && lowGreen <= 1.0 && lowBlue >= -1.0 && "
                 "lowBlue <= 1.0 && midRed >= -1.0 && midRed <= 1.0 && midGreen >= -1.0 && midGreen <= 1.0 && "
                 "midBlue >= -1.0 && midBlue <= 1.0 && highRed >= -1.0 && highRed <= 1.0 && highGreen >= -1.0 && "
                 "highGreen <= 1.0 && highBlue >= -1.0 && highBlue <= 1.0");
    ProgressStage stage(m_progress, 1.0, "Apply Color balance");
    PixelMap map;
    if (red != 0.0 || green != 0.0 || blue != 0.0) {
        // Each channel moves by its own field, weighted by its own value, so
        // black and white stay where they are.
        map = balanceMap(image->maxValue, [r = red, g = green, b = blue](double& R, double& G, double& B) {
            R = clamp(R + midtoneWeight(R) * r, 0.0, 1.0);
            G = clamp(G + midtoneWeight(G) * g, 0.0, 1.0);
            B = clamp(B + midtoneWeight(B) * b, 0.0, 1.0);
        });
    } else if (lowRed != 0.0 || lowGreen != 0.0 || lowBlue != 0.0 || midRed != 0.0 || midGreen != 0.0 ||
               midBlue != 0.0 || highRed != 0.0 || highGreen != 0.0 || highBlue != 0.0) {
        // The tone range is chosen by the channel's own value, not the
        // pixel's lightness.
        const std::array<double, 9> shifts{lowRed, midRed, highRed, lowGreen, midGreen, highGreen,
                                           lowBlue, midBlue, highBlue};
        map = balanceMap(image->maxValue, [s = shifts](double& R, double& G, double& B) {
            R = toneShift(R, s[0], s[1], s[2]);
            G = toneShift(G, s[3], s[4], s[5]);
            B = toneShift(B, s[6], s[7], s[8]);
        });
    }
    // Our own numbers whatever the image: a palette or CMYK image is mapped
    // here too, at once.
    if (map && !mapPixels(image, map)) {
        applyPixelMaps(image->magick(), {map});
        checkAbort();
    }
    stage.update(1.0);
}

template <class Formula>
PixelMap ColorBalanceProcessor::balanceMap(double maxValue, Formula formula) const
{
    const double toUnit = 1.0 / maxValue;
    return [formula, toUnit, preserve = preserveLum](Magick::PixelPacket* pixel, std::size_t count) {
        for (std::size_t i = 0; i < count; ++i, ++pixel) {
            double r = pixel->red * toUnit;
            double g = pixel->green * toUnit;
            double b = pixel->blue * toUnit;
            formula(r, g, b);
            Magick::Quantum red = static_cast<Magick::Quantum>(r * QuantumRange);
            Magick::Quantum green = static_cast<Magick::Quantum>(g * QuantumRange);
            Magick::Quantum blue = static_cast<Magick::Quantum>(b * QuantumRange);
            if (preserve) {
                // The new colour's hue and saturation at the old lightness.
                double hue = 0.0;
                double saturation = 0.0;
                double lightness = 0.0;
                double oldLightness = 0.0;
                MagickCore::ConvertRGBToHSL(pixel->red, pixel->green, pixel->blue, &hue, &saturation, &oldLightness);
                MagickCore::ConvertRGBToHSL(red, green, blue, &hue, &saturation, &lightness);
                MagickCore::ConvertHSLToRGB(hue, saturation, oldLightness, &red, &green, &blue);
            }
            // The alpha stays the pixel's own.
            pixel->red = red;
            pixel->green = green;
            pixel->blue = blue;
        }
    };
}
