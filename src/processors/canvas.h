// SPDX-License-Identifier: GPL-3.0-or-later
// Margins added (positive) or cut off (negative) on each side, in pixels and
// in fractions of the image size, then the canvas set to an exact size with
// the image placed by its anchors; new area takes the fill colour.
#pragma once

#include "main/processor.h"
#include "processors/support/anchor.h"
#include "processors/support/margins.h"

class CanvasProcessor : public Operation<CanvasProcessor>, public MarginFields
{
public:
    // 0: not set.
    int width = 0;
    int height = 0;
    int anchorX = Center;
    int anchorY = Center;
    int colorRed = 255;
    int colorGreen = 255;
    int colorBlue = 255;

    double weight() const override { return 1.0; }
    void process(Image* image) override;
};
