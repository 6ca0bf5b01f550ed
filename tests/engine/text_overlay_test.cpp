// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "main/image.h"
#include "processors/text_overlay.h"
#include "support/fixtures.h"
#include "support/ink_box.h"

namespace {

const std::string kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
// U+2588 FULL BLOCK: a solid glyph, so that colours can be read inside it.
const std::string kBlock = "\xe2\x96\x88";

Magick::Image whiteImage(size_t width, size_t height)
{
    return Magick::Image(Magick::Geometry(width, height), Magick::Color("white"));
}

TextProcessor textOf(const std::string& content, int size = 40)
{
    TextProcessor text;
    text.content = content;
    text.fontFile = kFont;
    text.fontSize = size;
    return text;
}

// The image after the text ran on it at full size, or as a preview at the
// scale given.
Magick::Image drawn(TextProcessor& text, const Magick::Image& base, double previewScale = 1.0)
{
    Image image(base);
    if (previewScale == 1.0) {
        text.run(&image);
    } else {
        text.runPreview(&image, previewScale);
    }
    EXPECT_EQ(text.errorText(), "");
    return image.magick();
}

InkBox darkBox(const Magick::Image& image)
{
    return inkBox(image, darkInk);
}

struct PlacementCase
{
    const char* name;
    int refX;
    int refY;
    // Where the glyph's ink may lie without offsets: distance of the anchored
    // edge (centre: of the middle) from the image's, at most this many pixels.
    long slackX;
    long slackY;
    // The ink's move per pixel of offset: +1 inward from a left or top edge
    // and at the centre, -1 inward from a right or bottom edge.
    int signX;
    int signY;
};

const PlacementCase placementCases[] = {
    {"left_top", 2, 0, 6, 10, 1, 1},          {"center_top", 4, 0, 2, 10, 1, 1},
    {"right_top", 3, 0, 6, 10, -1, 1},        {"left_center", 2, 4, 6, 2, 1, 1},
    {"center_center", 4, 4, 2, 2, 1, 1},      {"right_center", 3, 4, 6, 2, -1, 1},
    {"left_bottom", 2, 1, 6, 12, 1, -1},      {"center_bottom", 4, 1, 2, 12, 1, -1},
    {"right_bottom", 3, 1, 6, 12, -1, -1},
};

class TextPlacement : public testing::TestWithParam<PlacementCase>
{
};

} // namespace

TEST(TextOverlay, EmptyContentLeavesTheImageAndReportsNoStep)
{
    TextProcessor text = textOf("");
    TextLog log;
    text.setCallback(&TextLog::record, &log);
    const Magick::Image base = gradientImage(40, 30);
    EXPECT_EQ(maxChannelDifference(drawn(text, base), base), 0.0);
    EXPECT_TRUE(log.texts().empty());
}

TEST(TextOverlay, ReportsItsStatusText)
{
    TextProcessor text = textOf("Hi");
    TextLog log;
    text.setCallback(&TextLog::record, &log);
    drawn(text, whiteImage(60, 40));
    EXPECT_EQ(log.texts(), std::vector<std::string>{"Adding text"});
}

// On each of the nine anchors: the text sits at the anchored edges, and an
// offset in pixels and in percent of the image moves it by exactly that much,
// inward from an edge.
TEST_P(TextPlacement, AnchorAndOffsetsPlaceTheText)
{
    const PlacementCase& c = GetParam();
    const Magick::Image base = whiteImage(1000, 200);
    TextProcessor text = textOf("H");
    text.refX = c.refX;
    text.refY = c.refY;
    const InkBox plain = darkBox(drawn(text, base));
    ASSERT_FALSE(plain.empty());
    const long width = 1000;
    const long height = 200;
    switch (c.refX) {
    case 2: EXPECT_LE(plain.left, c.slackX); break;
    case 3: EXPECT_LE(width - 1 - plain.right, c.slackX); break;
    default: EXPECT_LE(std::abs(plain.left + plain.right + 1 - width), 2 * c.slackX);
    }
    switch (c.refY) {
    case 0: EXPECT_LE(plain.top, c.slackY); break;
    case 1: EXPECT_LE(height - 1 - plain.bottom, c.slackY); break;
    default: EXPECT_LE(std::abs(plain.top + plain.bottom + 1 - height), 2 * c.slackY);
    }

    // 10 pixels plus 5 % of 1000 across, 10 pixels plus 10 % of 200 down.
    text.posX = 10;
    text.posY = 10;
    text.posRelX = 0.05;
    text.posRelY = 0.1;
    EXPECT_EQ(darkBox(drawn(text, base)), plain.moved(c.signX * 60, c.signY * 30));
    // Negative fractions move it the other way.
    text.posX = 60;
    text.posY = 30;
    text.posRelX = -0.05;
    text.posRelY = -0.1;
    EXPECT_EQ(darkBox(drawn(text, base)), plain.moved(c.signX * 10, c.signY * 10));
}

INSTANTIATE_TEST_SUITE_P(Anchors, TextPlacement, testing::ValuesIn(placementCases),
                         [](const testing::TestParamInfo<PlacementCase>& info) { return info.param.name; });

TEST(TextOverlay, NonAsciiLettersDrawAsTheirOwnGlyphs)
{
    const Magick::Image base = whiteImage(200, 80);
    TextProcessor plain = textOf("A");
    TextProcessor umlaut = textOf("\xc3\x84");  // U+00C4, two bytes in UTF-8
    const InkBox a = darkBox(drawn(plain, base));
    const InkBox ae = darkBox(drawn(umlaut, base));
    // One glyph as wide as A, with its dots above it: not two Latin-1 glyphs.
    EXPECT_EQ(ae.left, a.left);
    EXPECT_EQ(ae.right, a.right);
    EXPECT_EQ(ae.bottom, a.bottom);
    EXPECT_LT(ae.top, a.top - 3);
}

// A solid glyph at half opacity with a drop shadow: the text half as opaque
// where it was drawn, the shadow (75 % of black, then halved) beside it by its
// offsets, on their sides only, cut where it leaves the image, and the text
// where it sits without.
TEST(TextOverlay, ShadowAndHalfOpacityLandWhereTheOffsetsSay)
{
    const struct
    {
        int refX;
        int posX;
        int dx;
        int dy;
    } cases[] = {{2, 20, 6, 6}, {2, 30, -6, -4}, {3, 2, 6, 5}};
    const Magick::Image base = whiteImage(200, 150);
    const double shadowRed = 1.0 - 0.75 * 0.5;
    for (const auto& c : cases) {
        TextProcessor solid = textOf(kBlock, 60);
        solid.refX = c.refX;
        solid.posX = c.posX;
        solid.posY = 20;
        const InkBox block = darkBox(drawn(solid, base));
        ASSERT_GT(block.width(), 20);
        ASSERT_GT(block.height(), 40);

        TextProcessor text = solid;
        text.opacity = 0.5;
        text.shadowEnabled = true;
        text.shadowRadius = 0.5;
        text.shadowOffsetX = c.dx;
        text.shadowOffsetY = c.dy;
        const Magick::Image result = drawn(text, base);
        const long midX = (block.left + block.right) / 2;
        const long midY = (block.top + block.bottom) / 2;
        // The shadow's own band beside the text, and past it.
        const long bandX = c.dx > 0 ? block.right + c.dx / 2 + 1 : block.left + c.dx / 2 - 1;
        const long bandY = c.dy > 0 ? block.bottom + c.dy / 2 + 1 : block.top + c.dy / 2 - 1;
        const long pastX = c.dx > 0 ? block.right + c.dx + 3 : block.left + c.dx - 3;
        const long pastY = c.dy > 0 ? block.bottom + c.dy + 3 : block.top + c.dy - 3;
        const long awayX = c.dx > 0 ? block.left - 3 : block.right + 3;
        const long awayY = c.dy > 0 ? block.top - 3 : block.bottom + 3;
        const std::string name = std::to_string(c.dx) + "," + std::to_string(c.dy);
        EXPECT_NEAR(unitPixelAt(result, midX, midY).red, 0.5, 0.01) << name;
        EXPECT_NEAR(unitPixelAt(result, std::min(bandX, 199L), midY).red, shadowRed, 0.02) << name;
        EXPECT_NEAR(unitPixelAt(result, midX, bandY).red, shadowRed, 0.02) << name;
        EXPECT_NEAR(unitPixelAt(result, awayX, midY).red, 1.0, 0.01) << name;
        EXPECT_NEAR(unitPixelAt(result, midX, awayY).red, 1.0, 0.01) << name;
        if (pastX >= 0 && pastX < 200) {
            EXPECT_NEAR(unitPixelAt(result, pastX, midY).red, 1.0, 0.01) << name;
        }
        EXPECT_NEAR(unitPixelAt(result, midX, pastY).red, 1.0, 0.01) << name;
    }
}

TEST(TextOverlay, OutlineOnlyWhenTheFillIsOff)
{
    const Magick::Image base = whiteImage(120, 100);
    TextProcessor text = textOf(kBlock, 60);
    text.fillColorEnabled = false;
    text.strokeWidth = 2;
    const Magick::Image result = drawn(text, base);
    const InkBox outline = inkBox(result, [](const UnitRgba& p) { return p.red > 0.9f && p.green < 0.5f; });
    ASSERT_GT(outline.width(), 20);
    const UnitRgba middle = unitPixelAt(result, (outline.left + outline.right) / 2, (outline.top + outline.bottom) / 2);
    EXPECT_NEAR(middle.green, 1.0, 0.01);
}

// A preview draws the text at the preview's scale: half the size at half
// the offsets, where the run draws it on the full image.
TEST(TextOverlay, PreviewDrawsTheRunsTextAtItsScale)
{
    TextProcessor text = textOf("Hq", 48);
    text.refX = 3;
    text.refY = 1;
    text.posX = 40;
    text.posY = 30;
    text.posRelX = 0.1;
    const InkBox run = darkBox(drawn(text, whiteImage(800, 400)));
    const InkBox preview = darkBox(drawn(text, whiteImage(400, 200), 0.5));
    EXPECT_NEAR(preview.left, run.left / 2.0, 1.5);
    EXPECT_NEAR(preview.right, run.right / 2.0, 1.5);
    EXPECT_NEAR(preview.top, run.top / 2.0, 1.5);
    EXPECT_NEAR(preview.bottom, run.bottom / 2.0, 1.5);
}

// The date tag takes the year from the photo's EXIF date; an EXIF text that
// is no date, slashes and dots included, is drawn as the camera wrote it.
TEST(TextOverlay, DateTagsExpandFromTheImagesExifData)
{
    TempDir dir;
    const struct
    {
        const char* exif;
        const char* content;
        const char* drawnAs;
    } cases[] = {
        {"2016:08:01 12:30:00", "[exifDateTimeOriginal:%Y]", "2016"},
        {"2016:08:01 12:30:00", "Taken [exifDateTimeOriginal:%d.%m.%Y]", "Taken 01.08.2016"},
        {"../../etc/x", "[exifDateTimeOriginal]", nullptr},
    };
    for (const auto& c : cases) {
        const std::string path = writeExifJpeg(dir.file("photo.jpg"), c.exif);
        Image tagged(path);
        TextProcessor withTag = textOf(c.content, 20);
        withTag.run(&tagged);
        ASSERT_EQ(withTag.errorText(), "");

        Image reference(path);
        const std::string expected =
            c.drawnAs != nullptr ? c.drawnAs : reference.magick().attribute("EXIF:DateTimeOriginal");
        TextProcessor plain = textOf(expected, 20);
        plain.run(&reference);
        EXPECT_EQ(maxChannelDifference(tagged.magick(), reference.magick()), 0.0) << c.content;
        EXPECT_GT(maxChannelDifference(tagged.magick(), Image(path).magick()), 100.0) << c.content;
    }
    EXPECT_EQ(folderEntries(dir.path()), std::vector<std::string>{"photo.jpg"});
}

TEST(TextOverlay, BrokenParametersAreTheJobsErrorAndLeaveTheImage)
{
    const struct
    {
        int fontSize;
        double opacity;
        const char* font;
    } cases[] = {
        {0, 1.0, nullptr},
        {24, 1.5, nullptr},
        {24, -0.1, nullptr},
        {24, 1.0, "NoSuchFamily"},
    };
    const Magick::Image base = gradientImage(60, 40);
    for (const auto& c : cases) {
        TextProcessor text = textOf("x", c.fontSize);
        text.opacity = c.opacity;
        if (c.font != nullptr) {
            text.fontFile.clear();
            text.fontFamily = c.font;
        }
        Image image(base);
        text.run(&image);
        EXPECT_NE(text.errorText(), "") << c.fontSize << " " << c.opacity;
        EXPECT_EQ(maxChannelDifference(image.magick(), base), 0.0);
    }
}
