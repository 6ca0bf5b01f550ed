// SPDX-License-Identifier: GPL-3.0-or-later
// Exposure: one value from -1 (darkest) to 1 (brightest) turned into a black
// or a white point, with a gamma.
#pragma once

#include "main/processor.h"

class ExposureProcessor : public Operation<ExposureProcessor>
{
public:
    double exposure = 0.0;
    double gammaCorrection = 1.0;

    double weight() const override { return 1.5; }
    void process(Image* image) override;
    bool mapsEachPixel() const override { return true; }
};
