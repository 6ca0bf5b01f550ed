// SPDX-License-Identifier: GPL-3.0-or-later
// Pixelation by scaling down and back up; the factor sets the block size.
#pragma once

#include "main/processor.h"

class PixelateProcessor : public Operation<PixelateProcessor>
{
public:
    double factor = 0.5;

    double weight() const override { return 3.0; }
    void process(Image* image) override;
};
