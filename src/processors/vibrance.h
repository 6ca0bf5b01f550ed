// SPDX-License-Identifier: GPL-3.0-or-later
// Vibrance, a saturation change blended in through a mask made from the
// image itself, and saturation, a plain saturation change of the whole image.
#pragma once

#include "main/processor.h"

class VibranceProcessor : public Operation<VibranceProcessor>
{
public:
    double vibrance = 0.0;
    double saturation = 0.0;

    double weight() const override { return 1.5; }
    void process(Image* image) override;
};
