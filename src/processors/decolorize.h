// SPDX-License-Identifier: GPL-3.0-or-later
// Colour cast removal: the cast's complementary colour laid over the image
// with the image's own luma, the cast given or measured as the mean colour
// of the image's inner area.
#pragma once

#include "main/processor.h"

class DecolorizeProcessor : public Operation<DecolorizeProcessor>
{
public:
    // Measure the cast instead of taking the colour fields.
    bool autoDetect = false;
    // The fraction of the width and of the height left out on every side
    // when the cast is measured.
    double autoDetectBorder = 0.1;
    // The largest mean hue deviation, in degrees, of a measured cast that is
    // still corrected; 180 switches the test off.
    double maxHueDeviation = 10.0;
    int colorRed = 72;
    int colorGreen = 119;
    int colorBlue = 161;
    // 0 leaves the image unchanged, 2 lays the complement on fully.
    double intensity = 1.0;
    // Weight the correction towards the midtones.
    bool midtones = false;
    // Weight the correction by each pixel's hue distance from the cast.
    bool dynamic = false;

    double weight() const override { return autoDetect ? 4.0 : 3.0; }
    void process(Image* image) override;

    // The mean colour of the inner area; false when its midtones' hues
    // deviate too much from the mean's to be a cast.
    bool detectCastColor(Image* image, Magick::Color& cast);
    // The grey image whose level is the correction's opacity.
    void makeCastMask(Image* image, Magick::Image& mask, const Magick::Color& cast);
};
