// SPDX-License-Identifier: GPL-3.0-or-later
// Posterizing to a number of levels per channel, dithered.
#pragma once

#include "main/processor.h"

class PosterizeProcessor : public Operation<PosterizeProcessor>
{
public:
    int levels = 4;

    double weight() const override { return 1.0; }
    void process(Image* image) override;
};
