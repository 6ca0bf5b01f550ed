// SPDX-License-Identifier: GPL-3.0-or-later
// Sepia toning; the threshold is a fraction of the channel range.
#pragma once

#include "main/processor.h"

class SepiaProcessor : public Operation<SepiaProcessor>
{
public:
    double threshold = 0.8;

    double weight() const override { return 1.0; }
    void process(Image* image) override;
};
