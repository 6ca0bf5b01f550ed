// SPDX-License-Identifier: GPL-3.0-or-later
#include <functional>
#include <memory>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "main/progress.h"
#include "processors/auto_trim.h"
#include "support/crop_search.h"
#include "support/fixtures.h"

namespace {

// A 200 x 150 white scan with a 120 x 90 gradient photo at (30, 20).
Magick::Image whiteScan(size_t width = 200, size_t height = 150)
{
    // The fractions are whole-number divisions: 200 x 150 gives a photo of 120 x 90 at (30, 20),
    // and 1200 x 900 one of 720 x 540 at (180, 120). Sizes that do not divide evenly would move
    // the edges by part of a pixel.
    Magick::Image scan(Magick::Geometry(width, height), white);
    scan.composite(gradientImage(width * 3 / 5, height * 3 / 5), static_cast<ssize_t>(width * 3 / 20),
                   static_cast<ssize_t>(height * 2 / 15), Magick::OverCompositeOp);
    return scan;
}

// One setting of the processor and the place it must cut from the 200 x 150 scan.
struct TrimCase
{
    const char* name;
    std::function<void(AutoTrimProcessor&)> configure;
    CropPlace expected;
    // On every edge, in pixels.
    int tolerance;
};

// Lets googletest print a case by its name instead of its bytes. It is found through the type of
// its argument, so it must stay in the same namespace as TrimCase.
void PrintTo(const TrimCase& c, std::ostream* out)
{
    *out << c.name;
}

// The names become parts of test names, so they must be unique and hold just letters, digits and
// underscores. The white borders are 30 left, 50 right, 20 top and 40 bottom. With a limit of 10
// each side is cut by 10, leaving 180 x 130 at (10, 10), and since the limit and not the detection
// decides, the tolerance is 0.
const TrimCase trimCases[] = {
    {"detected_border", [](AutoTrimProcessor&) {}, {30, 20, 120, 90}, 2},
    {"given_white_within_tolerance_8",
     [](AutoTrimProcessor& p) {
         p.matchColorEnabled = true;
         p.matchColorFuzz = 8;
     },
     {30, 20, 120, 90}, 2},
    {"at_most_10_pixels_a_side", [](AutoTrimProcessor& p) { p.max = 10; }, {10, 10, 180, 130}, 0},
    // A tenth of the width left and right, of the height top and bottom.
    {"at_most_a_tenth_a_side", [](AutoTrimProcessor& p) { p.relMax = 0.1; }, {20, 15, 160, 120}, 0},
    // Inner: 0.3 % of 200 further in left and right; of 150 rounds to 0.
    {"inner_rectangle_a_little_further_in", [](AutoTrimProcessor& p) { p.inner = true; }, {31, 20, 118, 90}, 2},
};

// Empty on purpose: it ties the parameter type to the TEST_P below.
class AutoTrimCases : public testing::TestWithParam<TrimCase>
{
};

// The literal search for the largest inner rectangle: for every column,
// every row of it, a walk to the right.
bool referenceInnerRectangle(const std::vector<int>& t, const std::vector<int>& b, const std::vector<int>& l,
                             const std::vector<int>& r, InnerRectangle& found)
{
    // t and b hold one background depth for each column, l and r one for each row, so their
    // lengths give the width and height.
    const int w = static_cast<int>(t.size());
    const int h = static_cast<int>(l.size());
    long best = 0;
    bool any = false;
    for (int x = 0; x < w; ++x) {
        // The first row of the bottom background. Where it does not lie below the top background,
        // the column has no content and can start no rectangle.
        const int bottomLimit = h - b[x];
        if (bottomLimit <= t[x]) {
            continue;
        }
        // The highest row from which column x is clear of the left background down to y. Each row
        // whose left background covers x pushes it to the row after.
        int yStart = t[x];
        for (int y = t[x]; y < bottomLimit; ++y) {
            if (x < l[y]) {
                yStart = y + 1;
                continue;
            }
            if (x >= w - r[y]) {
                continue;
            }
            // The row y is the bottom of the candidate. The walk to the right lowers its top
            // wherever a column's top background reaches further down.
            int top = std::max(yStart, t[x]);
            int x2 = x + 1;
            // x2 starts no further right than w - r[y] and moves by one, so it meets that limit
            // exactly. The limit is tested first, which keeps t and b from being read at index w
            // when the row has no right background.
            while (x2 != w - r[y] && t[x2] <= y && y <= h - b[x2]) {
                top = std::max(top, t[x2]);
                ++x2;
            }
            // The measure multiplies the differences of the edges, not the pixel counts: columns 2
            // to 5 and rows 1 to 4 give 3 * 3 = 9. A rectangle one pixel wide or high gives 0 and
            // is never taken.
            const long measure = static_cast<long>(y - top) * (x2 - 1 - x);
            // Strictly larger, so among equal measures the first one wins, by column and then by
            // bottom row. The search under test must settle ties the same way, as all four edges
            // are compared.
            if (measure > best) {
                best = measure;
                found = {x, top, x2 - 1, y};
                any = true;
            }
        }
    }
    return any;
}

} // namespace

TEST_P(AutoTrimCases, CropsTheBorderWithinItsLimits)
{
    const Magick::Image scan = whiteScan();
    Image image(scan);
    AutoTrimProcessor trim;
    GetParam().configure(trim);
    trim.run(&image);
    ASSERT_EQ(trim.errorText(), "");
    const CropPlace& expected = GetParam().expected;
    expectPlaceNear(placeOf(scan, image.magick()), expected.left, expected.top, expected.width, expected.height,
                    GetParam().tolerance);
    // The crop must not leave its position behind as a page offset.
    EXPECT_EQ(image.magick().page().xOff(), 0);
    EXPECT_EQ(image.magick().page().yOff(), 0);
}

INSTANTIATE_TEST_SUITE_P(Settings, AutoTrimCases, testing::ValuesIn(trimCases),
                         [](const testing::TestParamInfo<TrimCase>& info) { return info.param.name; });

TEST(AutoTrim, ImagesWithoutBorderOrContentStayUnchangedWithoutError)
{
    const Magick::Image photo = gradientImage(60, 40);
    const Magick::Image blank(Magick::Geometry(60, 40), white);
    const Magick::Image dark(Magick::Geometry(60, 40), Magick::Color("black"));
    const struct
    {
        const char* name;
        // A reference to one of the images above, which therefore have to outlive the table.
        const Magick::Image& source;
        bool inner;
        bool given;
    } cases[] = {
        // Content reaches every edge: the box is the whole image.
        {"photo", photo, false, false},
        {"photo, white given", photo, false, true},
        {"photo, white given, inner", photo, true, true},
        // A blank scan has no content at all.
        {"blank", blank, false, false},
        {"blank, inner", blank, true, false},
        {"blank, white given", blank, false, true},
        {"blank, white given, inner", blank, true, true},
        {"dark", dark, false, false},
        {"dark, inner", dark, true, false},
    };
    for (const auto& c : cases) {
        Image image(c.source);
        AutoTrimProcessor trim;
        trim.inner = c.inner;
        trim.matchColorEnabled = c.given;
        trim.run(&image);
        EXPECT_EQ(trim.errorText(), "") << c.name;
        EXPECT_EQ(maxChannelDifference(image.magick(), c.source), 0.0) << c.name;
    }
}

TEST(AutoTrim, InnerCropHoldsOnlyContentOfATiltedPhoto)
{
    Magick::Image photo = gradientImage(120, 80);
    // Set before the turn, so that the corners rotate adds are as white as the sheet and count as
    // border.
    photo.backgroundColor(white);
    photo.rotate(10);
    Magick::Image scan(Magick::Geometry(220, 180), white);
    scan.composite(photo, 20, 20, Magick::OverCompositeOp);
    const auto isWhite = [](const Magick::Image& image, size_t x, size_t y) {
        const Magick::ColorRGB c = image.pixelColor(x, y);
        return c.red() > 0.97 && c.green() > 0.97 && c.blue() > 0.97;
    };
    for (const bool inner : {false, true}) {
        Image image(scan);
        AutoTrimProcessor trim;
        trim.inner = inner;
        trim.run(&image);
        const Magick::Image& result = image.magick();
        // Without this check an uncropped scan, whose corners are white as well, would pass the
        // outer case.
        ASSERT_LT(result.columns(), scan.columns());
        const size_t w = result.columns() - 1;
        const size_t h = result.rows() - 1;
        // Outer keeps the white corners around the tilted photo; inner none.
        for (const auto& corner : {std::make_pair(size_t(0), size_t(0)), std::make_pair(w, size_t(0)),
                                   std::make_pair(size_t(0), h), std::make_pair(w, h)}) {
            EXPECT_EQ(isWhite(result, corner.first, corner.second), !inner) << inner;
        }
    }
}

TEST(AutoTrim, PreviewScalesThePixelLimitAndAgreesWithTheRun)
{
    const Magick::Image scan = whiteScan(1200, 900);
    Image full(scan);
    AutoTrimProcessor trim;
    // Taken before the run, so the preview depends on the settings alone.
    std::unique_ptr<Processor> clone(trim.clone());
    trim.run(&full);
    const CropPlace fullCrop = placeOf(scan, full.magick());

    const double scale = 0.25;
    Magick::Image reduced = scan;
    // The exclamation mark forces this exact size, a quarter of 1200 x 900.
    reduced.resize(Magick::Geometry("300x225!"));
    Image preview(reduced);
    clone->runPreview(&preview, scale);
    const CropPlace previewCrop = placeOf(reduced, preview.magick());
    // The same place, to within the reduction of a pixel or two.
    expectPlaceNear(fullCrop, previewCrop.left / scale, previewCrop.top / scale, previewCrop.width / scale,
                    previewCrop.height / scale, 2 / scale);

    // 20 pixels of the full image are 5 of a preview at a quarter.
    AutoTrimProcessor limited;
    limited.max = 20;
    Image limitedPreview(reduced);
    limited.runPreview(&limitedPreview, scale);
    // 300 - 2 * 5 = 290 columns and 225 - 2 * 5 = 215 rows. The reduced borders are at least 30
    // pixels wide, so the limit decides on each side.
    EXPECT_EQ(limitedPreview.magick().columns(), 290u);
    EXPECT_EQ(limitedPreview.magick().rows(), 215u);
}

TEST(AutoTrim, ProfileEntriesAboveTwiceTheMeanAreCleared)
{
    // The mean is 32.5, so entries above 65 are set to 0: the 100 goes, the tens stay.
    std::vector<int> profile = {10, 10, 10, 100};
    removeProfileOutliers(profile);
    EXPECT_EQ(profile, (std::vector<int>{10, 10, 10, 0}));
    // An empty profile has no mean and must come back empty.
    std::vector<int> empty;
    removeProfileOutliers(empty);
    EXPECT_TRUE(empty.empty());
}

TEST(AutoTrim, InnerRectangleSearchFindsWhatTheLiteralSearchFinds)
{
    // A fixed seed gives the same trials on each run, so a trial number in a failure can be
    // reproduced.
    std::mt19937 random(11);
    for (int trial = 0; trial < 3000; ++trial) {
        const int w = 1 + static_cast<int>(random() % 24);
        const int h = 1 + static_cast<int>(random() % 24);
        // Mostly shallow backgrounds, now and then a deep one.
        const auto depth = [&](int size) {
            // For a size of 24 the depth is 0 to 5, or 0 to 23 in about one case of five. The
            // limit is at least 1, so the remainder is never taken by 0. One side alone never
            // covers the whole size, but two opposite sides together can, which gives columns
            // without content.
            const int limit = random() % 5 == 0 ? size : std::max(1, size / 4);
            return static_cast<int>(random() % static_cast<unsigned>(limit));
        };
        std::vector<int> t(w), b(w), l(h), r(h);
        for (int x = 0; x < w; ++x) {
            t[x] = depth(h);
            b[x] = depth(h);
        }
        for (int y = 0; y < h; ++y) {
            l[y] = depth(w);
            r[y] = depth(w);
        }
        InnerRectangle expected{};
        InnerRectangle found{};
        Progress progress;
        const bool any = largestInnerRectangle(t, b, l, r, &progress, found);
        // Sizes of 1 always give false here, as their measure is 0. The edges are compared only
        // when a rectangle was found.
        ASSERT_EQ(any, referenceInnerRectangle(t, b, l, r, expected)) << "trial " << trial;
        if (any) {
            ASSERT_EQ(found.left, expected.left) << "trial " << trial;
            ASSERT_EQ(found.top, expected.top) << "trial " << trial;
            ASSERT_EQ(found.right, expected.right) << "trial " << trial;
            ASSERT_EQ(found.bottom, expected.bottom) << "trial " << trial;
        }
    }
}
