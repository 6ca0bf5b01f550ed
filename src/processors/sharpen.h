// SPDX-License-Identifier: GPL-3.0-or-later
// Unsharp masking of the lightness alone, optionally only near edges; in the
// automatic mode the sigma follows from how soft the image measures.
#pragma once

#include "main/processor.h"

class SharpenProcessor : public Operation<SharpenProcessor>
{
public:
    bool autoDetect = false;
    // Fraction of the width and of the height left out on each side when
    // measuring.
    double autoDetectBorder = 0.2;
    // Pixels; the sigma when sigma is -1.
    double radius = 1.5;
    // -1: radius is the sigma and the library chooses the radius.
    double sigma = -1.0;
    // 1.0 = 100 %.
    double amount = 1.0;
    // Fraction of the maximum channel value.
    double threshold = 0.0;
    bool onlyEdges = false;

    double weight() const override { return autoDetect ? 3.0 : 1.5; }
    void process(Image* image) override;

    // How soft the image is: the larger, the softer; not finite for an image
    // without any detail in the measured area.
    double detectBlur(Image* image, double border);
};
