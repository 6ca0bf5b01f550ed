// SPDX-License-Identifier: GPL-3.0-or-later
// The image turned upside down: its rows in reverse order.
#pragma once

#include "main/processor.h"

class FlipProcessor : public Operation<FlipProcessor>
{
public:
    double weight() const override { return 1.0; }
    void process(Image* image) override;
};
