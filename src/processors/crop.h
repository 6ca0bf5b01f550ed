// SPDX-License-Identifier: GPL-3.0-or-later
// A rectangle cut out of the image (the crop job: its corner in left and
// top) or margins cut off its four sides, in pixels and in fractions of its
// size (the trim job).
#pragma once

#include "main/processor.h"
#include "processors/support/margins.h"

class CropProcessor : public Operation<CropProcessor>, public MarginFields
{
public:
    // 0 reaches to the right or bottom edge.
    int width = 0;
    int height = 0;

    double weight() const override { return 1.0; }
    void process(Image* image) override;
};
