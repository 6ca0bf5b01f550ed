// SPDX-License-Identifier: GPL-3.0-or-later
// Brightness and contrast, both in percent of the library's range.
#pragma once

#include "main/processor.h"

class BrightnessContrastProcessor : public Operation<BrightnessContrastProcessor>
{
public:
    double brightness = 0.0;
    double contrast = 0.0;

    double weight() const override { return 2.0; }
    void process(Image* image) override;
    bool mapsEachPixel() const override { return true; }
};
