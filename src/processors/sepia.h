// Sepia toning; the threshold is a fraction of the channel range.
#pragma once

#include "main/processor.h"

class SepiaProcessor : public Processor
{
public:
    double threshold = 0.8;

    Processor* clone() const override;
    double weight() const override { return 1.0; }
    void process(Image* image) override;
};
