// SPDX-License-Identifier: GPL-3.0-or-later
// Wavelet noise reduction of the colour channels; alpha stays as it was.
#pragma once

#include "main/processor.h"

class DenoiseProcessor : public Operation<DenoiseProcessor>
{
public:
    // Fraction of the maximum channel value.
    double threshold = 0.04;
    // 0 to 1.
    double softness = 0.0;

    double weight() const override { return 2.0; }
    void process(Image* image) override;
};
