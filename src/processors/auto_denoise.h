// SPDX-License-Identifier: GPL-3.0-or-later
// Noise reduction that estimates the image's own noise and pulls each pixel
// towards its neighbourhood's mean where the neighbourhood varies little
// against that noise: flat areas are smoothed, edges and texture kept.
#pragma once

#include "main/processor.h"

class AutoDenoiseProcessor : public Operation<AutoDenoiseProcessor>
{
public:
    // Factor on the estimated noise level.
    double strength = 1.0;
    // Sigma in pixels of the neighbourhood; not scaled in a preview.
    double radius = 2.0;

    double weight() const override { return 3.0; }
    void process(Image* image) override;

private:
    double estimateNoise(const Magick::Image& magick, double maxValue, ProgressStage& stage);
};
