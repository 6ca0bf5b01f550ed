// SPDX-License-Identifier: GPL-3.0-or-later
// Hue, saturation and lightness of the whole image, or of one colour range:
// the change is laid over the image through a mask of each pixel's hue.
#pragma once

#include "main/processor.h"

class HueSaturationProcessor : public Operation<HueSaturationProcessor>
{
public:
    // 0 all colours; 1 red, 2 yellow, 3 green, 4 cyan, 5 blue, 6 magenta.
    int colorIndex = 0;
    double hue = 0.0;
    double saturation = 0.0;
    double lightness = 0.0;
    double rangeDegrees = 30.0;
    double leftRampDegrees = 30.0;
    double rightRampDegrees = 30.0;

    double weight() const override { return colorIndex != 0 ? 3.0 : 1.5; }
    void process(Image* image) override;
};
