// SPDX-License-Identifier: GPL-3.0-or-later
// Solarizing above a threshold given as a fraction of the channel range.
#pragma once

#include "main/processor.h"

class SolarizeProcessor : public Operation<SolarizeProcessor>
{
public:
    double factor = 0.5;

    double weight() const override { return 3.0; }
    void process(Image* image) override;
    bool mapsEachPixel() const override { return true; }
};
