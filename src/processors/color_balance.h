// SPDX-License-Identifier: GPL-3.0-or-later
// Colour balance over the image's own pixels: either one shift per channel,
// strongest in the midtones (temperature/tint), or shifts per channel in the
// shadows, midtones and highlights; optionally keeping each pixel's lightness.
#pragma once

#include "main/processor.h"

class ColorBalanceProcessor : public Operation<ColorBalanceProcessor>
{
public:
    double red = 0.0;
    double green = 0.0;
    double blue = 0.0;
    double lowRed = 0.0;
    double lowGreen = 0.0;
    double lowBlue = 0.0;
    double midRed = 0.0;
    double midGreen = 0.0;
    double midBlue = 0.0;
    double highRed = 0.0;
    double highGreen = 0.0;
    double highBlue = 0.0;
    bool preserveLum = false;

    double weight() const override { return 3.0; }
    bool mapsEachPixel() const override { return true; }
    void process(Image* image) override;

private:
    // The frame both balances share: every pixel's red, green and blue in
    // 0..1 through the formula, written back with the pixel's own alpha.
    template <class Formula>
    PixelMap balanceMap(double maxValue, Formula formula) const;
};
