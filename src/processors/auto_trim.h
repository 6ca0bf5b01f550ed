// SPDX-License-Identifier: GPL-3.0-or-later
// Automatic trim: crops the uniform border of a scan away, to the bounding
// box of the content or, in the inner mode, to the largest rectangle inside
// it; the border colour is detected or given.
#pragma once

#include <vector>

#include "main/processor.h"

class AutoTrimProcessor : public Operation<AutoTrimProcessor>
{
public:
    bool inner = false;
    // Most pixels cut from any one side; 0 or less: no limit.
    int max = 0;
    // Most cut from a side as a fraction of the width or height; 0: no limit.
    double relMax = 0.0;
    bool matchColorEnabled = false;
    int matchColorRed = 255;
    int matchColorGreen = 255;
    int matchColorBlue = 255;
    int matchColorFuzz = 8;

    double weight() const override { return inner ? 8.0 : 5.0; }
    void process(Image* image) override;

private:
    // Both give a 0 x 0 box when the image shows no content.
    void outerContentBox(const Magick::Image& work, Magick::Geometry& box, const Magick::Color* background,
                         double fuzz);
    void innerContentBox(const Magick::Image& work, Magick::Geometry& box, const Magick::Color* background,
                         double fuzz);
    // The mask of the work image; false when no border colour was found.
    bool contentMask(const Magick::Image& work, Magick::Image& mask, const Magick::Color* background, double fuzz);
};

// Clears the entries of a border profile that are larger than twice its mean.
void removeProfileOutliers(std::vector<int>& profile);

// The largest rectangle inside the content of a mask, given by its four
// border profiles (the depth of the background from the top, bottom, left
// and right edge along every column or row): left, top, right and bottom
// column and row, inclusive; false when no rectangle is more than a line.
struct InnerRectangle
{
    int left;
    int top;
    int right;
    int bottom;
};
bool largestInnerRectangle(const std::vector<int>& top, const std::vector<int>& bottom, const std::vector<int>& left,
                           const std::vector<int>& right, Progress* progress, InnerRectangle& found);
