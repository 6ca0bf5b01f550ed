// SPDX-License-Identifier: GPL-3.0-or-later
#include <memory>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "main/image.h"
#include "processors/image_overlay.h"
#include "support/fixtures.h"
#include "support/ink_box.h"

namespace {

Magick::Image plainImage(size_t width, size_t height, const char* colour = "white")
{
    return Magick::Image(Magick::Geometry(width, height), Magick::Color(colour));
}

// A solid logo of the colour; with a margin, a transparent frame of that
// width around it keeps its alpha channel in the file.
std::string writeLogo(const std::string& path, size_t width, size_t height, const char* colour, size_t margin = 0)
{
    Magick::Image logo = plainImage(width, height, colour);
    if (margin > 0) {
        logo.matte(true);
        logo.extent(Magick::Geometry(width + 2 * margin, height + 2 * margin, -static_cast<ssize_t>(margin),
                                     -static_cast<ssize_t>(margin)),
                    Magick::Color("transparent"));
    }
    logo.write(path);
    return path;
}

ImageProcessor overlayOf(const std::string& path)
{
    ImageProcessor overlay;
    overlay.filename = path;
    return overlay;
}

Magick::Image overlaid(Processor& overlay, const Magick::Image& base, double previewScale = 1.0)
{
    Image image(base);
    if (previewScale == 1.0) {
        overlay.run(&image);
    } else {
        overlay.runPreview(&image, previewScale);
    }
    EXPECT_EQ(overlay.errorText(), "");
    return image.magick();
}

bool reddish(const UnitRgba& p)
{
    return p.red > 0.9f && p.green < 0.9f;
}

bool bluish(const UnitRgba& p)
{
    return p.blue > 0.5f && p.red < 0.5f;
}

struct PlacementCase
{
    const char* name;
    double scale;
    int refX;
    int refY;
    int posX;
    int posY;
    double posRelX;
    double posRelY;
    InkBox expected;
};

// A 200 x 100 logo on a 1000 x 800 image.
const PlacementCase placementCases[] = {
    {"right_bottom_half_size", 0.5, 3, 1, 10, 10, 0, 0, {890, 740, 989, 789}},
    {"centred", 0.5, 4, 4, 0, 0, 0, 0, {450, 375, 549, 424}},
    {"centre_moved", 1.0, 4, 4, 20, -10, 0, 0.1, {420, 420, 619, 519}},
    {"left_top_pixels_and_percent", 1.0, 2, 0, 10, 5, 0.05, 0.1, {60, 85, 259, 184}},
    {"negative_percent_goes_outward", 1.0, 3, 0, 50, 0, -0.02, 0, {770, 0, 969, 99}},
    {"partly_outside_is_cut", 2.0, 3, 1, -100, 0, 0, 0, {700, 600, 999, 799}},
};

class OverlayPlacement : public testing::TestWithParam<PlacementCase>
{
};

} // namespace

TEST_P(OverlayPlacement, LogoLandsAtItsAnchorAndOffsets)
{
    const PlacementCase& c = GetParam();
    TempDir dir;
    ImageProcessor overlay = overlayOf(writeLogo(dir.file("logo.png"), 200, 100, "red"));
    overlay.scale = c.scale;
    overlay.refX = c.refX;
    overlay.refY = c.refY;
    overlay.posX = c.posX;
    overlay.posY = c.posY;
    overlay.posRelX = c.posRelX;
    overlay.posRelY = c.posRelY;
    EXPECT_EQ(inkBox(overlaid(overlay, plainImage(1000, 800)), reddish), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Anchors, OverlayPlacement, testing::ValuesIn(placementCases),
                         [](const testing::TestParamInfo<PlacementCase>& info) { return info.param.name; });

// Turned a quarter and halved, half opaque: a 50 x 100 box at the corner,
// half way between the logo's colour and the image's.
TEST(ImageOverlay, ScaleRotationAndOpacityTogether)
{
    TempDir dir;
    ImageProcessor overlay = overlayOf(writeLogo(dir.file("logo.png"), 200, 100, "blue"));
    overlay.scale = 0.5;
    overlay.rotateDegrees = 90;
    overlay.opacity = 0.5;
    overlay.refX = 3;
    overlay.refY = 1;
    overlay.posX = 10;
    overlay.posY = 10;
    const Magick::Image result = overlaid(overlay, plainImage(1000, 800));
    EXPECT_EQ(inkBox(result, [](const UnitRgba& p) { return p.red < 0.9f; }), (InkBox{940, 690, 989, 789}));
    const UnitRgba middle = unitPixelAt(result, 965, 740);
    EXPECT_NEAR(middle.red, 0.5, 0.01);
    EXPECT_NEAR(middle.blue, 1.0, 0.01);
}

// The opacity multiplies the logo's own alpha: a half-transparent logo at
// half opacity covers a quarter.
TEST(ImageOverlay, OpacityMultipliesTheLogosOwnAlpha)
{
    TempDir dir;
    Magick::Image logo = plainImage(40, 20, "blue");
    logo.matte(true);
    logo.quantumOperator(Magick::AlphaChannel, Magick::MultiplyEvaluateOperator, 0.5);
    logo.write(dir.file("half.png"));
    ImageProcessor overlay = overlayOf(dir.file("half.png"));
    overlay.opacity = 0.5;
    const UnitRgba pixel = unitPixelAt(overlaid(overlay, plainImage(100, 100)), 10, 10);
    EXPECT_NEAR(pixel.red, 0.75, 0.01);
    EXPECT_NEAR(pixel.blue, 1.0, 0.01);
}

// A PNG's own background colour (its bKGD chunk) must not fill the corners
// that turning the logo uncovers: they stay transparent over the image.
TEST(ImageOverlay, RotatedPngKeepsTransparentCornersDespiteItsBackgroundColour)
{
    TempDir dir;
    Magick::Image logo = plainImage(60, 40, "blue");
    logo.matte(true);
    logo.extent(Magick::Geometry(64, 44, -2, -2), Magick::Color("transparent"));
    logo.backgroundColor(Magick::Color("red"));
    logo.write(dir.file("logo.png"));
    ASSERT_EQ(runCommand("identify -verbose '" + dir.file("logo.png") + "' | grep -q 'bKGD: chunk was found'"), 0);

    for (double previewScale : {1.0, 0.5}) {
        ImageProcessor overlay = overlayOf(dir.file("logo.png"));
        overlay.rotateDegrees = 30;
        const Magick::Image result = overlaid(overlay, plainImage(200, 200, "lime"), previewScale);
        const InkBox turned = inkBox(result, bluish);
        ASSERT_GT(turned.width(), 20) << previewScale;
        EXPECT_TRUE(inkBox(result, [](const UnitRgba& p) { return p.red > 0.2f; }).empty()) << previewScale;
        const UnitRgba corner = unitPixelAt(result, turned.left, turned.top);
        EXPECT_NEAR(corner.green, 1.0, 0.01) << previewScale;
        EXPECT_NEAR(corner.blue, 0.0, 0.01) << previewScale;
    }
}

// Only an absolute path of an existing regular file is read: a "coder:"
// prefix or a relative path from a job list made elsewhere is refused with
// a message, and nothing else blocks or reaches the reader.
TEST(ImageOverlay, PathsThatAreNoAbsoluteRegularFileAreRefusedClearly)
{
    TempDir dir;
    const std::string logo = writeLogo(dir.file("logo.png"), 20, 10, "red");
    ASSERT_EQ(mkfifo(dir.file("fifo.png").c_str(), 0600), 0);
    writeTextFile(dir.file("junk.png"), "not an image");
    const struct
    {
        std::string path;
        const char* message;
    } cases[] = {
        {"text:/etc/hostname", "Overlay image path is not absolute: text:/etc/hostname"},
        {"logo.png", "Overlay image path is not absolute: logo.png"},
        {"~/logo.png", "Overlay image path is not absolute: ~/logo.png"},
        {dir.file("missing.png"), "Unable to read overlay image"},
        {dir.file("fifo.png"), "Unable to read overlay image"},
        {dir.path(), "Unable to read overlay image"},
        {dir.file("junk.png"), "Unable to read overlay image"},
    };
    const Magick::Image base = gradientImage(40, 30);
    for (const auto& c : cases) {
        ImageProcessor overlay = overlayOf(c.path);
        Image image(base);
        overlay.run(&image);
        EXPECT_EQ(overlay.errorText().rfind(c.message, 0), 0u) << c.path << ": " << overlay.errorText();
        EXPECT_EQ(maxChannelDifference(image.magick(), base), 0.0) << c.path;
    }
    // The absolute path of the same file draws.
    ImageProcessor overlay = overlayOf(logo);
    EXPECT_FALSE(inkBox(overlaid(overlay, base), reddish).empty());
}

TEST(ImageOverlay, NoFileOrNoSizeLeavesTheImage)
{
    TempDir dir;
    const Magick::Image base = gradientImage(40, 30);
    ImageProcessor none;
    EXPECT_EQ(maxChannelDifference(overlaid(none, base), base), 0.0);
    ImageProcessor flat = overlayOf(writeLogo(dir.file("logo.png"), 20, 10, "red"));
    flat.scale = 0.0;
    EXPECT_EQ(maxChannelDifference(overlaid(flat, base), base), 0.0);
}

// A preview at a quarter of the size shows the overlay at a quarter of its
// run size, at a quarter of its run position.
TEST(ImageOverlay, PreviewShowsTheRunsOverlayAtItsScale)
{
    TempDir dir;
    ImageProcessor overlay = overlayOf(writeLogo(dir.file("logo.png"), 200, 100, "red"));
    overlay.refX = 3;
    overlay.posX = 20;
    overlay.posY = 40;
    overlay.scale = 0.8;
    EXPECT_EQ(inkBox(overlaid(overlay, plainImage(800, 400)), reddish), (InkBox{620, 40, 779, 119}));
    EXPECT_EQ(inkBox(overlaid(overlay, plainImage(200, 100), 0.25), reddish), (InkBox{155, 10, 194, 29}));
}

// Previews of clones share the prepared overlay of the processor they were
// cloned from: a second preview with the same settings does not read the
// file again (a file changed meanwhile still shows as it was), a change of
// the rotation does. A run reads the file itself.
TEST(ImageOverlay, PreviewsShareThePreparedOverlayUntilASettingChanges)
{
    TempDir dir;
    const std::string path = writeLogo(dir.file("logo.png"), 40, 20, "red");
    ImageProcessor master = overlayOf(path);
    const auto previewOfClone = [&master](double rotation) {
        master.rotateDegrees = rotation;
        std::unique_ptr<Processor> copy(master.clone());
        std::unique_ptr<Processor> cloneOfClone(copy->clone());
        return overlaid(*cloneOfClone, plainImage(100, 100), 0.5);
    };
    EXPECT_FALSE(inkBox(previewOfClone(0), reddish).empty());
    writeLogo(path, 40, 20, "blue");
    EXPECT_FALSE(inkBox(previewOfClone(0), reddish).empty());
    EXPECT_TRUE(inkBox(previewOfClone(0), bluish).empty());
    EXPECT_FALSE(inkBox(previewOfClone(90), bluish).empty());

    // A preview at full scale fills the cache with the settings of a run;
    // the run still reads the file as it is now.
    std::unique_ptr<Processor> preview(master.clone());
    Image previewed(plainImage(100, 100));
    preview->runPreview(&previewed, 1.0);
    EXPECT_FALSE(inkBox(previewed.magick(), bluish).empty());
    writeLogo(path, 40, 20, "lime");
    std::unique_ptr<Processor> run(master.clone());
    const Magick::Image result = overlaid(*run, plainImage(100, 100));
    EXPECT_TRUE(inkBox(result, bluish).empty());
    EXPECT_FALSE(inkBox(result, [](const UnitRgba& p) { return p.green > 0.9f && p.red < 0.1f; }).empty());
}

// Three previews render clones at once while the processor they were cloned
// from is deleted, as a job panel may be deleted during a render: each
// gets the overlay, and nothing they use is freed under them.
TEST(ImageOverlay, ClonesRenderAtOnceWhileTheirMasterIsDeleted)
{
    TempDir dir;
    std::unique_ptr<ImageProcessor> master(new ImageProcessor);
    master->filename = writeLogo(dir.file("logo.png"), 300, 200, "red", 4);
    master->rotateDegrees = 20;
    master->opacity = 0.7;
    std::vector<std::unique_ptr<Processor>> clones;
    for (int i = 0; i < 3; ++i) {
        std::unique_ptr<Processor> first(master->clone());
        clones.emplace_back(first->clone());
    }
    const Magick::Image base = plainImage(400, 300);
    const Magick::Image expected = overlaid(*clones[0], base, 0.5);
    // A new overlay to prepare, so the threads meet at the load.
    master->rotateDegrees = 25;
    for (int i = 0; i < 3; ++i) {
        clones[i].reset(master->clone());
    }
    std::vector<Magick::Image> results(3);
    std::vector<std::thread> renders;
    for (int i = 0; i < 3; ++i) {
        renders.emplace_back([&, i] {
            Image image(base);
            clones[i]->runPreview(&image, 0.5);
            results[i] = image.magick();
        });
    }
    master.reset();
    for (std::thread& render : renders) {
        render.join();
    }
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(clones[i]->errorText(), "") << i;
        EXPECT_EQ(maxChannelDifference(results[i], results[0]), 0.0) << i;
    }
    EXPECT_GT(maxChannelDifference(results[0], expected), 10.0);
}
