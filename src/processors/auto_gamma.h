// SPDX-License-Identifier: GPL-3.0-or-later
// Automatic gamma correction.
#pragma once

#include "main/processor.h"

// Has no settings of its own: the correction depends on the pixels alone.
class AutoGammaProcessor : public Operation<AutoGammaProcessor>
{
public:
    double weight() const override { return 2.0; }
    void process(Image* image) override;
};
