// Gaussian, motion or rotational blur; rotational wins over motion.
#pragma once

#include "main/processor.h"

class BlurProcessor : public Processor
{
public:
    double radius = 1.0;
    double angle = 0.0;
    bool motion = false;
    bool rotational = false;

    Processor* clone() const override;
    double weight() const override;
    void process(Image* image) override;
};
