// SPDX-License-Identifier: GPL-3.0-or-later
// The image resized to given dimensions, by factors, or from one resolution
// to another; the first mode whose values are set applies.
#pragma once

#include "main/processor.h"

class ResizeProcessor : public Operation<ResizeProcessor>
{
public:
    // Pixels; 0: not set.
    int width = 0;
    int height = 0;
    double widthFactor = 1.0;
    double heightFactor = 1.0;
    // 0: the image's own resolution.
    int sourceDpi = 0;
    int targetDpi = 0;
    bool keepAspectRatio = true;
    bool onlyShrink = false;
    bool onlyEnlarge = false;

    double weight() const override { return 2.0; }
    void process(Image* image) override;
};
