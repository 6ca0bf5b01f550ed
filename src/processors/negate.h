// SPDX-License-Identifier: GPL-3.0-or-later
// Negates the colour channels.
#pragma once

#include "main/processor.h"

class NegateProcessor : public Operation<NegateProcessor>
{
public:
    double weight() const override { return 1.0; }
    void process(Image* image) override;
    bool mapsEachPixel() const override { return true; }
};
