// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstdio>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "processors/auto_color.h"
#include "processors/auto_contrast.h"
#include "processors/auto_gamma.h"
#include "processors/exposure.h"
#include "processors/levels.h"
#include "processors/temperature.h"
#include "processors/vibrance.h"
#include "support/fixtures.h"
#include "support/operation_test_support.h"

namespace {

// The photo the tone corrections are compared on.
std::string photo()
{
    return testPhotoPath("coffee.png");
}

// What the library's command line prints for a format of the photo.
std::string printed(const TempDir& dir, const std::string& options)
{
    const std::string out = dir.file("printed.txt");
    // The options go through the shell as they are, so they must bring their own quoting. The
    // check is an EXPECT because googletest's fatal assertions need a function that returns void.
    EXPECT_EQ(runCommand("convert '" + photo() + "' " + options + " info: > '" + out + "'"), 0) << options;
    return readFile(out);
}

// The vibrance steps on the command line: a boosted copy laid over the image
// through a mask of 25% negated hue and 75% of the image in HSL, with a gamma.
std::string vibranceArgs(double vibrance)
{
    // In percent, so 0.35 becomes a modulate of 135. The gamma of the mask depends on the sign:
    // 100 gives 0.5, 35 gives 0.825 and -100 gives 1.25.
    const double v = vibrance * 100.0;
    std::ostringstream args;
    // The numbers after -clone are positions in the image list: 0 is the photo, 1 the boosted copy
    // and 2 the mask. The mask becomes the opacity of the copy, then 1 and 2 are deleted, so the
    // last composite sees just the photo and the masked copy.
    args << "\\( -clone 0 -modulate 100," << 100.0 + v << ",100 \\) "
         << "\\( -clone 0 -colorspace HSL \\( +clone -channel R -separate +channel -negate \\) "
         << "-define compose:args=25,75 -compose Blend -composite -gamma " << (v < 0 ? 1 - 0.0025 * v : 1 - 0.005 * v)
         << " \\) \\( -clone 1,2 -compose CopyOpacity -composite \\) -delete 1,2 -compose Over -composite";
    return args.str();
}

// The automatic colour steps on the command line, with the means the
// command line itself measures.
std::string autoColorArgs(const TempDir& dir, double clipPercent)
{
    double g = 0.0;
    double means[3] = {0.0, 0.0, 0.0};
    // The mean of the grey version is the common target of the three channels. 17 digits carry a
    // double through text without loss.
    std::istringstream(printed(dir, "-colorspace Rec601Luma -precision 17 -format '%[fx:mean.r]'")) >> g;
    std::istringstream(printed(dir, "-precision 17 -format '%[fx:mean.r] %[fx:mean.g] %[fx:mean.b]'")) >> means[0] >>
        means[1] >> means[2];
    std::ostringstream args;
    args.precision(17);
    // A 3x3 matrix with factors on its diagonal. With a grey mean of 0.4 and a red mean of 0.5,
    // red is multiplied by 0.8.
    args << "-color-matrix '" << g / means[0] << " 0 0 0 " << g / means[1] << " 0 0 0 " << g / means[2] << "'";
    for (const char* channel : {"R", "G", "B"}) {
        args << " -channel " << channel << " -contrast-stretch " << clipPercent << "x" << clipPercent << "%";
    }
    // Ends the restriction to blue, so that later operators work on the usual channels again.
    args << " +channel";
    return args.str();
}

struct PhotoCase
{
    const char* name;
    std::function<Processor*()> processor;
    // Takes the directory because the auto colour arguments are measured from the photo and need a
    // place for the output.
    std::function<std::string(const TempDir&)> convertArgs;
    double tolerance;  // largest channel difference on the 0..255 scale
};

std::function<std::string(const TempDir&)> fixed(const std::string& args)
{
    // Captures the string by value, since the argument may be a temporary that is gone when the
    // test calls the function.
    return [args](const TempDir&) { return args; };
}

const PhotoCase photoCases[] = {
    {"levels", make<LevelsProcessor>([](auto& p) {
         // Input points are scaled by 65534, plus 1 for white, and output points by 65535: 0.1
         // gives 6553.4, 0.9 gives 58981.6, 0.05 gives 3276.75.
         p.inLow = 0.1;
         p.inHigh = 0.9;
         p.gammaCorrection = 1.3;
         p.outLow = 0.05;
         p.outHigh = 0.95;
     }),
     fixed("-level 6553.4,58981.6,1.3 +level 3276.75,62258.25,1.0"), 0.5},
    {"exposure_brighter_with_gamma", make<ExposureProcessor>([](auto& p) {
         // The white point is 65535 - 0.4 * 65534 = 39321.4. The darker case moves black instead,
         // to 0.3 * 65534 = 19660.2.
         p.exposure = 0.4;
         p.gammaCorrection = 0.8;
     }),
     fixed("-level 0,39321.4,0.8"), 0.5},
    {"exposure_darker", make<ExposureProcessor>([](auto& p) { p.exposure = -0.3; }), fixed("-level 19660.2,65535,1"),
     0.5},
    {"auto_contrast", make<AutoContrastProcessor>([](auto& p) {
         p.clipLow = 0.02;
         p.clipHigh = 0.02;
     }),
     fixed("-contrast-stretch 2x2%"), 0.5},
    {"auto_gamma", make<AutoGammaProcessor>(), fixed("-auto-gamma"), 0.5},
    {"auto_colour", make<AutoColorProcessor>(), [](const TempDir& dir) { return autoColorArgs(dir, 0.1); }, 0.5},
    {"auto_colour_clipping_5_percent", make<AutoColorProcessor>([](auto& p) {
         p.clipLow = 0.05;
         p.clipHigh = 0.05;
     }),
     [](const TempDir& dir) { return autoColorArgs(dir, 5); }, 0.5},
    {"saturation", make<VibranceProcessor>([](auto& p) { p.saturation = -0.5; }), fixed("-modulate 100,50,100"), 0.5},
    {"vibrance_up", make<VibranceProcessor>([](auto& p) { p.vibrance = 1.0; }), fixed(vibranceArgs(1.0)), 0.5},
    {"vibrance_down_then_saturation", make<VibranceProcessor>([](auto& p) {
         // Vibrance comes first and saturation works on its result, so the modulate is appended
         // last; 0.3 becomes 130 percent.
         p.vibrance = -1.0;
         p.saturation = 0.3;
     }),
     fixed(vibranceArgs(-1.0) + " -modulate 100,130,100"), 0.5},
    {"vibrance_a_little", make<VibranceProcessor>([](auto& p) { p.vibrance = 0.35; }), fixed(vibranceArgs(0.35)),
     0.5},
    // 3200 K is (255, 183, 123).
    {"temperature", make<TemperatureProcessor>([](auto& p) {
         // The strength turns into an alpha of 40% on the tinted copy, so laying it over the photo
         // mixes 0.4 of the tint with 0.6 of the photo.
         p.kelvin = 3200;
         p.strength = 0.4;
     }),
     fixed("\\( +clone -fill 'rgb(255,183,123)' -tint 100 -alpha set -channel A -evaluate set 40% +channel \\) "
           "-compose Over -composite"),
     0.5},
};

class PhotoReference : public testing::TestWithParam<PhotoCase>
{
};

void PrintTo(const PhotoCase& c, std::ostream* out)
{
    *out << c.name;
}

} // namespace

TEST_P(PhotoReference, MatchesTheLibraryCommandLineOnARealPhoto)
{
    const PhotoCase& c = GetParam();
    TempDir dir;
    const std::string reference = dir.file("reference.png");
    // Without the reference file there is nothing to compare, so a failed command ends the test.
    // 16 bits keep rounding in the file far below the tolerance.
    ASSERT_EQ(runCommand("convert '" + photo() + "' " + c.convertArgs(dir) + " -depth 16 '" + reference + "'"), 0);

    Image image(photo());
    std::unique_ptr<Processor> processor(c.processor());
    processor->run(&image);
    EXPECT_EQ(processor->errorText(), "");
    const Magick::Image result = asWritten(image.magick(), dir.file("result.png"));
    // Read again from disk because the run changed the loaded image in place. The settings must
    // move a channel by more than 5 of 255, ten times the tolerance, so a processor that does
    // nothing cannot pass.
    const Magick::Image original(photo());
    EXPECT_GT(maxChannelDifference(result, original), 5.0) << "the settings change the photo";
    EXPECT_LE(maxChannelDifference(result, Magick::Image(reference)), c.tolerance);
}

INSTANTIATE_TEST_SUITE_P(ToneCorrections, PhotoReference, testing::ValuesIn(photoCases),
                         [](const testing::TestParamInfo<PhotoCase>& info) { return info.param.name; });
