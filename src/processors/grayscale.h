// SPDX-License-Identifier: GPL-3.0-or-later
// Black and white: every pixel becomes a weighted sum of its red, green and
// blue values, the weights set between -1 and 1 and mapped onto shares.
#pragma once

#include "main/processor.h"

class GrayscaleProcessor : public Operation<GrayscaleProcessor>
{
public:
    // The luma weights of ITU-R BT.709 in the -1 to 1 range of the sliders.
    double red = 2 * 0.2126 - 1;
    double green = 2 * 0.7152 - 1;
    double blue = 2 * 0.0722 - 1;

    double weight() const override { return 3.0; }
    void process(Image* image) override;
    bool mapsEachPixel() const override { return true; }
};
