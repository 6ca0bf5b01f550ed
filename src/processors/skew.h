// SPDX-License-Identifier: GPL-3.0-or-later
// The image sheared along the x and the y axis by angles in degrees.
#pragma once

#include "main/processor.h"

class SkewProcessor : public Operation<SkewProcessor>
{
public:
    double xDegrees = 0.0;
    double yDegrees = 0.0;

    double weight() const override { return 2.0; }
    void process(Image* image) override;
};
