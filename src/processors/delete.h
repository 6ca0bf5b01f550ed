// SPDX-License-Identifier: GPL-3.0-or-later
// Deletes the input file; in a managed run only once the whole chain wrote
// what it was meant to, and only while a result of it is kept elsewhere.
#pragma once

#include "main/processor.h"

class DeleteProcessor : public Operation<DeleteProcessor>
{
public:
    double weight() const override { return 1.0; }
    bool takesSamples() const override { return true; }
    void onRunStart() override;
    void process(Image* image) override;
};
