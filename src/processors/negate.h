// Negates the colour channels.
#pragma once

#include "main/processor.h"

class NegateProcessor : public Processor
{
public:
    Processor* clone() const override;
    double weight() const override { return 1.0; }
    void process(Image* image) override;
};
