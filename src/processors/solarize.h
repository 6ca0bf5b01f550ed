// Solarizing above a threshold given as a fraction of the channel range.
#pragma once

#include "main/processor.h"

class SolarizeProcessor : public Processor
{
public:
    double factor = 0.5;

    Processor* clone() const override;
    double weight() const override { return 3.0; }
    void process(Image* image) override;
};
