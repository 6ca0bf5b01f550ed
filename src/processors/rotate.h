// SPDX-License-Identifier: GPL-3.0-or-later
// The image turned clockwise by any angle; the canvas grows to hold it.
#pragma once

#include "main/processor.h"

class RotateProcessor : public Operation<RotateProcessor>
{
public:
    double degrees = 0.0;

    double weight() const override { return 2.0; }
    void process(Image* image) override;
};
