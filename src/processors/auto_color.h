// SPDX-License-Identifier: GPL-3.0-or-later
// Automatic colour: a colour cast neutralised by scaling each channel to the
// mean grey, then each channel stretched with clipping at both ends.
#pragma once

#include "main/processor.h"

class AutoColorProcessor : public Operation<AutoColorProcessor>
{
public:
    double clipLow = 0.001;
    double clipHigh = 0.001;

    double weight() const override { return 4.0; }
    void process(Image* image) override;
};
