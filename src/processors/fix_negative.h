// SPDX-License-Identifier: GPL-3.0-or-later
// Turns a scanned colour negative into a positive: each channel inverted
// against its measured black level, green and blue given the contrast of
// red, an overall gamma, and the black level pulled down.
#pragma once

#include "main/processor.h"

class FixNegativeProcessor : public Operation<FixNegativeProcessor>
{
public:
    // Any value but 0 applies gamma; 0 uses 1.0.
    double useGamma = 0.0;
    double gamma = 2.15;

    double weight() const override { return 4.0; }
    void process(Image* image) override;
};
