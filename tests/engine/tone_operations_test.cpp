// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "main/processor_manager.h"
#include "processors/auto_color.h"
#include "processors/auto_contrast.h"
#include "processors/auto_gamma.h"
#include "processors/color_balance.h"
#include "processors/exposure.h"
#include "processors/levels.h"
#include "processors/temperature.h"
#include "processors/vibrance.h"
#include "support/fixtures.h"
#include "support/operation_test_support.h"
#include "support/pixel_test_support.h"

namespace {

// A change to the original that a case expects, made with the library.
typedef std::function<void(Magick::Image&)> Expected;

// A case holds one input and two ways to compute from it: the processor under test and a plain
// library call on a copy. The two results are compared, so neither side needs stored reference
// pixels.
struct ExpectedCase
{
    const char* name;
    // A factory rather than an instance. Each call hands over a raw pointer that the caller must
    // own, which the runner does with a unique_ptr.
    std::function<Processor*()> processor;
    Magick::Image input;
    Expected expected;
    // In channel units.
    double tolerance;
};

// Runs the processor on the input, applies the expected change to a copy of the same input, and
// compares the two. The bound is inclusive, so a tolerance of 0.0 demands identical pixels, while
// 1.0 allows rounding of one channel unit.
void runExpectedCases(const std::vector<ExpectedCase>& cases)
{
    for (const ExpectedCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<Processor> processor(c.processor());
        const Magick::Image result = processed(*processor, c.input);
        // The change is made in place, so it needs its own image. The case is const and its input
        // has to stay as it was.
        Magick::Image expected(c.input);
        c.expected(expected);
        EXPECT_LE(largestDifference(result, expected), c.tolerance);
    }
}

// Leaves the copy of the input as it is, so a case that uses it compares the processor's result
// with the input itself.
const Expected unchanged = [](Magick::Image&) {};

// Red and green gradients over a fixed blue.
Magick::Image gradient()
{
    return gradientImage(8, 6);
}

// Greys from 10% to 90%, red, green and blue equal.
Magick::Image greys()
{
    std::vector<UnitColour> pixels;
    // Counting in whole numbers and dividing gives exactly nine steps, 0.1 to 0.9. Neither 0 nor 1
    // occurs, so a stretch to the full range has something to do at both ends.
    for (int i = 1; i <= 9; ++i) {
        pixels.push_back({i / 10.0, i / 10.0, i / 10.0, 1.0});
    }
    return pixelImage(pixels, 3);
}

// Each channel stretched between its own darkest and brightest value.
void stretchEachChannel(Magick::Image& image)
{
    // Both points are pixel counts, not levels. Black 0 gives up no dark pixel, and white at the
    // full count gives up no bright one. On the nine greys the points are 0 and 9, so 0.1 goes to
    // 0, 0.5 stays and 0.9 goes to 1.
    for (Magick::ChannelType channel : {Magick::RedChannel, Magick::GreenChannel, Magick::BlueChannel}) {
        image.contrastStretchChannel(channel, 0.0, static_cast<double>(image.columns() * image.rows()));
    }
}

} // namespace

TEST(ToneCorrections, LevelsExposureAndAutoColourByTheirEdgeCases)
{
    // Red and green vary while blue is 0 in all three pixels, so the mean of blue is 0 and cannot
    // serve as a divisor.
    const Magick::Image noBlue = pixelImage({{0.2, 0.5, 0.0, 1}, {0.6, 0.1, 0.0, 1}, {0.9, 0.7, 0.0, 1}}, 3);
    // The level points are in channel units, 0 to 65535. Input points are scaled by 65534, with 1
    // added for white, so that white stays at least one unit above black: with 0.5 as the low
    // point, black is 32767 and white 32768. Exposure uses the same steps: 0.5 gives 65535 - 0.5 *
    // 65534 = 32768 as white.
    runExpectedCases({
        {"levels at the defaults change nothing", make<LevelsProcessor>(), gradient(), unchanged, 0.0},
        {"a white point below the black point lies one above it",
         make<LevelsProcessor>([](auto& p) { p.inLow = 0.5; p.inHigh = 0.25; }), gradient(),
         [](Magick::Image& m) { m.level(32767.0, 32768.0, 1.0); }, 0.0},
        {"the input white 1.0 is the full range with the gamma alone",
         make<LevelsProcessor>([](auto& p) { p.gammaCorrection = 2.0; }), gradient(),
         [](Magick::Image& m) { m.level(0.0, 65535.0, 2.0); }, 0.0},
        {"the output points alone only levelize, scaled by 65535",
         make<LevelsProcessor>([](auto& p) { p.outHigh = 0.5; }), gradient(),
         [](Magick::Image& m) { m.levelize(0.0, 32767.5, 1.0); }, 0.0},
        {"input then output mapping",
         make<LevelsProcessor>([](auto& p) { p.inLow = 0.1; p.inHigh = 0.9; p.outLow = 0.2; }), gradient(),
         [](Magick::Image& m) {
             // The low point is 0.1 * 65534 = 6553.4 and the high point 0.9 * 65534 + 1 = 58981.6.
             m.level(6553.4, 58981.6, 1.0);
             // Output points are scaled by 65535 without the extra unit: 0.2 * 65535 = 13107. This
             // has to follow the input mapping, because squeezing the range first would make the
             // input points cut at other colours.
             m.levelize(13107.0, 65535.0, 1.0);
         },
         0.0},
        {"exposure 0.5 pulls the white point to 32768", make<ExposureProcessor>([](auto& p) { p.exposure = 0.5; }),
         gradient(), [](Magick::Image& m) { m.level(0.0, 32768.0, 1.0); }, 0.0},
        {"exposure -0.5 pushes the black point to 32767",
         make<ExposureProcessor>([](auto& p) { p.exposure = -0.5; }), gradient(),
         [](Magick::Image& m) { m.level(32767.0, 65535.0, 1.0); }, 0.0},
        {"exposure 1 maps the value 1 to white", make<ExposureProcessor>([](auto& p) { p.exposure = 1.0; }),
         gradient(), [](Magick::Image& m) { m.level(0.0, 1.0, 1.0); }, 0.0},
        {"exposure with a gamma", make<ExposureProcessor>([](auto& p) { p.gammaCorrection = 0.5; }), gradient(),
         [](Magick::Image& m) { m.level(0.0, 65535.0, 0.5); }, 0.0},
        {"auto colour on greys only stretches each channel", make<AutoColorProcessor>([](auto& p) {
             // No clipping, to match the stretch of the expected side. On greys the three channel
             // means are equal, so the colour factors have nothing to correct and the stretch
             // alone remains.
             p.clipLow = 0.0;
             p.clipHigh = 0.0;
         }),
         greys(), stretchEachChannel, 1.0},
    });

    // A channel that is all 0 has the factor g / 65535 instead of a division
    // by zero, and stays 0.
    AutoColorProcessor autoColor;
    for (const UnitColour& pixel : pixelsOf(processed(autoColor, noBlue))) {
        // An exact comparison fits here: 0 times a finite factor is exactly 0, and a NaN from 0 /
        // 0 would fail, since it equals nothing.
        EXPECT_EQ(pixel[2], 0.0);
    }
    // Without clipping each channel spans the whole range.
    autoColor.clipLow = 0.0;
    autoColor.clipHigh = 0.0;
    // No channel spans the full range beforehand: red runs from 0.2 to 0.9, green from 0.1 to 0.7
    // and blue from 0.1 to 0.8. Reaching 0 and 1 is therefore the work of the processor.
    const Magick::Image colours =
        pixelImage({{0.2, 0.5, 0.1, 1}, {0.6, 0.1, 0.3, 1}, {0.9, 0.7, 0.6, 1}, {0.4, 0.3, 0.8, 1}}, 2);
    const std::vector<UnitColour> stretched = pixelsOf(processed(autoColor, colours));
    for (int c = 0; c < 3; ++c) {
        // Orders pixels by one channel alone. The extremes of the channels may lie in different
        // pixels: in the input the darkest red is in the first pixel and the darkest green in the
        // second.
        const auto byChannel = [c](const UnitColour& a, const UnitColour& b) { return a[c] < b[c]; };
        const double low = (*std::min_element(stretched.begin(), stretched.end(), byChannel))[c];
        const double high = (*std::max_element(stretched.begin(), stretched.end(), byChannel))[c];
        EXPECT_NEAR(low, 0.0, 1e-6) << c;
        EXPECT_NEAR(high, 1.0, 1e-6) << c;
    }
}

TEST(ColourBalance, ChannelShiftAndToneBalanceByTheirEdgeCases)
{
    // The expected values show the weights. A channel shift counts two thirds at 0.5 (0.3 adds
    // 0.2), one half at 0.75 and nothing at 0 or 1. A tone setting counts 0.7 inside its range:
    // -0.5 on a bright red takes away 0.35, and -1 on a mid green would give -0.2, which is
    // clamped to 0.
    const struct
    {
        const char* name;
        // Sets fields on a processor that still has its defaults, so a case names just what
        // differs from them.
        std::function<void(ColorBalanceProcessor&)> configure;
        UnitColour input;
        UnitColour expected;
    } cases[] = {
        {"a red shift of 0.3 raises mid-grey red to 0.7", [](auto& p) { p.red = 0.3; }, {0.5, 0.5, 0.5, 1},
         {0.7, 0.5, 0.5, 1}},
        {"the channel shift leaves black alone", [](auto& p) { p.red = 1.0; p.green = -1.0; p.blue = 0.5; },
         {0, 0, 0, 1}, {0, 0, 0, 1}},
        {"the channel shift leaves white alone", [](auto& p) { p.red = 1.0; p.green = -1.0; p.blue = 0.5; },
         {1, 1, 1, 1}, {1, 1, 1, 1}},
        {"the shift is weighted by the channel's own value", [](auto& p) { p.blue = -0.6; },
         {0.5, 0.5, 0.75, 1}, {0.5, 0.5, 0.75 - 0.6 * 0.5, 1}},
        {"a shadow blue of 1 lifts a dark blue by 0.7", [](auto& p) { p.lowBlue = 1.0; }, {0.5, 0.5, 0.1, 1},
         {0.5, 0.5, 0.8, 1}},
        {"a shadow blue leaves a bright blue alone", [](auto& p) { p.lowBlue = 1.0; }, {0.5, 0.5, 0.9, 1},
         {0.5, 0.5, 0.9, 1}},
        {"a midtone green of -1 clamps mid green at 0", [](auto& p) { p.midGreen = -1.0; }, {0.5, 0.5, 0.5, 1},
         {0.5, 0.0, 0.5, 1}},
        {"a highlight red on a bright red", [](auto& p) { p.highRed = -0.5; }, {0.9, 0.5, 0.5, 1},
         {0.9 - 0.35, 0.5, 0.5, 1}},
        {"the tone range is the channel's own value, not the pixel's",
         [](auto& p) { p.lowRed = 1.0; p.highRed = 1.0; }, {0.1, 0.9, 0.9, 1}, {0.8, 0.9, 0.9, 1}},
        {"with both kinds set only the channel shift runs", [](auto& p) { p.red = 0.3; p.lowRed = 1.0; },
         {0.5, 0.5, 0.5, 1}, {0.7, 0.5, 0.5, 1}},
    };
    for (const auto& c : cases) {
        // A new processor for each case keeps the settings of one from leaking into the next.
        ColorBalanceProcessor balance;
        c.configure(balance);
        const UnitColour result = pixelsOf(processed(balance, pixelImage(c.input)))[0];
        for (int channel = 0; channel < 3; ++channel) {
            EXPECT_NEAR(result[channel], c.expected[channel], 1e-6) << c.name << ", channel " << channel;
        }
    }
}

TEST(ColourBalance, PreservingLuminosityKeepsEachPixelsLightness)
{
    const Magick::Image input =
        pixelImage({{0.2, 0.4, 0.6, 1}, {0.5, 0.5, 0.5, 1}, {0.9, 0.1, 0.3, 1}, {0.05, 0.02, 0.0, 1}}, 2);
    // Lightness as in HSL, the middle between the largest and the smallest channel. For (0.2, 0.4,
    // 0.6) it is 0.4 and for (0.9, 0.1, 0.3) it is 0.5.
    const auto lightness = [](const UnitColour& p) {
        return (std::max({p[0], p[1], p[2]}) + std::min({p[0], p[1], p[2]})) / 2.0;
    };
    // The tone balance and the channel shift need a run each, because the tone settings have no
    // effect once a channel shift is set.
    for (bool tones : {false, true}) {
        ColorBalanceProcessor balance;
        balance.preserveLum = true;
        if (tones) {
            balance.midRed = 0.8;
            balance.lowBlue = -0.5;
        } else {
            balance.red = 0.6;
            balance.green = -0.3;
        }
        const std::vector<UnitColour> before = pixelsOf(input);
        const std::vector<UnitColour> after = pixelsOf(processed(balance, input));
        bool changed = false;
        for (size_t i = 0; i < before.size(); ++i) {
            EXPECT_NEAR(lightness(after[i]), lightness(before[i]), 1e-6) << (tones ? "tones " : "shift ") << i;
            // Looking at red is enough because both branches set a red value. Without this flag a
            // processor that did nothing would pass, as untouched pixels keep their lightness.
            changed = changed || std::fabs(after[i][0] - before[i][0]) > 1e-3;
        }
        EXPECT_TRUE(changed) << "the colours moved at all";
    }
}

TEST(ColourBalance, APaletteImageIsBalancedToo)
{
    // Pixels written into a palette image would give way to its palette.
    TempDir dir;
    // GIF stores its pixels as indexes into a palette, which is what makes the image read back
    // from it a palette image.
    const std::string path = dir.file("palette.gif");
    pixelImage({{0.5, 0.5, 0.5, 1}, {0.5, 0.2, 0.8, 1}}, 2).write(path);
    // A file's read gives full colour; an image made in memory may still
    // be a palette image.
    Image image{Magick::Image(path)};
    // The case proves nothing on a full-colour image, so the test stops here if the library did
    // not keep the palette.
    ASSERT_EQ(image.magick().classType(), Magick::PseudoClass);
    ColorBalanceProcessor balance;
    balance.red = 0.3;
    balance.run(&image);
    // Written out, as the output job does, where a palette would win.
    image.magick().write(dir.file("balanced.png"));
    // A shift of 0.3 adds 0.2 at mid-grey. The tolerance is wide because the GIF holds 8-bit
    // colours, where 0.5 becomes something like 128 / 255 = 0.502.
    EXPECT_NEAR(pixelsOf(Magick::Image(dir.file("balanced.png")))[0][0], 0.5 + 0.2, 0.01);
}

TEST(Temperature, KelvinToRgbGivesTheColoursOfTheBlackBody)
{
    // The rows sit around the places where the curves change: blue is 0 up to 1999 and 13 at 2000,
    // 6500 and 6550 give the same colour, 6600 is pure white, and at 6700 red has begun to fall
    // while blue stays full. 1000 and 40000 are the limits the processor accepts.
    const struct
    {
        int kelvin;
        int red, green, blue;
    } cases[] = {
        {1000, 255, 67, 0},    {1999, 255, 131, 0},   {2000, 255, 136, 13},  {2700, 255, 166, 87},
        {5000, 255, 228, 205}, {6500, 255, 254, 250}, {6550, 255, 254, 250}, {6600, 255, 255, 255},
        {6700, 254, 248, 255}, {10000, 201, 218, 255}, {40000, 151, 185, 255},
    };
    for (const auto& c : cases) {
        // -1 cannot be a channel value, so an output that the function leaves unset shows up as a
        // failure.
        int red = -1;
        int green = -1;
        int blue = -1;
        kelvinToRgb(c.kelvin, red, green, blue);
        EXPECT_EQ(red, c.red) << c.kelvin;
        EXPECT_EQ(green, c.green) << c.kelvin;
        EXPECT_EQ(blue, c.blue) << c.kelvin;
    }
}

TEST(Temperature, TintedCopyIsLaidOverTheImageByTheStrength)
{
    const Magick::Image input = gradient();
    // Both ends and a point between: 0 must give back the image, 1 the tinted copy alone. At 0.25
    // a channel of 0.4 with a tint of 0.8 becomes 0.75 * 0.4 + 0.25 * 0.8 = 0.5.
    for (const double strength : {0.0, 0.25, 1.0}) {
        SCOPED_TRACE(strength);
        TemperatureProcessor temperature;
        temperature.kelvin = 2700;
        temperature.strength = strength;
        const Magick::Image result = processed(temperature, input);
        EXPECT_EQ(result.columns(), input.columns());
        EXPECT_EQ(result.rows(), input.rows());

        // (1 - strength) of the image and strength of its tinted copy, which
        // the library takes clamped to the channel range.
        Magick::Image tinted(input);
        // The colour of 2700 K from the table of the previous test, (255, 166, 87), written as
        // fractions. It has to change together with the kelvin value set above.
        tinted.fillColor(Magick::ColorRGB(1.0, 166.0 / 255, 87.0 / 255));
        tinted.tint("100");
        const std::vector<UnitColour> original = pixelsOf(input);
        const std::vector<UnitColour> tint = pixelsOf(tinted);
        const std::vector<UnitColour> blended = pixelsOf(result);
        for (size_t i = 0; i < original.size(); ++i) {
            for (int c = 0; c < 3; ++c) {
                // The tint can leave the range 0 to 1 where the library keeps channels as floating
                // point, so the clamp comes before the blend and not after it.
                const double laid = std::min(1.0, std::max(0.0, tint[i][c]));
                EXPECT_NEAR(blended[i][c], (1.0 - strength) * original[i][c] + strength * laid, 1.0 / 65535)
                    << i << " channel " << c;
            }
        }
    }
}

TEST(Vibrance, SaturationAloneIsAPlainModulate)
{
    const struct
    {
        const char* name;
        double saturation;
    } cases[] = {{"saturation -1 turns the image grey", -1.0}, {"saturation 0.4", 0.4}};
    for (const auto& c : cases) {
        VibranceProcessor vibrance;
        vibrance.saturation = c.saturation;
        const Magick::Image result = processed(vibrance, gradient());
        Magick::Image expected = gradient();
        // The arguments are brightness, saturation and hue in percent, with 100 as neutral. A
        // saturation of -1 becomes 0 percent and 0.4 becomes 140.
        expected.modulate(100.0, 100.0 + 100.0 * c.saturation, 100.0);
        EXPECT_LE(largestDifference(result, expected), 0.0) << c.name;
        EXPECT_EQ(result.columns(), 8u);
        EXPECT_EQ(result.rows(), 6u);
    }
    // Checks greyness on the pixels themselves, independently of the library call used above: red
    // equals green and green equals blue.
    VibranceProcessor grey;
    grey.saturation = -1.0;
    for (const UnitColour& pixel : pixelsOf(processed(grey, gradient()))) {
        EXPECT_NEAR(pixel[0], pixel[1], 1e-6);
        EXPECT_NEAR(pixel[1], pixel[2], 1e-6);
    }
}

// Settings that leave an image as it was: pixel for pixel, or within one
// channel unit where the library computes.
TEST(ToneCorrections, NeutralSettingsChangeNothing)
{
    // Every channel spans the whole range and the mean is mid-grey, so the
    // automatic corrections have nothing to do.
    const Magick::Image balanced = pixelImage({{0, 0, 0, 1}, {1, 1, 1, 1}, {0.25, 0.25, 0.25, 1}, {0.75, 0.75, 0.75, 1}}, 2);
    // The four greys have the mean (0 + 1 + 0.25 + 0.75) / 4 = 0.5 and reach both ends of the
    // range. Cases with 0.0 must hand back identical pixels; those with 1.0 may pass through
    // arithmetic that rounds.
    runExpectedCases({
        {"levels at the defaults", make<LevelsProcessor>(), gradient(), unchanged, 0.0},
        {"exposure 0, gamma 1", make<ExposureProcessor>(), gradient(), unchanged, 1.0},
        {"colour balance at the defaults", make<ColorBalanceProcessor>(), gradient(), unchanged, 0.0},
        {"colour balance at the defaults keeps luminosity", make<ColorBalanceProcessor>([](auto& p) {
             // The tolerance of 0.0 holds with this flag on as well, so keeping the luminosity
             // must not cost a rounding when there is no colour change to make up for.
             p.preserveLum = true;
         }),
         gradient(), unchanged, 0.0},
        {"temperature at strength 0", make<TemperatureProcessor>([](auto& p) { p.strength = 0.0; }), gradient(),
         unchanged, 1.0},
        {"vibrance and saturation 0", make<VibranceProcessor>(), gradient(), unchanged, 0.0},
        {"auto contrast on a balanced image", make<AutoContrastProcessor>(), balanced, unchanged, 1.0},
        {"auto colour on a balanced image", make<AutoColorProcessor>([](auto& p) {
             p.clipLow = 0.0;
             p.clipHigh = 0.0;
         }),
         balanced, unchanged, 1.0},
        {"auto gamma on a balanced image", make<AutoGammaProcessor>(), balanced, unchanged, 1.0},
    });
}

namespace {

// A colour operation with settings that change colours.
struct ColourCase
{
    // Also becomes the suffix of the test name, so it must be unique in the table and consist of
    // letters, digits and underscores.
    const char* name;
    // Called anew for each processor a test needs. A run may leave state behind, and two runs that
    // are compared should not share an instance.
    std::function<Processor*()> processor;
};

// No expected values are listed, since the tests compare two runs of the same settings. The
// settings must be strong enough to move some channel by more than 100 units, or the alpha test
// fails on its own check. Colour balance appears with tone settings and with a channel shift,
// which are separate paths.
const ColourCase colourCases[] = {
    {"levels", make<LevelsProcessor>([](auto& p) { p.inLow = 0.1; p.gammaCorrection = 1.4; p.outHigh = 0.9; })},
    {"exposure", make<ExposureProcessor>([](auto& p) { p.exposure = 0.3; })},
    {"auto_contrast", make<AutoContrastProcessor>([](auto& p) { p.clipLow = 0.1; p.clipHigh = 0.1; })},
    {"auto_colour", make<AutoColorProcessor>()},
    {"auto_gamma", make<AutoGammaProcessor>()},
    {"colour_balance", make<ColorBalanceProcessor>([](auto& p) { p.midRed = 0.5; p.highBlue = -0.5; })},
    {"colour_balance_keeping_luminosity", make<ColorBalanceProcessor>([](auto& p) {
         p.midRed = 0.5;
         p.preserveLum = true;
     })},
    {"temperature_tint", make<ColorBalanceProcessor>([](auto& p) { p.red = 0.4; p.green = -0.2; })},
    {"temperature", make<TemperatureProcessor>([](auto& p) { p.kelvin = 3000; p.strength = 0.6; })},
    {"vibrance", make<VibranceProcessor>([](auto& p) { p.vibrance = 0.8; p.saturation = 0.2; })},
};

class ColourOperation : public testing::TestWithParam<ColourCase>
{
};

// googletest finds this by argument-dependent lookup, so it must stay in the namespace of
// ColourCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const ColourCase& c, std::ostream* out)
{
    *out << c.name;
}

} // namespace

// A transparent, a half-transparent and an opaque pixel of each colour:
// every pixel keeps its alpha, and its colour comes out as it does in the
// same image without alpha.
TEST_P(ColourOperation, KeepsEachPixelsAlphaAndTreatsItsColourAsInAnOpaqueImage)
{
    const std::vector<UnitColour> pixels = alphaSteps();
    // Both images get the same colours and differ in the last argument alone, which decides
    // whether the alpha values are kept.
    const Magick::Image withAlpha = pixelImage(pixels, 3, true);
    const Magick::Image opaque = pixelImage(pixels, 3, false);

    std::unique_ptr<Processor> first(GetParam().processor());
    const std::vector<UnitColour> result = pixelsOf(processed(*first, withAlpha));
    std::unique_ptr<Processor> second(GetParam().processor());
    const Magick::Image opaqueResult = processed(*second, opaque);
    const std::vector<UnitColour> reference = pixelsOf(opaqueResult);
    // Guards the comparison below: if the settings did nothing, both results would match without
    // proving anything. The bound is in channel units of 65535.
    EXPECT_GT(largestDifference(opaqueResult, opaque), 100.0) << "the settings change the colours";
    // The loop indexes the result by the size of the input, so a different pixel count has to end
    // the test first.
    ASSERT_EQ(result.size(), pixels.size());
    for (size_t i = 0; i < pixels.size(); ++i) {
        EXPECT_NEAR(result[i][3], pixels[i][3], 1e-6) << "alpha of pixel " << i;
        for (int c = 0; c < 3; ++c) {
            EXPECT_NEAR(result[i][c], reference[i][c], 1.0 / 65535) << "pixel " << i << " channel " << c;
        }
    }
}

// Runs each TEST_P of ColourOperation for each row of the table, including those defined further
// down. A new row is therefore also put through the preview and clone tests.
INSTANTIATE_TEST_SUITE_P(Operations, ColourOperation, testing::ValuesIn(colourCases),
                         [](const testing::TestParamInfo<ColourCase>& info) { return info.param.name; });

TEST(ToneCorrections, PreconditionFailuresBecomeTheErrorTextAndStatusTextsComeFirst)
{
    const struct
    {
        std::function<Processor*()> valid;
        const char* status;
        // Empty for processors that have no precondition to break; the second half of the loop is
        // then skipped.
        std::function<Processor*()> invalid;
        // The condition as source text, compared character for character, so rewording a condition
        // in a processor means changing it here too. With both clip values out of range, auto
        // colour reports the one for clipLow.
        const char* precondition;
    } cases[] = {
        {make<LevelsProcessor>(), "Apply levels correction", make<LevelsProcessor>([](auto& p) { p.outHigh = 1.5; }),
         "inLow >= 0.0 && inHigh <= 1.0 && gammaCorrection >= 0 && gammaCorrection <= 10 && outLow >= 0.0 && "
         "outHigh <= 1.0"},
        {make<ExposureProcessor>(), "Apply exposure and gamma correction",
         make<ExposureProcessor>([](auto& p) { p.gammaCorrection = 10.5; }),
         "exposure >= -1.0 && exposure <= 1.0 && gammaCorrection >= 0 && gammaCorrection <= 10"},
        {make<AutoColorProcessor>(), "Automatically balancing colors",
         make<AutoColorProcessor>([](auto& p) { p.clipHigh = -0.1; }), "clipHigh >= 0 && clipHigh <= 1"},
        {make<AutoColorProcessor>(), "Automatically balancing colors",
         make<AutoColorProcessor>([](auto& p) { p.clipLow = 2.0; p.clipHigh = 2.0; }), "clipLow >= 0 && clipLow <= 1"},
        {make<ColorBalanceProcessor>(), "Apply Color balance",
         make<ColorBalanceProcessor>([](auto& p) { p.highBlue = -1.01; }),
         "red >= -1.0 && red <= 1.0 && green >= -1.0 && green <= 1.0 && blue >= -1.0 && blue <= 1.0 && "
         "lowRed >= -1.0 && lowRed <= 1.0 && lowGreen >= -1.0 && lowGreen <= 1.0 && lowBlue >= -1.0 && "
         "lowBlue <= 1.0 && midRed >= -1.0 && midRed <= 1.0 && midGreen >= -1.0 && midGreen <= 1.0 && "
         "midBlue >= -1.0 && midBlue <= 1.0 && highRed >= -1.0 && highRed <= 1.0 && highGreen >= -1.0 && "
         "highGreen <= 1.0 && highBlue >= -1.0 && highBlue <= 1.0"},
        {make<TemperatureProcessor>(), "Adjust the image temperature",
         make<TemperatureProcessor>([](auto& p) { p.kelvin = 999; }),
         "kelvin >= 1000 && kelvin <= 40000 && strength >= 0.0 && strength <= 1.0"},
        {make<VibranceProcessor>(), "Apply vibrance and saturation correction",
         make<VibranceProcessor>([](auto& p) { p.saturation = 1.5; }),
         "vibrance >= -1.0 && vibrance <= 1.0 && saturation >= -1.0 && saturation <= 1.0"},
        {make<AutoContrastProcessor>(), "Auto contrast", nullptr, nullptr},
        {make<AutoGammaProcessor>(), "Auto gamma", nullptr, nullptr},
    };
    for (const auto& c : cases) {
        Image image(gradient());
        std::unique_ptr<Processor> valid(c.valid());
        TextLog log;
        valid->setCallback(&TextLog::record, &log);
        valid->run(&image);
        // Compares the whole list, so a second text or a repeated one fails as well as a wrong
        // one.
        EXPECT_EQ(log.texts(), std::vector<std::string>{c.status});
        if (c.invalid) {
            Image other(gradient());
            std::unique_ptr<Processor> invalid(c.invalid());
            // The failure is not thrown: the run returns, and the error text and the aborted flag
            // carry the outcome.
            invalid->run(&other);
            EXPECT_EQ(invalid->errorText(), c.precondition);
            EXPECT_TRUE(invalid->isAborted()) << c.precondition;
        }
    }
}

// Edges differ where a curve bends between neighbours, so the mean difference
// counts: within 2.5 of 255.
TEST_P(ColourOperation, PreviewOfTheReducedPhotoAgreesWithTheReducedRun)
{
    // Passes the factory and not an instance, which leaves the making of the processors to the
    // helper.
    expectPreviewToAgreeWithTheReducedRun(GetParam().processor, 2.5);
}

TEST_P(ColourOperation, ClonesRenderingAtOnceGiveWhatOneGivesAlone)
{
    expectClonesRenderingAtOnceToAgree(GetParam().processor);
}
