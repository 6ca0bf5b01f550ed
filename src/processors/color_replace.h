// SPDX-License-Identifier: GPL-3.0-or-later
// One colour replaced: the pixels near a colour (comparing only the chosen
// HSL components) or the transparent ones are recoloured (taking only the
// chosen components of the new colour) or made transparent; invert changes
// every other pixel instead.
#pragma once

#include "main/processor.h"

class ColorReplaceProcessor : public Operation<ColorReplaceProcessor>
{
public:
    // In 8-bit units.
    int fuzz = 8;
    bool invert = false;
    int findColorRed = 0;
    int findColorGreen = 0;
    int findColorBlue = 0;
    bool findTransparent = false;
    bool findHue = true;
    bool findSat = true;
    bool findVal = true;
    int replaceColorRed = 255;
    int replaceColorGreen = 0;
    int replaceColorBlue = 0;
    bool replaceTransparent = false;
    bool replaceHue = true;
    bool replaceSat = true;
    bool replaceVal = true;

    double weight() const override { return 2.0; }
    void process(Image* image) override;

private:
    void replaceTransparency(Magick::Image& image, const Magick::Color& replacement, ProgressStage& stage);
    // The pixels to change made transparent in a copy of the image, the others opaque.
    Magick::Image findColor(const Magick::Image& image, double maxValue, ProgressStage& stage);
    void recolor(Magick::Image& image, const Magick::Image& changes, const Magick::Color& replacement,
                 ProgressStage& stage);
};
