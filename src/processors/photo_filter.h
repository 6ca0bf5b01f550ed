// SPDX-License-Identifier: GPL-3.0-or-later
// Four fixed looks, each a chain of library calls with built-in constants:
// kelvin (warm orange cast), lomo (red and green contrast), nashville
// (lifted, warm, faded) and gotham (cold, desaturated, low contrast).
#pragma once

#include "main/processor.h"

class PhotoFilterProcessor : public Operation<PhotoFilterProcessor>
{
public:
    // 0 kelvin, 1 lomo, 2 nashville, 3 gotham; any other value changes nothing.
    int filter = 0;

    double weight() const override { return 3.0; }
    void process(Image* image) override;

    void applyKelvin(Image* image);
    void applyLomo(Image* image);
    void applyNashville(Image* image);
    void applyGotham(Image* image);
};
