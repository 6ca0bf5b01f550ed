// SPDX-License-Identifier: GPL-3.0-or-later
// What every colour operation owes: neutral settings leave the image alone,
// each pixel keeps its alpha, a preview agrees with the run, preconditions
// fail cleanly, clones run side by side, and where the operation is a known
// library chain, the library's command line gives the same picture.
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "processors/color_replace.h"
#include "processors/colorize.h"
#include "processors/decolorize.h"
#include "processors/grayscale.h"
#include "processors/hue_saturation.h"
#include "processors/photo_filter.h"
#include "processors/vignette.h"
#include "support/colour_fixtures.h"
#include "support/fixtures.h"
#include "support/operation_test_support.h"

namespace {

using ProcessorFactory = std::function<Processor*()>;

// One row of the table for the ChangingSettings tests. Every row runs through every one of those
// tests, so its settings must visibly change both alphaFixture and the gradient picture.
struct ColourCase
{
    const char* name;
    // Makes a new processor with the case's settings at each call. The caller owns the pointer;
    // the tests put it straight into a unique_ptr. A shared processor would carry state from one
    // test into the next.
    ProcessorFactory make;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ColourCase. Without it a failing test would print the parameter as raw bytes.
void PrintTo(const ColourCase& c, std::ostream* out)
{
    *out << c.name;
}

// Settings that change the image, one or more per operation.
const ColourCase changingCases[] = {
    {"grayscale", make<GrayscaleProcessor>()},
    {"grayscale_red_channel", make<GrayscaleProcessor>([](auto& p) { p.red = 1; p.green = -1; p.blue = -1; })},
    {"colorize_midtones", make<ColorizeProcessor>()},
    {"colorize_evenly", make<ColorizeProcessor>([](auto& p) { p.midtones = false; p.intensity = 0.7; })},
    {"hue_saturation_all", make<HueSaturationProcessor>([](auto& p) { p.hue = 40; p.saturation = 0.3; p.lightness = -0.1; })},
    {"hue_saturation_red", make<HueSaturationProcessor>([](auto& p) { p.colorIndex = 1; p.hue = 60; p.saturation = -0.5; })},
    {"hue_saturation_blue", make<HueSaturationProcessor>([](auto& p) { p.colorIndex = 5; p.lightness = 0.4; })},
    {"color_replace", make<ColorReplaceProcessor>([](auto& p) {
         // With replaceVal off, the pixels found take the blue's hue and saturation but keep their
         // own lightness. The wide fuzz has to catch some pixels of both test pictures, or the
         // checks that something changed would fail.
         p.findColorRed = 230; p.findColorGreen = 40; p.findColorBlue = 30; p.fuzz = 60;
         p.replaceColorRed = 0; p.replaceColorGreen = 0; p.replaceColorBlue = 255; p.replaceVal = false;
     })},
    {"color_replace_inverted", make<ColorReplaceProcessor>([](auto& p) {
         // The same search inverted: here the pixels outside the tolerance are recoloured and the
         // near reds stay.
         p.findColorRed = 230; p.findColorGreen = 40; p.findColorBlue = 30; p.fuzz = 60; p.invert = true;
         p.replaceColorGreen = 200;
     })},
    {"photo_filter_kelvin", make<PhotoFilterProcessor>()},
    {"photo_filter_lomo", make<PhotoFilterProcessor>([](auto& p) { p.filter = 1; })},
    {"photo_filter_nashville", make<PhotoFilterProcessor>([](auto& p) { p.filter = 2; })},
    {"photo_filter_gotham", make<PhotoFilterProcessor>([](auto& p) { p.filter = 3; })},
    {"vignette", make<VignetteProcessor>()},
    {"decolorize", make<DecolorizeProcessor>()},
    {"decolorize_midtones_by_hue_distance", make<DecolorizeProcessor>([](auto& p) { p.midtones = true; p.dynamic = true; p.intensity = 2; })},
    {"decolorize_measured", make<DecolorizeProcessor>([](auto& p) { p.autoDetect = true; p.maxHueDeviation = 180; })},
    {"vignette_tinted_inset", make<VignetteProcessor>([](auto& p) {
         p.radius = 4; p.opacity = 0.6; p.colorRed = 200; p.colorGreen = 40; p.colorBlue = 90; p.offsetX = 40; p.offsetY = 20;
     })},
};

// One row of the table for the NeutralSettings test, kept apart from ColourCase because it also
// says which pictures the settings are neutral for.
struct NeutralCase
{
    const char* name;
    ProcessorFactory make;
    // Neutral for grey pictures only.
    bool greyOnly;
};

void PrintTo(const NeutralCase& c, std::ostream* out)
{
    *out << c.name;
}

// Settings under which the operation leaves the picture as it was.
const NeutralCase neutralCases[] = {
    {"grayscale_of_a_grey_image", make<GrayscaleProcessor>(), true},
    {"colorize_midtones_at_0", make<ColorizeProcessor>([](auto& p) { p.intensity = 0; }), false},
    {"colorize_evenly_at_0", make<ColorizeProcessor>([](auto& p) { p.intensity = 0; p.midtones = false; }), false},
    {"hue_saturation_all_at_0", make<HueSaturationProcessor>(), false},
    {"hue_saturation_magenta_at_0", make<HueSaturationProcessor>([](auto& p) { p.colorIndex = 6; }), false},
    {"color_replace_of_an_absent_colour", make<ColorReplaceProcessor>([](auto& p) {
         // A grey has three equal components, so magenta with no tolerance cannot match one. The
         // gradient picture must not contain pure magenta either.
         p.findColorRed = 255; p.findColorGreen = 0; p.findColorBlue = 255; p.fuzz = 0;
     }), false},
    {"color_replace_by_the_same_colour", make<ColorReplaceProcessor>([](auto& p) {
         // Here the colour is meant to be found: greyImage adds a pixel of exactly 128 for it, so
         // the replacement really runs and has to give back the same value.
         p.findColorRed = 128; p.findColorGreen = 128; p.findColorBlue = 128; p.fuzz = 0;
         p.replaceColorRed = 128; p.replaceColorGreen = 128; p.replaceColorBlue = 128;
     }), false},
    {"color_replace_of_transparency_without_alpha", make<ColorReplaceProcessor>([](auto& p) { p.findTransparent = true; }), false},
    {"photo_filter_unknown", make<PhotoFilterProcessor>([](auto& p) { p.filter = 4; }), false},
    {"photo_filter_negative", make<PhotoFilterProcessor>([](auto& p) { p.filter = -1; }), false},
    {"vignette_at_opacity_0", make<VignetteProcessor>([](auto& p) { p.opacity = 0; }), false},
    {"decolorize_at_0", make<DecolorizeProcessor>([](auto& p) { p.intensity = 0; }), false},
    {"decolorize_measured_at_0", make<DecolorizeProcessor>([](auto& p) { p.intensity = 0; p.autoDetect = true; }), false},
};

// Grey steps, so that also black and white keep a neutral setting neutral.
Magick::Image greyImage()
{
    std::vector<Rgba> pixels;
    // Gives 18 greys: 0, 15, 30 and so on up to 255.
    for (int v = 0; v <= 255; v += 15) {
        pixels.push_back({static_cast<double>(v), static_cast<double>(v), static_cast<double>(v)});
    }
    // The steps of 15 pass from 120 to 135, so the grey that color_replace_by_the_same_colour
    // looks for has to be added by hand.
    pixels.push_back({128, 128, 128});
    return pixelRow(pixels);
}

// Renders one new processor on an image made from the input and returns the picture. The default
// scale means a full run; any other scale goes through runPreview. An error text is reported as a
// failure, but the picture is still returned, so the caller's own checks run as well.
Magick::Image run(const ProcessorFactory& make, const Magick::Image& input, double scale = 1.0)
{
    Image image(input);
    std::unique_ptr<Processor> processor(make());
    if (scale == 1.0) {
        processor->run(&image);
    } else {
        processor->runPreview(&image, scale);
    }
    EXPECT_EQ(processor->errorText(), "");
    return image.magick();
}

// Mean difference of the colour channels, on the 0..255 scale.
double meanChannelDifference(const Magick::Image& a, const Magick::Image& b)
{
    // Three samples per pixel. Both buffers take their size from the first image, so the two
    // images must have the same width and height.
    const size_t n = a.columns() * a.rows() * 3;
    std::vector<float> pa(n), pb(n);
    // This overload of write is not const, so it is called on copies of the const arguments.
    Magick::Image ca(a), cb(b);
    ca.write(0, 0, a.columns(), a.rows(), "RGB", Magick::FloatPixel, pa.data());
    cb.write(0, 0, b.columns(), b.rows(), "RGB", Magick::FloatPixel, pb.data());
    double sum = 0;
    for (size_t i = 0; i < n; ++i) {
        sum += std::fabs(static_cast<double>(pa[i]) - pb[i]);
    }
    // Float pixels run from 0 to 1, so the mean is multiplied by 255 to give levels: a mean
    // difference of 0.01 becomes 2.55, above the limit of 2 in the preview test.
    return sum / n * 255.0;
}

// Empty on purpose: it only ties the TEST_P tests to the type of their table row, which they read
// with GetParam().
class ChangingSettings : public testing::TestWithParam<ColourCase>
{
};

class NeutralSettings : public testing::TestWithParam<NeutralCase>
{
};

} // namespace

TEST_P(NeutralSettings, LeaveThePictureAsItWas)
{
    std::vector<Magick::Image> inputs = {greyImage()};
    // Grayscale, for one, leaves only grey pictures alone, so its row must skip the coloured
    // gradient.
    if (!GetParam().greyOnly) {
        inputs.push_back(gradientImage(16, 12));
    }
    for (const Magick::Image& input : inputs) {
        const Magick::Image result = run(GetParam().make, input);
        // With 16-bit channels one step is 1/257 = 0.0039 of a level, so this limit lets through a
        // rounding error of two steps but no visible change.
        EXPECT_LE(maxChannelDifference(result, input), 0.01);
        // Neither input has an alpha channel, and a neutral operation must not add one.
        EXPECT_FALSE(result.matte());
    }
}

TEST_P(ChangingSettings, EveryPixelKeepsItsAlpha)
{
    const Magick::Image input = alphaFixture();
    const Magick::Image result = run(GetParam().make, input);
    // Without an alpha channel in the result, the comparison of alphas below would mean nothing.
    ASSERT_TRUE(result.matte());
    // An operation that did nothing would keep every alpha too, so the test first makes sure that
    // the picture changed.
    EXPECT_GT(maxChannelDifference(result, input), 1.0) << "the settings change nothing";
    const std::vector<Rgba> before = rowPixels(input);
    const std::vector<Rgba> after = rowPixels(result);
    for (size_t i = 0; i < before.size(); ++i) {
        EXPECT_NEAR(after[i].alpha, before[i].alpha, 0.01) << "pixel " << i;
    }
}

TEST_P(ChangingSettings, AnOpaqueImageStaysWithoutAlpha)
{
    const Magick::Image input = gradientImage(16, 12);
    const Magick::Image result = run(GetParam().make, input);
    EXPECT_GT(maxChannelDifference(result, input), 1.0) << "the settings change nothing";
    EXPECT_FALSE(result.matte());
}

// The preview runs on the reduced image with the scale of the reduction; its
// picture must be the run's picture reduced alike.
TEST_P(ChangingSettings, PreviewOfTheReducedImageAgreesWithTheRunReduced)
{
    // A smooth picture, so that reducing it commutes with a pixel's change
    // and only what depends on the image's size can differ.
    const Magick::Image photo = gradientImage(400, 260);
    Magick::Image reduced(photo);
    // The exclamation mark makes the size exact instead of fitting it to the aspect ratio. 400 x
    // 260 times 0.25 is 100 x 65, so the reduction agrees with the scale handed to the preview
    // below.
    reduced.resize(Magick::Geometry("100x65!"));

    Magick::Image full = run(GetParam().make, photo);
    full.resize(Magick::Geometry("100x65!"));
    const Magick::Image preview = run(GetParam().make, reduced, 0.25);
    // The mean is compared rather than the largest difference, so a few stray pixels do not decide
    // the result, while a radius or offset left unscaled would shift a large area.
    EXPECT_LE(meanChannelDifference(preview, full), 2.0);
}

// Clones of one processor rendering at once, as the preview workers and the
// batch run do, make what one alone makes.
TEST_P(ChangingSettings, ClonesRunningAtOnceMakeWhatOneMakes)
{
    const Magick::Image input = gradientImage(64, 48);
    const Magick::Image alone = run(GetParam().make, input);
    // Declared before the threads and joined before it goes away, because both threads clone it
    // through a reference.
    std::unique_ptr<Processor> master(GetParam().make());
    // Sized before any thread starts. Each thread writes to its own element, so no lock is needed,
    // but the vector must not grow while they run.
    std::vector<Magick::Image> results(2);
    std::vector<std::thread> threads;
    for (Magick::Image& result : results) {
        threads.emplace_back([&master, &input, &result] {
            // The clone is made inside the thread, so clone() itself is also called on the master
            // by two threads at once.
            std::unique_ptr<Processor> clone(master->clone());
            Image image(input);
            // A preview at scale 1.0 is compared with a picture made by run(), so the two paths
            // must also agree exactly at full size.
            clone->runPreview(&image, 1.0);
            result = image.magick();
        });
    }
    for (std::thread& thread : threads) {
        // Every thread must be joined before the results are read, and a thread still joinable
        // when destroyed would end the program.
        thread.join();
    }
    for (const Magick::Image& result : results) {
        EXPECT_EQ(maxChannelDifference(result, alone), 0.0);
    }
}

// The lambda uses the row's name as the end of the test name. GoogleTest accepts only letters,
// digits and underscores there, and each name must be unique within its table.
INSTANTIATE_TEST_SUITE_P(ColourOperations, ChangingSettings, testing::ValuesIn(changingCases),
                         [](const testing::TestParamInfo<ColourCase>& info) { return info.param.name; });
INSTANTIATE_TEST_SUITE_P(ColourOperations, NeutralSettings, testing::ValuesIn(neutralCases),
                         [](const testing::TestParamInfo<NeutralCase>& info) { return info.param.name; });

TEST(ColourOperations, EachReportsItsStatusTextAndWeighsItsShare)
{
    // The weight can depend on the settings: hue_saturation goes from 1.5 to 3.0 once a single
    // colour range is chosen, and decolorize from 3.0 to 4.0 when it measures the cast itself.
    const struct
    {
        ProcessorFactory make;
        double weight;
        const char* status;
    } cases[] = {
        {make<GrayscaleProcessor>(), 3.0, "Convert to grayscale"},
        {make<ColorizeProcessor>(), 2.0, "Apply color tint to the image"},
        {make<HueSaturationProcessor>([](auto& p) { p.hue = 10; }), 1.5, "Apply HSL correction"},
        {make<HueSaturationProcessor>([](auto& p) { p.hue = 10; p.colorIndex = 2; }), 3.0, "Apply HSL correction"},
        {make<ColorReplaceProcessor>(), 2.0, "Replace color by another color"},
        {make<PhotoFilterProcessor>(), 3.0, "Applying photo filter"},
        {make<VignetteProcessor>(), 2.0, "Apply vignette effect"},
        {make<DecolorizeProcessor>(), 3.0, "Remove color cast from the image"},
        {make<DecolorizeProcessor>([](auto& p) { p.autoDetect = true; }), 4.0, "Remove color cast from the image"},
    };
    for (const auto& c : cases) {
        Image image(gradientImage(8, 6));
        std::unique_ptr<Processor> processor(c.make());
        TextLog log;
        // Set before the run so that the status text is caught. The log is handed over as a plain
        // pointer and has to live until the run is over.
        processor->setCallback(&TextLog::record, &log);
        processor->run(&image);
        // Comparing whole lists also checks that the text is reported exactly once, with no other
        // text beside it.
        EXPECT_EQ(log.texts(), std::vector<std::string>{c.status});
        EXPECT_EQ(processor->weight(), c.weight) << c.status;
    }
}

TEST(ColourOperations, PreconditionFailuresBecomeTheErrorText)
{
    // Each row puts one value just outside its range, such as a hue of 181 where 180 is the limit.
    // The expected text is the checked condition word for word, so renaming a setting or
    // reordering the condition in a processor means changing it here too.
    const struct
    {
        ProcessorFactory make;
        const char* text;
    } cases[] = {
        {make<GrayscaleProcessor>([](auto& p) { p.green = 1.5; }),
         "red >= -1.0 && red <= 1.0 && green >= -1.0 && green <= 1.0 && blue >= -1.0 && blue <= 1.0"},
        {make<ColorizeProcessor>([](auto& p) { p.colorBlue = 256; }),
         "colorRed >= 0 && colorRed <= 255 && colorGreen >= 0 && colorGreen <= 255 && colorBlue >= 0 && "
         "colorBlue <= 255 && intensity >= 0.0 && intensity <= 1.0"},
        {make<HueSaturationProcessor>([](auto& p) { p.hue = 181; }),
         "hue >= -180.0 && hue <= 180.0 && saturation >= -1.0 && saturation <= 1.0 && lightness >= -1.0 && "
         "lightness <= 1.0 && rangeDegrees > 0 && leftRampDegrees >= 0 && rightRampDegrees >= 0"},
        {make<ColorReplaceProcessor>([](auto& p) { p.fuzz = -1; }),
         "findColorRed >= 0 && findColorRed <= 255 && findColorGreen >= 0 && findColorGreen <= 255 && "
         "findColorBlue >= 0 && findColorBlue <= 255 && replaceColorRed >= 0 && replaceColorRed <= 255 && "
         "replaceColorGreen >= 0 && replaceColorGreen <= 255 && replaceColorBlue >= 0 && "
         "replaceColorBlue <= 255 && fuzz >= 0 && fuzz <= 255"},
        {make<DecolorizeProcessor>([](auto& p) { p.autoDetectBorder = 0.3; }),
         "colorRed >= 0 && colorRed <= 255 && colorGreen >= 0 && colorGreen <= 255 && colorBlue >= 0 && "
         "colorBlue <= 255 && intensity >= 0.0 && intensity <= 2.0 && maxHueDeviation >= 0.0 && "
         "maxHueDeviation <= 180.0 && autoDetectBorder >= 0.0 && autoDetectBorder <= 0.25"},
        {make<VignetteProcessor>([](auto& p) { p.opacity = -0.1; }),
         "colorRed >= 0 && colorRed <= 255 && colorGreen >= 0 && colorGreen <= 255 && colorBlue >= 0 && "
         "colorBlue <= 255 && opacity >= 0.0 && opacity <= 1.0"},
    };
    for (const auto& c : cases) {
        Image image(gradientImage(8, 6));
        std::unique_ptr<Processor> processor(c.make());
        processor->run(&image);
        // The run must not let an exception out: the failure has to arrive as the error text, with
        // the processor marked as aborted.
        EXPECT_EQ(processor->errorText(), c.text);
        EXPECT_TRUE(processor->isAborted()) << c.text;
    }
}

namespace {

struct ColourReferenceCase
{
    const char* name;
    // The command's numbers follow from these settings. In the grayscale mix, 0.2, -0.6 and 0 give
    // weights 1.2, 0.4 and 1.0, which divided by their sum 2.6 are 0.4615385, 0.1538462 and
    // 0.3846154. For modulate, lightness -0.2 gives 80, saturation 0.25 gives 125, and hue -45
    // gives 100 - 45/180 * 100 = 75.
    ProcessorFactory make;
    // The command line between the photo and the result; "$W", "$H" stand
    // for the photo's size.
    const char* convertArgs;
    double tolerance;  // largest channel difference on the 0..255 scale
};

// The library's command line, running the operation's calls, is the
// reference on a real photograph.
const ColourReferenceCase colourReferenceCases[] = {
    {"grayscale_as_a_colour_matrix", make<GrayscaleProcessor>(),
     "-color-matrix '0.2126 0.7152 0.0722 0.2126 0.7152 0.0722 0.2126 0.7152 0.0722'", 0.5},
    {"grayscale_mix_as_a_colour_matrix", make<GrayscaleProcessor>([](auto& p) { p.red = 0.2; p.green = -0.6; p.blue = 0; }),
     "-color-matrix '0.4615385 0.1538462 0.3846154 0.4615385 0.1538462 0.3846154 0.4615385 0.1538462 0.3846154'", 0.5},
    {"colorize_tint", make<ColorizeProcessor>(), "-fill 'rgb(236,138,0)' -tint 50", 0.5},
    {"colorize_evenly", make<ColorizeProcessor>([](auto& p) { p.midtones = false; p.intensity = 0.3; p.colorBlue = 90; }),
     "-fill 'rgb(236,138,90)' -colorize 30", 0.5},
    {"hue_saturation_modulate", make<HueSaturationProcessor>([](auto& p) { p.hue = -45; p.saturation = 0.25; p.lightness = -0.2; }),
     "-modulate 80,125,75", 0.5},
    {"photo_filter_kelvin", make<PhotoFilterProcessor>(),
     "-auto-gamma -modulate 120,50,100 \\( -size $Wx$H 'xc:rgba(255,153,0,0.5)' \\) -compose Multiply -composite", 0.5},
    {"photo_filter_lomo", make<PhotoFilterProcessor>([](auto& p) { p.filter = 1; }),
     "-channel R -level 21845,43690 -channel G -level 21845,43690 +channel", 0.5},
    {"photo_filter_nashville", make<PhotoFilterProcessor>([](auto& p) { p.filter = 2; }),
     "-level 0,60652,1.3 -channel G +level 9509,65535 -channel B +level 34181,65535 +channel "
     "-brightness-contrast 6x12 -channel G -level 3341,65535 -channel B -level 22616,65535 +channel "
     "-brightness-contrast -6x5 -channel R +level 1028,65535 -channel B +level 3598,65535 +channel "
     "\\( -size $Wx$H xc:'#f7daae' \\) -compose Multiply -composite",
     // The command line clamps the result of -brightness-contrast; the call
     // keeps the values beyond the range, which the next steps move.
     4.5},
    {"photo_filter_gotham", make<PhotoFilterProcessor>([](auto& p) { p.filter = 3; }),
     "-modulate 120,10,100 -fill '#222b6d' -colorize 20 -gamma 0.5 +contrast +contrast", 0.5},
    // At full size a blur above one pixel is made on a mask of half the size
    // (225 x 150 for the 451 x 300 photo), its sigma and insets halved.
    {"vignette", make<VignetteProcessor>([](auto& p) {
         // In the command below, radius 30 becomes a sigma of 15, and the ellipse radii are 226/2
         // - 60/2 = 83 and 150/2 - 30/2 = 60. The mask is drawn with 15 extra pixels on each side,
         // 256 x 180, so that the blur has room at the edges, and the crop then takes that border
         // off.
         p.radius = 30; p.opacity = 0.7; p.colorRed = 20; p.colorGreen = 40; p.colorBlue = 80; p.offsetX = 60; p.offsetY = 30;
     }),
     "\\( -size $Wx$H 'xc:rgb(20,40,80)' \\( -size 256x180 xc:white -fill black -draw 'ellipse 128,90 83,60 0,360' "
     "-blur 0x15 -type grayscale -evaluate multiply 0.7 -crop 226x150+15+15 +repage -resize $Wx$H! \\) "
     "-compose CopyOpacity -composite \\) -compose Over -composite",
     1.0},
};

class CommandLineReference : public testing::TestWithParam<ColourReferenceCase>
{
};

void PrintTo(const ColourReferenceCase& c, std::ostream* out)
{
    *out << c.name;
}

// The text with every `from` in it made `to`.
std::string substituted(std::string text, const std::string& from, const std::string& to)
{
    // The search goes on behind the inserted text, so a replacement that contains the searched
    // text is not replaced again. The searched text must not be empty: it would be found at every
    // position and the loop would never end.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

} // namespace

TEST_P(CommandLineReference, MatchesTheLibraryCommandLineOnAPhoto)
{
    const ColourReferenceCase& c = GetParam();
    TempDir dir;
    const std::string photo = testPhotoPath("chelsea.png");
    const std::string reference = dir.file("reference.png");
    Image image(photo);
    // Taken before the processor runs, as the run works on this same image.
    const std::string size = std::to_string(image.magick().columns()) + "x" + std::to_string(image.magick().rows());
    const std::string args = substituted(substituted(c.convertArgs, "$Wx$H", size), "$W", size);
    // Writing 16 bits keeps the reference from being rounded to whole levels, which alone could
    // use up a tolerance of 0.5. A failed command stops the test before the missing reference is
    // read.
    ASSERT_EQ(runCommand("convert '" + photo + "' " + args + " -depth 16 '" + reference + "'"), 0) << args;

    std::unique_ptr<Processor> processor(c.make());
    processor->run(&image);
    EXPECT_EQ(processor->errorText(), "");
    EXPECT_LE(maxChannelDifference(asWritten(image.magick(), dir.file("result.png")), Magick::Image(reference)),
              c.tolerance);
}

INSTANTIATE_TEST_SUITE_P(ColourOperations, CommandLineReference, testing::ValuesIn(colourReferenceCases),
                         [](const testing::TestParamInfo<ColourReferenceCase>& info) { return info.param.name; });
