// SPDX-License-Identifier: GPL-3.0-or-later
// Levels: input black and white points with a gamma, then output black and
// white points, all as fractions of the channel range.
#pragma once

#include "main/processor.h"

class LevelsProcessor : public Operation<LevelsProcessor>
{
public:
    double inLow = 0.0;
    double inHigh = 1.0;
    double gammaCorrection = 1.0;
    double outLow = 0.0;
    double outHigh = 1.0;

    double weight() const override { return 1.5; }
    void process(Image* image) override;
    bool mapsEachPixel() const override { return true; }
};
