// SPDX-License-Identifier: GPL-3.0-or-later
// A colour tint: weighted towards the midtones, or the same amount of the
// colour over every tone.
#pragma once

#include "main/processor.h"

class ColorizeProcessor : public Operation<ColorizeProcessor>
{
public:
    int colorRed = 236;
    int colorGreen = 138;
    int colorBlue = 0;
    double intensity = 0.5;
    bool midtones = true;

    double weight() const override { return 2.0; }
    void process(Image* image) override;
};
