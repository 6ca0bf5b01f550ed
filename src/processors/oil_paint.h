// SPDX-License-Identifier: GPL-3.0-or-later
// Oil painting; the radius is passed unscaled also in a preview.
#pragma once

#include "main/processor.h"

class OilPaintProcessor : public Operation<OilPaintProcessor>
{
public:
    int radius = 3;

    double weight() const override { return 3.0; }
    void process(Image* image) override;
};
