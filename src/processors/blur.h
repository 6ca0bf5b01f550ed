// SPDX-License-Identifier: GPL-3.0-or-later
// Gaussian, motion or rotational blur; rotational wins over motion.
#pragma once

#include "main/processor.h"

class BlurProcessor : public Operation<BlurProcessor>
{
public:
    double radius = 1.0;
    double angle = 0.0;
    bool motion = false;
    bool rotational = false;

    double weight() const override;
    void process(Image* image) override;
};
