// SPDX-License-Identifier: GPL-3.0-or-later
// Automatic multi-crop: splits a scan that holds several photos into one
// child image per photo, found as separate content areas of a reduced copy.
#pragma once

#include <vector>

#include "main/processor.h"

class AutoMultiCropProcessor : public Operation<AutoMultiCropProcessor>
{
public:
    // Margin in pixels kept around every photo cut out.
    int keepBorder = 0;
    // Smallest area kept, as a fraction of the scan's area.
    double minArea = 0.05;
    bool matchColorEnabled = false;
    int matchColorRed = 255;
    int matchColorGreen = 255;
    int matchColorBlue = 255;
    int matchColorFuzz = 8;

    double weight() const override { return 5.0; }
    void process(Image* image) override;
};

// A content area of a mask: its first and last column and its top and
// bottom row, inclusive.
struct ContentArea
{
    int x0;
    int y0;
    int x1;
    int y1;
};

// The connected areas of the content (red not 0) of a mask, in the order of
// their first pixel in a column-by-column scan.
std::vector<ContentArea> labelContentAreas(const Magick::Image& mask, Progress* progress);

// Which areas are photos: none lying strictly inside another one's box, and
// none whose box extents multiply to less than the given area.
std::vector<bool> keptContentAreas(const std::vector<ContentArea>& areas, long minAreaPixels, Progress* progress);
