// SPDX-License-Identifier: GPL-3.0-or-later
#include <vector>

#include <gtest/gtest.h>

#include "main/processor.h"
#include "processors/support/content_detection.h"
#include "support/fixtures.h"

namespace {

// A gradient photo of w x h at (x, y) on a background of the colour.
Magick::Image photoOn(const Magick::Color& background, size_t x, size_t y, size_t w, size_t h, size_t width = 60,
                      size_t height = 40)
{
    Magick::Image scan(Magick::Geometry(width, height), background);
    scan.composite(gradientImage(w, h), static_cast<ssize_t>(x), static_cast<ssize_t>(y), Magick::OverCompositeOp);
    return scan;
}

void fill(Magick::Image& image, size_t x, size_t y, size_t w, size_t h, const Magick::Color& color)
{
    image.fillColor(color);
    // DrawableRectangle takes two corners and paints both, hence the minus one: x 20 with w 8
    // covers columns 20 to 27.
    image.draw(Magick::DrawableRectangle(static_cast<double>(x), static_cast<double>(y),
                                         static_cast<double>(x + w - 1), static_cast<double>(y + h - 1)));
}

bool isContent(const Magick::Image& mask, size_t x, size_t y)
{
    // Content is white in the mask and border black; ColorRGB gives the channel on a 0..1 scale,
    // and red alone tells the two apart.
    return Magick::ColorRGB(mask.pixelColor(x, y)).red() > 0.5;
}

// Each edge of the box within the tolerance of the rectangle's.
void expectBoxNear(const Magick::Geometry& box, double x, double y, double w, double h, double tolerance)
{
    EXPECT_NEAR(static_cast<double>(box.xOff()), x, tolerance);
    EXPECT_NEAR(static_cast<double>(box.yOff()), y, tolerance);
    // The far edges are compared as positions, not as a width and height, so that an error at the
    // near edge is not counted again in the size.
    EXPECT_NEAR(static_cast<double>(box.xOff() + box.width()), x + w, tolerance);
    EXPECT_NEAR(static_cast<double>(box.yOff() + box.height()), y + h, tolerance);
}

// A one-row image whose red levels are the given numbers.
Magick::Image levelRow(const std::vector<int>& levels)
{
    Magick::Image row(Magick::Geometry(levels.size(), 1), black);
    for (size_t x = 0; x < levels.size(); ++x) {
        // The levels go in as raw quantum numbers, unscaled, so a scan can hand the same integers
        // back.
        row.pixelColor(x, 0, Magick::Color(static_cast<Magick::Quantum>(levels[x]), 0, 0));
    }
    return row;
}

} // namespace

// The mask's polarity must not follow the scan: border is black and content white even where the
// border itself was white. The photo covers columns 10 to 39 and rows 8 to 27, so (2, 2) is border
// and (25, 18) lies near its middle.
TEST(ContentDetection, GivenBorderColorMasksTheBorderBlackOnLightAndDarkScansAlike)
{
    Processor processor;
    for (const Magick::Color& background : {white, black}) {
        Magick::Image mask;
        detectContentMask(&processor, 1.0, photoOn(background, 10, 8, 30, 20), mask, background, 2056.0, false);
        ASSERT_EQ(mask.columns(), 60u);
        // The smoothing before the match spreads the edge by a pixel.
        expectBoxNear(contentBoundingBox(mask, black), 10, 8, 30, 20, 1);
        EXPECT_FALSE(isContent(mask, 2, 2));
        EXPECT_TRUE(isContent(mask, 25, 18));
        EXPECT_FALSE(mask.matte());
    }
}

TEST(ContentDetection, FloodKeepsBorderColouredAreasInsideThePhotoAsContent)
{
    Processor processor;
    Magick::Image scan = photoOn(white, 10, 8, 30, 20);
    // A white hole over columns 20 to 27 and rows 14 to 19, with photo on all four sides. Matching
    // by colour alone turns it into border; with flood on it stays content, because no
    // border-coloured path joins it to the edge. The pixel (24, 17) checked below lies inside it.
    fill(scan, 20, 14, 8, 6, white);
    Magick::Image plain;
    detectContentMask(&processor, 1.0, scan, plain, white, 2056.0, false);
    Magick::Image flooded;
    detectContentMask(&processor, 1.0, scan, flooded, white, 2056.0, true);
    EXPECT_FALSE(isContent(plain, 24, 17));
    EXPECT_TRUE(isContent(flooded, 24, 17));
    expectBoxNear(contentBoundingBox(flooded, black), 10, 8, 30, 20, 1);
}

TEST(ContentDetection, PureBlackInsideTheContentOfALightScanStaysContent)
{
    // Multiplying by 257 widens an 8-bit level to 16 bits exactly: 255 * 257 is 65535, and 220
    // becomes 56540.
    const Magick::Color lightGrey(220 * 257, 220 * 257, 220 * 257);
    for (const bool flood : {false, true}) {
        Magick::Image image = photoOn(lightGrey, 10, 8, 30, 20);
        // This pixel has the very value that stands for border in the finished mask. The mask is
        // made in place, so the photo's own black must not be mistaken for border already marked.
        image.pixelColor(14, 10, black);
        maskFromBorderColor(image, lightGrey, 2056.0, flood);
        EXPECT_TRUE(isContent(image, 14, 10)) << flood;
        EXPECT_FALSE(isContent(image, 5, 5)) << flood;
    }
}

TEST(ContentDetection, DetectedBorderMasksPhotosOnAScan)
{
    Processor processor;
    Magick::Image scan(Magick::Geometry(300, 200), white);
    Magick::Image coffee(testPhotoPath("coffee.png"));
    // The exclamation mark forces the exact size; without it the resize would keep the photo's
    // proportions and the box expected below would not hold.
    coffee.resize(Magick::Geometry("100x80!"));
    Magick::Image cat(testPhotoPath("chelsea.png"));
    cat.resize(Magick::Geometry("90x100!"));
    scan.composite(coffee, 20, 30, Magick::OverCompositeOp);
    scan.composite(cat, 180, 70, Magick::OverCompositeOp);
    for (const bool flood : {false, true}) {
        Magick::Image mask;
        ASSERT_TRUE(detectContentMaskAuto(&processor, 1.0, scan, mask, flood));
        // One box spans both photos: columns from 20 to 180 + 90 = 270 and rows from 30 to 70 +
        // 100 = 170, which makes it 250 by 140. The gap between them must still be border, as
        // (150, 20) shows.
        expectBoxNear(contentBoundingBox(mask, black), 20, 30, 250, 140, 2);
        EXPECT_FALSE(isContent(mask, 150, 20)) << flood;
        EXPECT_TRUE(isContent(mask, 60, 70)) << flood;
        EXPECT_TRUE(isContent(mask, 220, 120)) << flood;
    }
}

TEST(ContentDetection, BorderColorIsTheLongestEdgeRunTheOtherEdgesAgreeOn)
{
    // Every pixel differs from its neighbours: no edge has a run.
    Magick::Image unique(Magick::Geometry(40, 30), black);
    for (size_t y = 0; y < 30; ++y) {
        for (size_t x = 0; x < 40; ++x) {
            // The levels climb by 50 along a row and by 2000 down a column; the last is 1199 * 50
            // = 59950, which still fits a 16-bit quantum, so none wraps round to repeat an earlier
            // one.
            unique.pixelColor(x, y, Magick::Color(static_cast<Magick::Quantum>((y * 40 + x) * 50), 0, 0));
        }
    }
    Magick::Color color;
    EXPECT_FALSE(detectBorderColor(unique, color));

    // Three edges share grey; the top edge's longer blue run stands alone.
    const Magick::Color grey(30000, 30000, 30000);
    const Magick::Color blue(0, 0, 65535);
    Magick::Image framed = unique;
    // Painted in layers, so the order matters: grey everywhere, white over all but a two-pixel
    // frame, then blue over the top row. Blue gets a run of 40, while the left and right columns
    // keep 29 grey pixels each, yet grey has to win.
    fill(framed, 0, 0, 40, 30, grey);
    fill(framed, 2, 2, 36, 26, white);
    fill(framed, 0, 0, 40, 1, blue);
    ASSERT_TRUE(detectBorderColor(framed, color));
    EXPECT_EQ(color, grey);
}

TEST(ContentDetection, BoundingBoxOfAMaskWithoutContentIsEmpty)
{
    const Magick::Image empty(Magick::Geometry(20, 10), black);
    const Magick::Geometry box = contentBoundingBox(empty, black);
    EXPECT_EQ(box.width(), 0u);
    EXPECT_EQ(box.height(), 0u);
}

TEST(ContentDetection, DarkestGreyLeadsTheEdgeColours)
{
    // Greys come first from dark to light whatever their counts, so level 10 seen once leads level
    // 200 seen three times. The saturated colours follow, blue with 60 before red with 50.
    std::vector<ColorCount> list = {{Magick::Color(65535, 0, 0), 50},
                                    {Magick::Color(200 * 257, 200 * 257, 200 * 257), 3},
                                    {Magick::Color(0, 0, 65535), 60},
                                    {Magick::Color(10 * 257, 10 * 257, 10 * 257), 1}};
    sortColorCounts(list);
    EXPECT_EQ(list[0].color, Magick::Color(10 * 257, 10 * 257, 10 * 257));
    EXPECT_EQ(list[1].color, Magick::Color(200 * 257, 200 * 257, 200 * 257));
    EXPECT_EQ(list[2].color, Magick::Color(0, 0, 65535));
    EXPECT_EQ(list[3].color, Magick::Color(65535, 0, 0));
}

TEST(ContentDetection, UniformRunForgivesUpToTheToleranceAndNeverReadsTheEnd)
{
    const struct
    {
        std::vector<int> levels;
        int tolerance;
        bool backwards;
        int run;
        // The level of the run that is reported, which need not be that of the first pixel: 5, 0,
        // 0, 0, 0 gives level 0 when one stray is forgiven, and level 5 with a run of 1 when none
        // is.
        int level;
    } cases[] = {
        {{0, 0, 0, 5, 0, 0}, 0, false, 3, 0},
        {{0, 0, 0, 5, 0, 0}, 1, false, 5, 0},
        // A stray first pixel: the run restarts with the level after it.
        {{5, 0, 0, 0, 0}, 1, false, 4, 0},
        {{5, 0, 0, 0, 0}, 0, false, 1, 5},
        {{0, 0, 7, 7, 7, 7}, 0, true, 4, 7},
        {{3}, 0, false, 1, 3},
    };
    for (const auto& c : cases) {
        const Magick::Image row = levelRow(c.levels);
        const PixelView view(row);
        const int last = static_cast<int>(c.levels.size()) - 1;
        // No case expects -1, so a scan that left the level unset would fail the check.
        int level = -1;
        // Swapping the two ends is what turns the direction. Backwards over 0, 0, 7, 7, 7, 7
        // starts at index 5 and counts four sevens before the zero stops it.
        const int run = c.backwards ? scanUniformRun(view, 0, last, 0, true, 1.0, c.tolerance, level)
                                    : scanUniformRun(view, 0, 0, last, true, 1.0, c.tolerance, level);
        EXPECT_EQ(run, c.run) << testing::PrintToString(c.levels) << " tolerance " << c.tolerance;
        EXPECT_EQ(level, c.level) << testing::PrintToString(c.levels);
    }
}

TEST(ContentDetection, BorderProfileCountsTheBackgroundDepthOfEveryLine)
{
    // Rows of a mask: background depth 2, content at the edge, all background.
    Magick::Image mask(Magick::Geometry(6, 3), black);
    // Row 0 stays black at columns 0 and 1 only, and row 2 is not painted at all.
    fill(mask, 2, 0, 4, 1, white);
    fill(mask, 0, 1, 6, 1, white);
    Progress progress;
    const PixelView view(mask);
    // The scan runs from column 0 to column 5 on rows 0 to 2. The row that is all background gives
    // 5, not 6, as the end column itself is not counted.
    EXPECT_EQ(scanBorderProfile(view, &progress, 0, 2, 0, 5, true, 1.0, 0, 0), (std::vector<int>{2, 0, 5}));
    EXPECT_EQ(progress.value(), 1.0);
}
