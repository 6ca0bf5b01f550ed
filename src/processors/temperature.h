// SPDX-License-Identifier: GPL-3.0-or-later
// Colour temperature: a copy of the image tinted in the colour of a black
// body at the temperature, laid over the image by a strength.
#pragma once

#include "main/processor.h"

class TemperatureProcessor : public Operation<TemperatureProcessor>
{
public:
    int kelvin = 6500;
    double strength = 0.5;

    double weight() const override { return 2.0; }
    void process(Image* image) override;
};

// The colour of a temperature in kelvin, each component 0 to 255.
void kelvinToRgb(int kelvin, int& red, int& green, int& blue);
