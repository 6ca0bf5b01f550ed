// SPDX-License-Identifier: GPL-3.0-or-later
#include <functional>

#include <gtest/gtest.h>

#include "processors/canvas.h"
#include "support/fixtures.h"
#include "support/image_checks.h"

namespace {

// Where a pixel of the result is expected to come from: the input's pixel
// at (x, y), or the fill colour when x is negative.
struct Probe
{
    // Position in the result image. It must lie inside resultWidth by resultHeight, as the test
    // reads this pixel directly.
    size_t atX;
    size_t atY;
    // Held as doubles because they are compared with the coordinates that originOf returns. When x
    // equals fill, y is not read.
    double x;
    double y;
};

struct CanvasCase
{
    const char* name;
    size_t width;
    size_t height;
    // Exactly 1.0 selects run(); any other value goes to runPreview() as its factor. The width and
    // height above are those of the image handed in, and are not multiplied by it.
    double scale;
    std::function<void(CanvasProcessor&)> configure;
    size_t resultWidth;
    size_t resultHeight;
    std::vector<Probe> probes;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of CanvasCase. It makes a failure show the case name instead of a dump of the object's bytes.
void PrintTo(const CanvasCase& c, std::ostream* out)
{
    *out << c.name;
}

const double fill = -1;

// Probes sit on both sides of an edge to pin the offset to one pixel. In the first case 10 + 100 +
// 10 gives 120 columns, with the image in columns 10 to 109, so 9 and 110 are fill. In the preview
// case the left margin is 20 * 0.5 + 0.1 * 100 = 20, giving 120 columns; the target is 300 * 0.5 =
// 150, and centring adds 15 more on the left, so the image starts at column 35.
const CanvasCase canvasCases[] = {
    {"margins_add_bands_of_the_fill", 100, 100, 1.0, [](CanvasProcessor& p) { p.left = 10; p.right = 10; }, 120, 100,
     {{9, 50, fill, 0}, {10, 50, 0, 50}, {109, 0, 99, 0}, {110, 0, fill, 0}}},
    {"a_negative_margin_cuts", 100, 100, 1.0, [](CanvasProcessor& p) { p.left = -10; }, 90, 100, {{0, 0, 10, 0}}},
    {"a_width_alone_keeps_the_height_and_centres", 100, 50, 1.0, [](CanvasProcessor& p) { p.width = 200; }, 200, 50,
     {{49, 0, fill, 0}, {50, 0, 0, 0}, {149, 49, 99, 49}, {150, 0, fill, 0}}},
    // The margin step gives 100 x 60 with the image 10 rows down; the size
    // step sets the height from before the margins, centred.
    {"the_size_step_takes_the_size_from_before_the_margins", 100, 50, 1.0,
     [](CanvasProcessor& p) { p.top = 10; p.width = 200; }, 200, 50, {{50, 4, fill, 0}, {50, 5, 0, 0}}},
    {"a_target_equal_to_the_old_size_keeps_the_margins", 100, 50, 1.0,
     [](CanvasProcessor& p) { p.top = 10; p.width = 100; p.height = 50; }, 100, 60, {{0, 10, 0, 0}}},
    {"anchored_at_the_right_bottom", 100, 50, 1.0,
     [](CanvasProcessor& p) { p.width = 150; p.height = 80; p.anchorX = Right; p.anchorY = Bottom; }, 150, 80,
     {{50, 30, 0, 0}, {49, 30, fill, 0}}},
    {"a_smaller_size_cuts_at_the_anchors", 100, 50, 1.0,
     [](CanvasProcessor& p) { p.width = 40; p.height = 20; p.anchorX = Left; p.anchorY = Top; }, 40, 20,
     {{0, 0, 0, 0}}},
    {"fractions_are_of_the_image", 80, 40, 1.0,
     [](CanvasProcessor& p) { p.leftRel = 0.125; p.bottomRel = 0.5; p.rightRel = -1; }, 90, 60,
     {{10, 0, 0, 0}, {9, 0, fill, 0}, {10, 40, fill, 0}}},
    // Pixels scale with the preview, fractions do not.
    {"a_preview_scales_the_pixels", 100, 50, 0.5, [](CanvasProcessor& p) { p.left = 20; p.leftRel = 0.1; p.width = 300; },
     150, 50, {{35, 0, 0, 0}, {34, 0, fill, 0}}},
};

class CanvasCases : public testing::TestWithParam<CanvasCase>
{
};

} // namespace

TEST_P(CanvasCases, PlacesTheImageAndFillsTheRest)
{
    const CanvasCase& c = GetParam();
    CanvasProcessor canvas;
    // Three different values, so that swapped channels would fail the fill probes.
    canvas.colorRed = 10;
    canvas.colorGreen = 20;
    canvas.colorBlue = 30;
    c.configure(canvas);
    Image image(coordinateImage(c.width, c.height));
    if (c.scale == 1.0) {
        canvas.run(&image);
    } else {
        canvas.runPreview(&image, c.scale);
    }
    EXPECT_EQ(canvas.errorText(), "");
    const Magick::Image& result = image.magick();
    // The size checks are fatal because the probes below would otherwise read positions outside a
    // result of the wrong size.
    ASSERT_EQ(result.columns(), c.resultWidth);
    ASSERT_EQ(result.rows(), c.resultHeight);
    for (const Probe& probe : c.probes) {
        const Magick::Color colour = result.pixelColor(probe.atX, probe.atY);
        SCOPED_TRACE(testing::Message() << "at " << probe.atX << ", " << probe.atY);
        if (probe.x == fill) {
            // Each channel is its 8-bit value scaled to the quanta.
            EXPECT_NEAR(colour.redQuantum(), 10 * 257.0, 0.01);
            // The factor 257 takes 255 to 65535, the top of a 16-bit quantum range, so 20 becomes
            // 5140.
            EXPECT_NEAR(colour.greenQuantum(), 20 * 257.0, 0.01);
            EXPECT_NEAR(colour.blueQuantum(), 30 * 257.0, 0.01);
        } else {
            const Origin origin = originOf(result, probe.atX, probe.atY);
            EXPECT_DOUBLE_EQ(origin.x, probe.x);
            EXPECT_DOUBLE_EQ(origin.y, probe.y);
        }
    }
    // Later operations see neither the fill nor an offset page.
    EXPECT_EQ(result.virtualPixelMethod(), Magick::UndefinedVirtualPixelMethod);
    EXPECT_EQ(std::string(result.backgroundColor()), std::string(Magick::Color("white")));
    EXPECT_EQ(result.page().xOff(), 0);
}

// The case names become part of the test names, so they must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Canvas, CanvasCases, testing::ValuesIn(canvasCases),
                         [](const testing::TestParamInfo<CanvasCase>& info) { return std::string(info.param.name); });

TEST(Canvas, AColourChannelOutsideABytesRangeIsTheError)
{
    CanvasProcessor canvas;
    // A margin that would widen the image from 8 to 12 columns, so the final width check shows
    // that the error left the size alone.
    canvas.left = 4;
    // The first value above the range; red and blue keep their defaults, yet the expected text is
    // the whole condition over the three channels.
    canvas.colorGreen = 256;
    Image image(gradientImage(8, 6));
    canvas.run(&image);
    EXPECT_EQ(canvas.errorText(), "colorRed >= 0 && colorRed <= 255 && colorGreen >= 0 && colorGreen <= 255 && "
                                  "colorBlue >= 0 && colorBlue <= 255");
    EXPECT_EQ(image.magick().columns(), 8u);
}
