// Automatic gamma correction.
#pragma once

#include "main/processor.h"

class AutoGammaProcessor : public Processor
{
public:
    Processor* clone() const override;
    double weight() const override { return 2.0; }
    void process(Image* image) override;
};
