// Deletes the input file; in a managed run only once the whole chain wrote
// what it was meant to.
#pragma once

#include "main/processor.h"

class DeleteProcessor : public Operation<DeleteProcessor>
{
public:
    double weight() const override { return 1.0; }
    void process(Image* image) override;
};
