// SPDX-License-Identifier: GPL-3.0-or-later
// Charcoal drawing; the thickness is the sigma, unscaled also in a preview.
#pragma once

#include "main/processor.h"

class CharcoalProcessor : public Operation<CharcoalProcessor>
{
public:
    double thickness = 3.0;

    double weight() const override { return 3.0; }
    void process(Image* image) override;
};
