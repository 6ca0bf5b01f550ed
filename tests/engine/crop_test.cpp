// SPDX-License-Identifier: GPL-3.0-or-later
// Crop, trim and aspect crop: which piece of the image each keeps.
#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "processors/aspect_crop.h"
#include "processors/crop.h"
#include "processors/output.h"
#include "support/fixtures.h"
#include "support/image_checks.h"
#include "support/operation_test_support.h"

namespace {

// One row of the table: the image put in, how to make the operation, and the piece expected out.
// The name also becomes part of the test's name, so it must be unique and hold only letters,
// digits and underscores.
struct PieceCase
{
    const char* name;
    // The size of the image the operation is handed. In a preview this is the already reduced
    // image, so only the operation's pixel fields are still to be scaled.
    size_t width;
    size_t height;
    // Below 1: a preview at that scale.
    double scale;
    // Makes a new operation at each call, and the caller owns it; the table itself holds no live
    // processors.
    std::function<Processor*()> processor;
    // The piece kept: its size and where its top-left pixel came from.
    size_t keptWidth;
    size_t keptHeight;
    double x;
    double y;
};

// GoogleTest finds this overload by the type's namespace and prints the name in place of the
// struct's raw bytes.
void PrintTo(const PieceCase& c, std::ostream* out)
{
    *out << c.name;
}

// Margins add a share of the image to a number of pixels: 0.1 of 1000 plus 20 cuts 120 columns and
// leaves 880. In a preview the pixels shrink first, so 40 at a quarter plus 0.1 of 250 is 35,
// leaving 215. A crop rectangle scales as a whole: its top of 50 at a quarter is 12.5, rounded to
// 13. An aspect crop keeps the largest piece of the ratio: 16 by 9 in 400 by 300 is 225 rows,
// starting at 150 - 112 = 38 when centred. However far the fields reach, at least one pixel is
// left each way.
const PieceCase pieceCases[] = {
    {"crop_rectangle", 400, 300, 1.0,
     make<CropProcessor>([](auto& p) { p.left = 10; p.top = 5; p.width = 80; p.height = 60; }), 80, 60, 10, 5},
    {"crop_wider_than_the_rest_runs_to_the_edge", 400, 300, 1.0,
     make<CropProcessor>([](auto& p) { p.left = 10; p.top = 5; p.width = 500; p.height = 60; }), 390, 60, 10, 5},
    {"crop_corner_past_the_edge_keeps_the_last_column", 400, 300, 1.0,
     make<CropProcessor>([](auto& p) { p.left = 500; }), 1, 300, 399, 0},
    {"crop_of_zeros_keeps_the_whole_image", 400, 300, 1.0, make<CropProcessor>(), 400, 300, 0, 0},
    {"crop_in_a_preview_scales_and_rounds_half_away_from_zero", 1000, 750, 0.25,
     make<CropProcessor>([](auto& p) { p.left = 100; p.top = 50; p.width = 800; p.height = 600; }), 200, 150, 25,
     13},
    {"trim_fraction_and_pixels_add_up", 1000, 10, 1.0,
     make<CropProcessor>([](auto& p) { p.leftRel = 0.1; p.left = 20; }), 880, 10, 120, 0},
    {"trim_negative_fraction_adds_nothing", 1000, 10, 1.0,
     make<CropProcessor>([](auto& p) { p.leftRel = -0.2; p.left = 20; }), 980, 10, 20, 0},
    {"trim_top_and_bottom_quarters_keep_the_middle", 100, 800, 1.0,
     make<CropProcessor>([](auto& p) { p.topRel = 0.25; p.bottomRel = 0.25; }), 100, 400, 0, 200},
    {"trim_margins_past_each_other_keep_one_column", 1000, 10, 1.0,
     make<CropProcessor>([](auto& p) { p.left = 700; p.right = 700; }), 1, 10, 700, 0},
    // 40 pixels at a quarter are 10; the fraction is of the reduced image.
    {"trim_in_a_preview_scales_only_the_pixels", 250, 10, 0.25,
     make<CropProcessor>([](auto& p) { p.left = 40; p.leftRel = 0.1; }), 215, 10, 35, 0},
    {"trim_right_and_bottom", 100, 80, 1.0,
     make<CropProcessor>([](auto& p) { p.right = 10; p.rightRel = 0.05; p.bottom = 3; p.bottomRel = 0.125; }), 85,
     67, 0, 0},
    {"aspect_three_by_two_on_a_portrait", 300, 400, 1.0,
     make<AspectCropProcessor>([](auto& p) { p.width = 3; p.height = 2; }), 300, 200, 0, 100},
    // The ratio turns to 2 by 3, narrower than the image's 0.75. Centred,
    // the library halves both sizes first: 300 / 2 - 267 / 2 is 17.
    {"aspect_three_by_two_matched_to_a_portrait", 300, 400, 1.0,
     make<AspectCropProcessor>([](auto& p) { p.width = 3; p.height = 2; p.orientAware = true; }), 267, 400, 17, 0},
    {"aspect_square_at_the_left_top", 400, 300, 1.0,
     make<AspectCropProcessor>([](auto& p) { p.width = 1; p.height = 1; p.anchorX = Left; p.anchorY = Top; }), 300,
     300, 0, 0},
    {"aspect_square_at_the_right", 400, 300, 1.0,
     make<AspectCropProcessor>([](auto& p) { p.width = 1; p.height = 1; p.anchorX = Right; }), 300, 300, 100, 0},
    {"aspect_wide_at_the_bottom", 400, 400, 1.0,
     make<AspectCropProcessor>([](auto& p) { p.width = 16; p.height = 9; p.anchorY = Bottom; }), 400, 225, 0, 175},
    {"aspect_square_matched_to_a_square_changes_nothing", 200, 200, 1.0,
     make<AspectCropProcessor>([](auto& p) { p.width = 1; p.height = 1; p.orientAware = true; }), 200, 200, 0, 0},
    {"aspect_landscape_ratio_matched_to_a_landscape_stays", 400, 300, 1.0,
     make<AspectCropProcessor>([](auto& p) { p.width = 16; p.height = 9; p.orientAware = true; }), 400, 225, 0, 38},
    {"aspect_unknown_anchor_is_the_centre", 400, 300, 1.0,
     make<AspectCropProcessor>([](auto& p) { p.width = 1; p.height = 1; p.anchorX = 7; p.anchorY = Top; }), 300, 300,
     50, 0},
    {"aspect_sliver_keeps_one_pixel", 100, 100, 1.0,
     make<AspectCropProcessor>([](auto& p) { p.width = 1; p.height = 20000; }), 1, 100, 50, 0},
    // A ratio needs no scaling: the preview keeps the same share.
    {"aspect_in_a_preview", 400, 300, 0.25,
     make<AspectCropProcessor>([](auto& p) { p.width = 1; p.height = 1; p.anchorX = Right; }), 300, 300, 100, 0},
};

class PieceCases : public testing::TestWithParam<PieceCase>
{
};

} // namespace

TEST_P(PieceCases, KeepsThePieceTheFieldsDescribe)
{
    const PieceCase& c = GetParam();
    // Takes over the pointer that the factory returns, so the operation is freed even when a check
    // ends the test early.
    std::unique_ptr<Processor> processor(c.processor());
    Image image(coordinateImage(c.width, c.height));
    // The exact comparison holds because the scale is a literal copied from the table, not a
    // computed number.
    if (c.scale == 1.0) {
        processor->run(&image);
    } else {
        processor->runPreview(&image, c.scale);
    }
    EXPECT_EQ(processor->errorText(), "");
    const Magick::Image& result = image.magick();
    EXPECT_EQ(result.columns(), c.keptWidth);
    EXPECT_EQ(result.rows(), c.keptHeight);
    // Cropping moves pixels without resampling them, so the size and the origin of the top-left
    // pixel together fix which piece was kept.
    const Origin origin = originOf(result, 0, 0);
    EXPECT_DOUBLE_EQ(origin.x, c.x);
    EXPECT_DOUBLE_EQ(origin.y, c.y);
    // No page offset is left for a later operation or the written file.
    EXPECT_EQ(result.page().xOff(), 0);
    EXPECT_EQ(result.page().yOff(), 0);
}

// The table must be defined above this line: both are set up during static initialisation, which
// follows the order within one source file.
INSTANTIATE_TEST_SUITE_P(CropTrimAndAspectCrop, PieceCases, testing::ValuesIn(pieceCases),
                         [](const testing::TestParamInfo<PieceCase>& info) { return std::string(info.param.name); });

TEST(CropTrimAndAspectCrop, ReportTheirStatus)
{
    const struct
    {
        std::function<Processor*()> processor;
        const char* status;
    } cases[] = {
        {make<CropProcessor>([](auto& p) { p.left = 1; }), "Cropping image"},
        {make<AspectCropProcessor>([](auto& p) { p.width = 1; p.height = 1; }), "Cropping image by aspect ratio"},
    };
    for (const auto& c : cases) {
        std::unique_ptr<Processor> processor(c.processor());
        Image image(gradientImage(8, 6));
        TextLog log;
        // The log is passed as a bare pointer and handed back to the static function at each
        // message, so it has to outlive the run.
        processor->setCallback(&TextLog::record, &log);
        processor->run(&image);
        // The whole list is compared, so a repeated or additional message fails as well as a wrong
        // one.
        EXPECT_EQ(log.texts(), std::vector<std::string>{c.status});
    }
}

// Zero is refused in either term, and so is a negative one. The refusal arrives as the text of the
// failed condition in errorText, not as an exception out of run, and the image keeps its 8
// columns.
TEST(CropTrimAndAspectCrop, ARatioTermNotAboveZeroIsTheErrorAndTheImageStays)
{
    const double terms[][2] = {{0, 1}, {1, 0}, {-3, 2}};
    for (const auto& term : terms) {
        AspectCropProcessor crop;
        crop.width = term[0];
        crop.height = term[1];
        Image image(gradientImage(8, 6));
        crop.run(&image);
        EXPECT_EQ(crop.errorText(), "width > 0 && height > 0");
        EXPECT_EQ(image.magick().columns(), 8u);
    }
}

// A file may place its image on a larger canvas (a PNG's oFFs, a GIF
// frame): the fields still count from the image's own top-left pixel, and
// the written piece is placed nowhere.
TEST(CropTrimAndAspectCrop, AFilePlacedOnALargerCanvasIsCutInItsOwnPixels)
{
    TempDir dir;
    Magick::Image placed = coordinateImage(200, 150);
    // The canvas is 300 by 200, with the image's top-left pixel at (50, 30) on it.
    placed.page(Magick::Geometry(300, 200, 50, 30));
    // Sixteen bits per channel let the levels that encode each pixel's position survive the file.
    placed.depth(16);
    placed.write(dir.file("placed.png"));
    const struct
    {
        long left;
        // One corner lies beyond the canvas offset of (50, 30) and the other short of it. Counted
        // on the canvas, (60, 40) would land on the image's pixel (10, 10), and the 50 by 40 box
        // at (10, 5) would catch only 10 columns and 15 rows of the image.
        long top;
    } cases[] = {{60, 40}, {10, 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "at " << c.left << "," << c.top);
        // Read again for each case, since the crop below changes the image it is given.
        Image image(dir.file("placed.png"));
        CropProcessor crop;
        crop.left = c.left;
        crop.top = c.top;
        crop.width = 50;
        crop.height = 40;
        crop.run(&image);
        EXPECT_EQ(crop.errorText(), "");
        const Origin origin = originOf(image.magick(), 0, 0);
        EXPECT_DOUBLE_EQ(origin.x, c.left);
        EXPECT_DOUBLE_EQ(origin.y, c.top);
        OutputProcessor output;
        output.type = 3;
        output.folder = dir.path();
        output.filename = "piece.png";
        output.run(&image);
        // Stops here on a failed write, as the next line would throw when it reads a file that is
        // not there.
        ASSERT_EQ(output.errorText(), "");
        const Magick::Image written(dir.file("piece.png"));
        EXPECT_EQ(written.columns(), 50u);
        EXPECT_EQ(written.rows(), 40u);
        // Checked on the file read back, because an offset could still enter through the PNG's own
        // placement chunk.
        EXPECT_EQ(written.page().xOff(), 0);
        EXPECT_EQ(written.page().yOff(), 0);
    }
}
