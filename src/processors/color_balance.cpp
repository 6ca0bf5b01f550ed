// SPDX-License-Identifier: GPL-3.0-or-later
#include "processors/color_balance.h"

#include "main/utils.h"
#include "processors/support/writable_pixels.h"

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
    if (red != 0.0 || green != 0.0 || blue != 0.0) {
        applyChannelShift(image);
    } else if (lowRed != 0.0 || lowGreen != 0.0 || lowBlue != 0.0 || midRed != 0.0 || midGreen != 0.0 ||
               midBlue != 0.0 || highRed != 0.0 || highGreen != 0.0 || highBlue != 0.0) {
        applyToneBalance(image);
    }
    stage.update(1.0);
}

void ColorBalanceProcessor::applyChannelShift(Image* image)
{
    // Each channel moves by its own field, weighted by its own value, so
    // black and white stay where they are.
    shiftPixels(image, [this](double& r, double& g, double& b) {
        r = clamp(r + midtoneWeight(r) * red, 0.0, 1.0);
        g = clamp(g + midtoneWeight(g) * green, 0.0, 1.0);
        b = clamp(b + midtoneWeight(b) * blue, 0.0, 1.0);
    });
}

void ColorBalanceProcessor::applyToneBalance(Image* image)
{
    // The tone range is chosen by the channel's own value, not the pixel's
    // lightness.
    shiftPixels(image, [this](double& r, double& g, double& b) {
        r = toneShift(r, lowRed, midRed, highRed);
        g = toneShift(g, lowGreen, midGreen, highGreen);
        b = toneShift(b, lowBlue, midBlue, highBlue);
    });
}

template <class Formula>
void ColorBalanceProcessor::shiftPixels(Image* image, const Formula& formula)
{
    Magick::Image& magick = image->magick();
    makePixelsWritable(magick);
    const size_t w = magick.columns();
    const size_t h = magick.rows();
    Magick::Pixels view(magick);
    // The whole image at once: for an image in memory this is its own pixel
    // cache, not a copy.
    Magick::PixelPacket* pixels = view.get(0, 0, w, h);
    const double toUnit = 1.0 / image->maxValue;
    for (size_t block = 0; block < w; ++block) {
        m_progress->update(static_cast<double>(block) / static_cast<double>(w), std::string());
        Magick::PixelPacket* pixel = pixels + block * h;
        for (size_t i = 0; i < h; ++i, ++pixel) {
            double r = pixel->red * toUnit;
            double g = pixel->green * toUnit;
            double b = pixel->blue * toUnit;
            formula(r, g, b);
            Magick::Quantum red = static_cast<Magick::Quantum>(r * QuantumRange);
            Magick::Quantum green = static_cast<Magick::Quantum>(g * QuantumRange);
            Magick::Quantum blue = static_cast<Magick::Quantum>(b * QuantumRange);
            if (preserveLum) {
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
    }
    view.sync();
}
