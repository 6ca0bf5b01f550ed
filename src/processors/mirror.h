// SPDX-License-Identifier: GPL-3.0-or-later
// The image mirrored left to right: its columns in reverse order.
#pragma once

#include "main/processor.h"

class MirrorProcessor : public Operation<MirrorProcessor>
{
public:
    double weight() const override { return 1.0; }
    void process(Image* image) override;
};
