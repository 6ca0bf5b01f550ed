// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "processors/hue_saturation.h"
#include "support/colour_fixtures.h"
#include "support/fixtures.h"

namespace {

// How much of a full desaturation reached each pixel: the share of the mask
// at its hue. A fully saturated colour of half lightness turns the grey 127.5.
std::vector<double> maskShares(const std::vector<double>& hues, int colorIndex, double leftRamp, double range,
                               double rightRamp)
{
    std::vector<Rgba> pixels;
    for (const double hue : hues) {
        // Pixel x of the row carries hues[x], so the returned shares come back in the order of the
        // hues passed in.
        pixels.push_back(hueColour(hue));
    }
    const Magick::Image input = pixelRow(pixels);
    Image image(input);
    HueSaturationProcessor processor;
    processor.colorIndex = colorIndex;
    processor.saturation = -1.0;
    processor.leftRampDegrees = leftRamp;
    processor.rangeDegrees = range;
    processor.rightRampDegrees = rightRamp;
    processor.run(&image);
    // EXPECT rather than ASSERT, since the ASSERT macros return without a value and can't be used
    // in a function that returns a vector.
    EXPECT_EQ(processor.errorText(), "");
    EXPECT_EQ(image.magick().columns(), input.columns());
    std::vector<double> shares;
    for (const Rgba& pixel : rowPixels(image.magick())) {
        // The largest channel starts at 255 whatever the hue and falls to 127.5 at full effect, so
        // its drop divided by 127.5 is the share. A largest channel of 191.25 gives 63.75 / 127.5
        // = 0.5.
        shares.push_back((255.0 - std::max({pixel.red, pixel.green, pixel.blue})) / 127.5);
    }
    return shares;
}

// Hues one patch each: red, yellow, green, cyan, blue, magenta, then a grey.
Magick::Image colourPatches()
{
    std::vector<Rgba> pixels;
    for (int i = 0; i < 6; ++i) {
        pixels.push_back(hueColour(i * 60.0));
    }
    // The grey sits at x = 6, which no colour index from 1 to 6 maps to, so it has to stay as it
    // is under each of them.
    pixels.push_back({128, 128, 128});
    return pixelRow(pixels);
}

} // namespace

// The mask of a range: full over it, ramps on both sides, nothing elsewhere.
// The 36000 pixels of its hue band fit in our policy's image limits, where
// the system's 16000 would refuse them.
TEST(HueSaturation, TheRangeMaskRampsUpToTheRangeAndDownAfterIt)
{
    const struct
    {
        const char* name;
        // The range is centred on (colorIndex - 1) * 60 degrees: 1 is centred on 0, 4 on 180, 6 on
        // 300.
        int colorIndex;
        // Widths in degrees. The range is the whole full-strength width, half on each side of the
        // centre, and the ramps lie outside it. Red with 30, 30, 30 is full from 345 to 15 and its
        // left ramp starts at 315, so hue 320 gets (320 - 315) / 30 = 1/6.
        double leftRamp, range, rightRamp;
        std::vector<double> hues;
        std::vector<double> shares;
    } cases[] = {
        {"red: full from 345 to 15 degrees", 1, 30, 30, 30,
         {0, 10, 20, 30, 40, 45, 60, 180, 300, 315, 320, 330, 340, 350},
         {1, 1, 5.0 / 6, 0.5, 1.0 / 6, 0, 0, 0, 0, 0, 1.0 / 6, 0.5, 5.0 / 6, 1}},
        {"yellow: full from 45 to 75 degrees", 2, 30, 30, 30,
         {0, 15, 30, 45, 60, 75, 90, 105, 120},
         {0, 0, 0.5, 1, 1, 1, 0.5, 0, 0}},
        {"magenta: full from 285 to 315 degrees", 6, 30, 30, 30,
         {0, 240, 255, 270, 285, 300, 315, 330, 345},
         {0, 0, 0, 0.5, 1, 1, 1, 0.5, 0}},
        {"red without a left ramp: a hard edge", 1, 0, 30, 30,
         {340, 344, 346, 0, 30},
         {0, 0, 1, 1, 0.5}},
        {"cyan, narrow and steep", 4, 5, 10, 5,
         {165, 170, 172.5, 175, 180, 185, 190, 195},
         {0, 0, 0.5, 1, 1, 1, 0, 0}},
    };
    for (const auto& c : cases) {
        const std::vector<double> shares = maskShares(c.hues, c.colorIndex, c.leftRamp, c.range, c.rightRamp);
        // The loop below indexes the expected shares by the measured count, so a mismatch has to
        // stop the test here.
        ASSERT_EQ(shares.size(), c.shares.size()) << c.name;
        for (size_t i = 0; i < shares.size(); ++i) {
            EXPECT_NEAR(shares[i], c.shares[i], 0.01) << c.name << ", hue " << c.hues[i];
        }
    }
}

TEST(HueSaturation, APerColourChangeMovesOnlyThePatchOfThatColour)
{
    const Magick::Image input = colourPatches();
    // A new image and processor for each index, so that one colour's change can't add to the next.
    for (int colorIndex = 1; colorIndex <= 6; ++colorIndex) {
        Image image(input);
        HueSaturationProcessor processor;
        processor.colorIndex = colorIndex;
        // The range and ramps keep their defaults, so this also requires the default mask to have
        // faded out at the neighbouring colours, 60 degrees from its centre.
        processor.hue = 25;
        processor.saturation = -0.5;
        processor.run(&image);
        EXPECT_EQ(processor.errorText(), "");
        for (size_t x = 0; x < input.columns(); ++x) {
            const Rgba before = pixelAt(input, x);
            const Rgba after = pixelAt(image.magick(), x);
            const double moved = std::max({std::abs(after.red - before.red), std::abs(after.green - before.green),
                                           std::abs(after.blue - before.blue)});
            if (static_cast<int>(x) == colorIndex - 1) {
                EXPECT_GT(moved, 20.0) << "colour " << colorIndex << ", its own patch";
            } else {
                EXPECT_LT(moved, 0.01) << "colour " << colorIndex << ", patch " << x;
            }
        }
    }
}

TEST(HueSaturation, AllColoursIsOneModulateWithHundredAsUnchanged)
{
    const struct
    {
        double hue, saturation, lightness;
        // In the order modulate() takes them, which is not the processor's. Lightness and
        // saturation map to 100 + 100 * value and hue to 100 + degrees / 1.8, so 90 degrees gives
        // 150 and -0.25 gives 75.
        double brightnessArgument, saturationArgument, hueArgument;
    } cases[] = {
        {180, 0, 0, 100, 100, 200},
        {-180, 0, 0, 100, 100, 0},
        {0, -1, 0.5, 150, 0, 100},
        {90, 0.4, -0.25, 75, 140, 150},
    };
    for (const auto& c : cases) {
        const Magick::Image input = gradientImage(16, 12);
        Magick::Image expected(input);
        expected.modulate(c.brightnessArgument, c.saturationArgument, c.hueArgument);
        Image image(input);
        // The colour index is left at its default, which has to select all colours.
        HueSaturationProcessor processor;
        processor.hue = c.hue;
        processor.saturation = c.saturation;
        processor.lightness = c.lightness;
        processor.run(&image);
        // An exact match is asked for, with no tolerance for rounding that differs from a single
        // modulate() call.
        EXPECT_EQ(maxChannelDifference(image.magick(), expected), 0.0) << "hue " << c.hue;
    }
}

TEST(HueSaturation, WithNothingToChangeNothingIsReported)
{
    // Covers the index for all colours and the first and last of the single ones.
    for (int colorIndex : {0, 1, 6}) {
        Image image(gradientImage(8, 6));
        HueSaturationProcessor processor;
        processor.colorIndex = colorIndex;
        TextLog log;
        // Set before the run, as the log only holds what is reported while it is attached.
        processor.setCallback(&TextLog::record, &log);
        processor.run(&image);
        EXPECT_TRUE(log.texts().empty()) << "colour " << colorIndex;
    }
}
