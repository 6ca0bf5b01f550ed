// SPDX-License-Identifier: GPL-3.0-or-later
// Vignette: the image outside a centred ellipse covered by a colour, the
// ellipse's edge softened by a blur and the colour laid on with an opacity.
#pragma once

#include "main/processor.h"

class VignetteProcessor : public Operation<VignetteProcessor>
{
public:
    // Blur sigma of the ellipse's edge, in pixels of the full-size image.
    double radius = 25.0;
    double opacity = 1.0;
    int colorRed = 0;
    int colorGreen = 0;
    int colorBlue = 0;
    // Insets of the ellipse from the left and right, and the top and bottom
    // edges, in pixels of the full-size image.
    int offsetX = 0;
    int offsetY = 0;

    double weight() const override { return 2.0; }
    void process(Image* image) override;
};
