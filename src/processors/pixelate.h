// Pixelation by scaling down and back up; the factor sets the block size.
#pragma once

#include "main/processor.h"

class PixelateProcessor : public Processor
{
public:
    double factor = 0.5;

    Processor* clone() const override;
    double weight() const override { return 3.0; }
    void process(Image* image) override;
};
