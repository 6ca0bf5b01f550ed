// Posterizing to a number of levels per channel, dithered.
#pragma once

#include "main/processor.h"

class PosterizeProcessor : public Processor
{
public:
    int levels = 4;

    Processor* clone() const override;
    double weight() const override { return 1.0; }
    void process(Image* image) override;
};
