// SPDX-License-Identifier: GPL-3.0-or-later
// Embossing; the radius is the sigma, unscaled also in a preview.
#pragma once

#include "main/processor.h"

class EmbossProcessor : public Operation<EmbossProcessor>
{
public:
    double radius = 1.0;

    double weight() const override { return 3.0; }
    void process(Image* image) override;
};
