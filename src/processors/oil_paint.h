// Oil painting; the radius is passed unscaled also in a preview.
#pragma once

#include "main/processor.h"

class OilPaintProcessor : public Processor
{
public:
    int radius = 3;

    Processor* clone() const override;
    double weight() const override { return 3.0; }
    void process(Image* image) override;
};
