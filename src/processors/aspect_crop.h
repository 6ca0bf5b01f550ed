// SPDX-License-Identifier: GPL-3.0-or-later
// The largest part of the image that has the given aspect ratio, kept at its
// anchors; the ratio can follow the image's own orientation.
#pragma once

#include "main/processor.h"
#include "processors/support/anchor.h"

class AspectCropProcessor : public Operation<AspectCropProcessor>
{
public:
    double width = 0.0;
    double height = 0.0;
    bool orientAware = false;
    int anchorX = Center;
    int anchorY = Center;

    double weight() const override { return 1.0; }
    void process(Image* image) override;
};
