// SPDX-License-Identifier: GPL-3.0-or-later
// Contrast stretch that clips fractions of the darkest and brightest pixels.
#pragma once

#include "main/processor.h"

class AutoContrastProcessor : public Operation<AutoContrastProcessor>
{
public:
    double clipLow = 0.0;
    double clipHigh = 0.0;

    double weight() const override { return 2.0; }
    void process(Image* image) override;
};
