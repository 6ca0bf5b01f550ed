// SPDX-License-Identifier: GPL-3.0-or-later
// Added uniform (0) or Gaussian (1) noise.
#pragma once

#include "main/processor.h"

class NoiseProcessor : public Operation<NoiseProcessor>
{
public:
    double intensity = 1.0;
    int distribution = 0;

    double weight() const override { return 2.0; }
    void process(Image* image) override;
};
