// SPDX-License-Identifier: GPL-3.0-or-later
#include <functional>

#include <gtest/gtest.h>

#include "processors/resize.h"
#include "support/fixtures.h"

namespace {

// One row of the table: the input size, the settings applied to a fresh processor, and the size
// and status expected afterwards.
struct ResizeCase
{
    // Becomes part of the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* name;
    size_t width;
    size_t height;
    // Exactly 1.0 selects a full run; any other value runs a preview at that scale, with width and
    // height being those of the already reduced image.
    double scale;
    std::function<void(ResizeProcessor&)> configure;
    size_t resultWidth;
    size_t resultHeight;
    // Empty: no stage, the image untouched.
    const char* status;
};

// GoogleTest finds this by argument type and prints the name for a failing case; without it the
// report would show the raw bytes of the struct.
void PrintTo(const ResizeCase& c, std::ostream* out)
{
    *out << c.name;
}

const char* const dimensions = "Resize image to given dimensions";
const char* const byFactor = "Resize image by factor";
const char* const byDpi = "Resize image to given DPI";

// With one side given, the other follows the ratio: 80 of 400 is 0.2, so 300 becomes 60. With
// both, the smaller ratio wins: 0.2 against 0.267. The quarter preview turns 801 into 200.25,
// rounded up to 201, and the height into 150.75, giving 151. Factors are cut to whole percents but
// keep at least one pixel. 300 / 72 is 416.67 %, cut to 416. Rows where a condition leaves the
// image alone still expect a status; only the last row, with a source resolution but no target,
// expects none.
const ResizeCase resizeCases[] = {
    {"width_alone", 400, 300, 1.0, [](ResizeProcessor& p) { p.width = 80; }, 80, 60, dimensions},
    {"height_alone", 400, 300, 1.0, [](ResizeProcessor& p) { p.height = 60; }, 80, 60, dimensions},
    {"fits_inside_both", 400, 300, 1.0, [](ResizeProcessor& p) { p.width = 80; p.height = 80; }, 80, 60, dimensions},
    {"stretched_to_both", 400, 300, 1.0,
     [](ResizeProcessor& p) { p.width = 80; p.height = 80; p.keepAspectRatio = false; }, 80, 80, dimensions},
    {"only_shrink_leaves_a_smaller_image", 64, 48, 1.0, [](ResizeProcessor& p) { p.width = 80; p.onlyShrink = true; },
     64, 48, dimensions},
    {"only_enlarge_leaves_a_larger_image", 100, 75, 1.0,
     [](ResizeProcessor& p) { p.width = 80; p.onlyEnlarge = true; }, 100, 75, dimensions},
    {"both_conditions_are_neither_when_shrinking", 100, 75, 1.0,
     [](ResizeProcessor& p) { p.width = 80; p.onlyShrink = true; p.onlyEnlarge = true; }, 80, 60, dimensions},
    {"both_conditions_are_neither_when_enlarging", 64, 48, 1.0,
     [](ResizeProcessor& p) { p.width = 80; p.onlyShrink = true; p.onlyEnlarge = true; }, 80, 60, dimensions},
    // A preview works on the reduced image: 801 pixels at a quarter are 201.
    {"a_preview_rounds_the_scaled_width_up", 1000, 750, 0.25, [](ResizeProcessor& p) { p.width = 801; }, 201, 151,
     dimensions},
    {"dimensions_come_before_factors", 400, 300, 1.0, [](ResizeProcessor& p) { p.width = 80; p.heightFactor = 2; },
     80, 60, dimensions},
    {"the_smaller_factor_on_both_axes", 400, 300, 1.0,
     [](ResizeProcessor& p) { p.widthFactor = 0.5; p.heightFactor = 0.25; }, 100, 75, byFactor},
    {"each_factor_on_its_axis", 400, 300, 1.0,
     [](ResizeProcessor& p) { p.widthFactor = 0.5; p.heightFactor = 0.25; p.keepAspectRatio = false; }, 200, 75,
     byFactor},
    // 0.29 times 100 is 28.999... in floating point; it is 29 %.
    {"a_factor_keeps_its_whole_percent", 100, 100, 1.0,
     [](ResizeProcessor& p) { p.widthFactor = 0.29; p.heightFactor = 0.29; }, 29, 29, byFactor},
    {"a_fraction_of_a_percent_is_cut", 100, 100, 1.0,
     [](ResizeProcessor& p) { p.widthFactor = 0.333; p.heightFactor = 0.333; }, 33, 33, byFactor},
    {"factors_are_not_scaled_in_a_preview", 400, 300, 0.25, [](ResizeProcessor& p) { p.widthFactor = 0.5; }, 200,
     150, byFactor},
    {"only_shrink_leaves_an_enlarging_factor_alone", 40, 30, 1.0,
     [](ResizeProcessor& p) { p.widthFactor = 2; p.heightFactor = 2; p.onlyShrink = true; }, 40, 30, byFactor},
    {"only_enlarge_leaves_a_shrinking_factor_alone", 40, 30, 1.0,
     [](ResizeProcessor& p) { p.widthFactor = 0.5; p.onlyEnlarge = true; }, 40, 30, byFactor},
    {"a_factor_near_zero_keeps_a_pixel", 40, 30, 1.0, [](ResizeProcessor& p) { p.widthFactor = 0.001; }, 1, 1,
     byFactor},
    {"from_one_resolution_to_another", 400, 300, 1.0, [](ResizeProcessor& p) { p.sourceDpi = 300; p.targetDpi = 150; },
     200, 150, byDpi},
    // The library's 72 for a file without a resolution: 416 %.
    {"from_the_images_own_resolution", 100, 50, 1.0, [](ResizeProcessor& p) { p.targetDpi = 300; }, 416, 208, byDpi},
    {"nothing_set_leaves_the_image", 400, 300, 1.0, [](ResizeProcessor& p) { p.sourceDpi = 300; }, 400, 300, ""},
};

// Adds nothing to the base class; it only ties the parameter type to the name that the test and
// its instantiation share.
class ResizeCases : public testing::TestWithParam<ResizeCase>
{
};

} // namespace

TEST_P(ResizeCases, ResizesByTheFirstModeThatIsSet)
{
    const ResizeCase& c = GetParam();
    ResizeProcessor resize;
    c.configure(resize);
    // Kept beside the processed image so that the case without a stage can be compared pixel by
    // pixel.
    const Magick::Image original = gradientImage(c.width, c.height);
    Image image(original);
    TextLog log;
    // Must be set before the run, since the status is reported while it is going on.
    resize.setCallback(&TextLog::record, &log);
    // Comparing exactly is fine here: the value comes straight from the table and no arithmetic
    // touches it.
    if (c.scale == 1.0) {
        resize.run(&image);
    } else {
        resize.runPreview(&image, c.scale);
    }
    EXPECT_EQ(resize.errorText(), "");
    EXPECT_EQ(image.magick().columns(), c.resultWidth);
    EXPECT_EQ(image.magick().rows(), c.resultHeight);
    if (*c.status != '\0') {
        // The whole list is compared, so a status reported twice fails as well as a wrong one.
        EXPECT_EQ(log.texts(), std::vector<std::string>{c.status});
    } else {
        EXPECT_TRUE(log.texts().empty());
        // Equal dimensions alone would not reveal that the image had been resampled at its own
        // size; a difference of exactly zero does.
        EXPECT_EQ(maxChannelDifference(image.magick(), original), 0.0);
    }
}

// The generator replaces the default numeric suffix, so a case shows up as
// Resize/ResizeCases.ResizesByTheFirstModeThatIsSet/width_alone and can be picked with a filter.
INSTANTIATE_TEST_SUITE_P(Resize, ResizeCases, testing::ValuesIn(resizeCases),
                         [](const testing::TestParamInfo<ResizeCase>& info) { return std::string(info.param.name); });

// A PNG keeps its resolution per centimetre: 72 dpi reads back as 28.35.
TEST(Resize, AResolutionGivenPerCentimetreCountsInInchesAndTheNewOneIsWritten)
{
    TempDir dir;
    Magick::Image original = gradientImage(100, 50);
    original.resolutionUnits(Magick::PixelsPerInchResolution);
    original.density(Magick::Geometry(72, 72));
    original.write(dir.file("in.png"));
    Image image(dir.file("in.png"));
    // The rest means something only if the unit really changed on the way through the file;
    // otherwise this would repeat the case in inches.
    ASSERT_EQ(image.magick().resolutionUnits(), Magick::PixelsPerCentimeterResolution);

    ResizeProcessor resize;
    resize.targetDpi = 300;
    resize.run(&image);
    EXPECT_EQ(resize.errorText(), "");
    // 28.35 per centimetre times 2.54 is 72 per inch, which leads to 416 % as in the table. Taking
    // 28.35 as a value per inch would give about 1058 %.
    EXPECT_EQ(image.magick().columns(), 416u);
    EXPECT_EQ(image.density, 300);

    image.magick().write(dir.file("out.png"));
    Magick::Image written(dir.file("out.png"));
    // The resolution is read back in the unit the file kept: 300 per inch is 118.11 per
    // centimetre, and times 2.54 that is 300 again. PNG stores whole pixels per metre, hence the
    // small tolerance below.
    const double perInch = written.resolutionUnits() == Magick::PixelsPerCentimeterResolution ? 2.54 : 1.0;
    EXPECT_NEAR(written.xResolution() * perInch, 300.0, 0.1);
}

TEST(Resize, ASizeTheLibraryRefusesIsTheErrorAndTheImageStays)
{
    const Magick::Image original = gradientImage(8, 6);
    Image image(original);
    ResizeProcessor resize;
    resize.width = 200000;
    resize.keepAspectRatio = false;
    resize.run(&image);
    // run has to return normally and keep the library's message; an exception leaving it would end
    // the test before these checks. The wording is left open.
    EXPECT_NE(resize.errorText(), "");
    EXPECT_EQ(maxChannelDifference(image.magick(), original), 0.0);
}
