// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include <gtest/gtest.h>

#include "main/processor_manager.h"
#include "processors/auto_contrast.h"
#include "processors/auto_gamma.h"
#include "processors/blur.h"
#include "processors/brightness_contrast.h"
#include "processors/charcoal.h"
#include "processors/emboss.h"
#include "processors/negate.h"
#include "processors/noise.h"
#include "processors/oil_paint.h"
#include "processors/pixelate.h"
#include "processors/posterize.h"
#include "processors/sepia.h"
#include "processors/solarize.h"
#include "support/fixtures.h"
#include "support/image_checks.h"
#include "support/operation_test_support.h"

namespace {

// Runs single image operations on small generated images and checks their pixels, error texts,
// progress reports and aborts. The table at the top pairs each processor with shell arguments for
// the convert command; both sides read the same input file and the two results are compared. The
// later tests build processors directly, setting parameters and any callback before the run,
// because the callback's log or watch object collects what the checks read afterwards. One test
// goes through a ProcessorManager instead, to see how an abort ends a whole run.
struct SingleCallCase {
    const char* name;
    // Each call makes a new processor, and the test that calls it takes ownership through a
    // unique_ptr.
    std::function<Processor*()> processor;
    const char* convertArgs;
    // The input's size, which the geometry in convertArgs depends on: halving 32 x 24 needs
    // "-scale 16x12!". The 5 x 3 case halves to 2.5 and 1.5 and expects 3 x 2; the width is what
    // tells the rounding rules apart, since rounding to even would give 2.
    size_t width;
    size_t height;
    double tolerance;  // largest channel difference on the 0..255 scale
};

// The library's own command line, which uses the same calls, is the reference.
const SingleCallCase singleCallCases[] = {
    {"brightness_contrast", make<BrightnessContrastProcessor>([](auto& p) { p.brightness = 0.3; p.contrast = -0.2; }),
     "-brightness-contrast 30x-20", 32, 24, 0.5},
    {"sepia", make<SepiaProcessor>(), "-sepia-tone 52428", 32, 24, 0.5},
    {"charcoal", make<CharcoalProcessor>(), "-charcoal 0x3", 32, 24, 0.5},
    {"oil_paint", make<OilPaintProcessor>(), "-paint 3", 32, 24, 0.5},
    {"emboss", make<EmbossProcessor>([](auto& p) { p.radius = 1.5; }), "-emboss 0x1.5", 32, 24, 0.5},
    {"solarize_at_32767", make<SolarizeProcessor>(), "-solarize 32767", 32, 24, 0.5},
    {"negate", make<NegateProcessor>(), "-negate", 32, 24, 0.5},
    {"posterize", make<PosterizeProcessor>([](auto& p) { p.levels = 3; }), "-posterize 3", 32, 24, 0.5},
    {"gaussian_blur", make<BlurProcessor>([](auto& p) { p.radius = 2.0; }), "-blur 0x2", 32, 24, 0.5},
    {"motion_blur", make<BlurProcessor>([](auto& p) { p.radius = 3.0; p.angle = 30.0; p.motion = true; }),
     "-motion-blur 0x3+30", 32, 24, 0.5},
    {"rotational_blur", make<BlurProcessor>([](auto& p) { p.angle = 10.0; p.rotational = true; }),
     "-rotational-blur 10", 32, 24, 0.5},
    {"pixelate_half", make<PixelateProcessor>(), "-scale 16x12! -scale 32x24! +repage", 32, 24, 0.5},
    {"pixelate_5x3_rounds_away_from_zero", make<PixelateProcessor>(), "-scale 3x2! -scale 5x3! +repage", 5, 3, 0.5},
    {"pixelate_whole", make<PixelateProcessor>([](auto& p) { p.factor = 1.0; }), "-scale 1x1! -scale 32x24! +repage",
     32, 24, 0.5},
    {"auto_contrast_clipping", make<AutoContrastProcessor>([](auto& p) { p.clipLow = 0.05; p.clipHigh = 0.1; }),
     "-contrast-stretch 5x10%", 32, 24, 0.5},
    {"auto_contrast_without_clipping", make<AutoContrastProcessor>(), "-contrast-stretch 0x0%", 32, 24, 0.5},
    {"auto_gamma", make<AutoGammaProcessor>(), "-auto-gamma", 32, 24, 0.5},
};

class SingleCallReference : public testing::TestWithParam<SingleCallCase>
{
};

} // namespace

// Both sides start from the same written file rather than from the gradient in memory, so whatever
// the write does to the pixels is common to both and can't show up as a difference.
TEST_P(SingleCallReference, MatchesTheLibraryCommandLine)
{
    const SingleCallCase& c = GetParam();
    TempDir dir;
    const std::string input = dir.file("in.png");
    const std::string reference = dir.file("reference.png");
    gradientImage(c.width, c.height).write(input);
    // Without a reference there is nothing to compare, so a failing command ends the test here.
    // The quotes keep the paths whole in the shell, while convertArgs stays unquoted so that it
    // splits into several arguments.
    ASSERT_EQ(runCommand("convert '" + input + "' " + c.convertArgs + " -depth 16 '" + reference + "'"), 0);

    Image image(input);
    std::unique_ptr<Processor> processor(c.processor());
    processor->run(&image);
    EXPECT_EQ(processor->errorText(), "");
    // The result takes a trip through a file as the reference did. A tolerance of 0.5 on the
    // 0..255 scale is about 128 steps of a 16-bit channel, less than one 8-bit step.
    EXPECT_LE(maxChannelDifference(asWritten(image.magick(), dir.file("result.png")), Magick::Image(reference)),
              c.tolerance);
}

// The case name becomes part of the test's name, so googletest needs it to be unique and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Operations, SingleCallReference, testing::ValuesIn(singleCallCases),
                         [](const testing::TestParamInfo<SingleCallCase>& info) { return info.param.name; });

// A parameter out of range must not escape from run(): it ends the run and leaves the broken
// condition as the error text. The text is compared whole, so rewording a condition in a processor
// means changing its row here. Several rows sit close to the limit, such as 1 posterize level
// where 2 is the least.
TEST(SingleCallOperations, PreconditionFailuresBecomeTheErrorText)
{
    const struct {
        std::function<Processor*()> processor;
        const char* text;
    } cases[] = {
        {make<BrightnessContrastProcessor>([](auto& p) { p.contrast = -1.5; }),
         "brightness >= -1.0 && brightness <= 1.0 && contrast >= -1.0 && contrast <= 1.0"},
        {make<SepiaProcessor>([](auto& p) { p.threshold = 1.2; }), "threshold >= 0 && threshold <= 1"},
        {make<CharcoalProcessor>([](auto& p) { p.thickness = -1; }), "thickness >= 0"},
        {make<OilPaintProcessor>([](auto& p) { p.radius = -1; }), "radius >= 0"},
        {make<EmbossProcessor>([](auto& p) { p.radius = -0.5; }), "radius >= 0"},
        {make<SolarizeProcessor>([](auto& p) { p.factor = 1.0; }), "factor >= 0 && factor <= 0.999"},
        {make<PosterizeProcessor>([](auto& p) { p.levels = 1; }), "levels >= 2 && levels <= 255"},
        {make<NoiseProcessor>([](auto& p) { p.intensity = 4.5; }), "intensity >= 0 && intensity <= 4"},
        {make<PixelateProcessor>([](auto& p) { p.factor = -0.1; }), "factor >= 0 && factor <= 1"},
    };
    for (const auto& c : cases) {
        Image image(gradientImage(8, 6));
        std::unique_ptr<Processor> processor(c.processor());
        processor->run(&image);
        EXPECT_EQ(processor->errorText(), c.text);
        // An abort that was asked for sets this too, but leaves the error text empty, as the abort
        // tests below expect. The text is what tells a failure from an abort.
        EXPECT_TRUE(processor->isAborted()) << c.text;
        EXPECT_TRUE(processor->isFinished()) << c.text;
    }
}

// The rows separate three outcomes: intensity 0 reports no status and changes nothing,
// distribution 2 reports its status yet leaves the pixels alone, and the last two rows change the
// image and set the attenuation.
TEST(SingleCallOperations, NoiseByIntensityAndDistribution)
{
    const struct {
        double intensity;
        int distribution;
        bool statusReported;
        bool changed;
        const char* attenuation;
    } cases[] = {
        {0.0, 0, false, false, ""},
        {0.0, 1, false, false, ""},
        {1.0, 2, true, false, ""},
        {1.0, 0, true, true, "100"},
        {1.5, 1, true, true, "10"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "intensity " << c.intensity << ", distribution " << c.distribution);
        const Magick::Image original = gradientImage(16, 12);
        Image image(original);
        NoiseProcessor noise;
        noise.intensity = c.intensity;
        noise.distribution = c.distribution;
        TextLog log;
        // The callback receives the log only as an untyped pointer, so the log has to stay alive
        // until the run has ended.
        noise.setCallback(&TextLog::record, &log);
        noise.run(&image);
        EXPECT_EQ(noise.errorText(), "");
        const std::vector<std::string> texts = log.texts();
        EXPECT_EQ(std::find(texts.begin(), texts.end(), "Adding noise") != texts.end(), c.statusReported);
        // There is no tolerance here: a row marked unchanged must match the original in every
        // channel.
        EXPECT_EQ(maxChannelDifference(image.magick(), original) > 0.0, c.changed);
        // The attenuation is passed to the library as an artifact on the image and is still there
        // after the run. An artifact that was not set reads as an empty string.
        EXPECT_EQ(image.magick().artifact("attenuate"), c.attenuation);
    }
}

// Zero lies within the accepted range of 0 to 1, unlike the -0.1 that fails above, so it has to be
// a run that does nothing, without even a status text.
TEST(SingleCallOperations, PixelateWithFactorZeroLeavesImageAndProgressAlone)
{
    const Magick::Image original = gradientImage(16, 12);
    Image image(original);
    PixelateProcessor pixelate;
    pixelate.factor = 0.0;
    TextLog log;
    pixelate.setCallback(&TextLog::record, &log);
    pixelate.run(&image);
    EXPECT_TRUE(log.texts().empty());
    EXPECT_EQ(maxChannelDifference(image.magick(), original), 0.0);
}

TEST(SingleCallOperations, PixelateWithFactorOneMakesOneColour)
{
    TempDir dir;
    Image image(gradientImage(16, 12));
    PixelateProcessor pixelate;
    pixelate.factor = 1.0;
    pixelate.run(&image);
    const Magick::Image result = asWritten(image.magick(), dir.file("result.png"));
    // The flat image takes its colour from the result's own first pixel, so this checks that all
    // pixels are equal, not which colour they have. The pixelate_whole case compares the colour
    // with the command line.
    const Magick::Image flat(Magick::Geometry(16, 12), result.pixelColor(0, 0));
    EXPECT_EQ(maxChannelDifference(result, flat), 0.0);
}

// With both flags set, the expected image comes from rotationalBlur alone, so the radius of 3 must
// have no effect on the pixels.
TEST(SingleCallOperations, RotationalBlurWinsOverMotionBlur)
{
    BlurProcessor both;
    both.radius = 3.0;
    both.angle = 15.0;
    both.motion = true;
    both.rotational = true;
    EXPECT_EQ(both.weight(), 4.0);
    TempDir dir;
    Image image(gradientImage(24, 16));
    both.run(&image);

    Magick::Image expected = gradientImage(24, 16);
    expected.rotationalBlur(15.0);
    EXPECT_EQ(maxChannelDifference(asWritten(image.magick(), dir.file("result.png")),
                                   asWritten(expected, dir.file("expected.png"))),
              0.0);
}

// The scale tells the processor how far its image has been reduced; it doesn't resize anything, as
// the expected image stays 24 x 16. A sigma is a length in pixels and shrinks with the image, 8 *
// 0.25 = 2, while an angle stays the same at any size.
TEST(SingleCallOperations, PreviewScalesOnlyTheBlurSigma)
{
    const struct {
        const char* name;
        std::function<Processor*()> processor;
        // Applies the direct library call, in place, to a fresh copy of the same gradient.
        std::function<void(Magick::Image&)> expected;
    } cases[] = {
        {"gaussian sigma 8 at 0.25 is 2", make<BlurProcessor>([](auto& p) { p.radius = 8.0; }),
         [](Magick::Image& m) { m.blur(0.0, 2.0); }},
        {"motion sigma 8 at 0.25 is 2", make<BlurProcessor>([](auto& p) { p.radius = 8.0; p.motion = true; }),
         [](Magick::Image& m) { m.motionBlur(0.0, 2.0, 0.0); }},
        {"rotational angle is not scaled", make<BlurProcessor>([](auto& p) { p.angle = 20.0; p.rotational = true; }),
         [](Magick::Image& m) { m.rotationalBlur(20.0); }},
        {"charcoal thickness is not scaled", make<CharcoalProcessor>(),
         [](Magick::Image& m) { m.charcoal(0.0, 3.0); }},
    };
    TempDir dir;
    for (const auto& c : cases) {
        Image image(gradientImage(24, 16));
        std::unique_ptr<Processor> processor(c.processor());
        processor->runPreview(&image, 0.25);
        Magick::Image expected = gradientImage(24, 16);
        c.expected(expected);
        EXPECT_EQ(maxChannelDifference(asWritten(image.magick(), dir.file("result.png")),
                                       asWritten(expected, dir.file("expected.png"))),
                  0.0)
            << c.name;
    }
}

namespace {

// Asks the abort from inside the blur's own progress, the first time the
// library reports it: the run is then inside the library's call, whatever
// the machine's speed.
struct AbortWatch {
    // Not owned. It must be set before the run starts, since watchRun calls abort() through it.
    ProcessorManager* manager = nullptr;
    bool blurStarted = false;
    bool abortAsked = false;
    // The last report that had a text; pure progress reports leave it alone, so the final status
    // survives them.
    std::string lastText;
};

// Reports with a text announce a status, those without one carry only progress. The text "Blur"
// arms the watch, and the first later progress above 0 asks for the abort: "Blur", then 0.0, then
// 0.01 would abort at the third report.
void watchRun(double fraction, std::string text, void* data)
{
    AbortWatch* watch = static_cast<AbortWatch*>(data);
    if (text == "Blur") {
        watch->blurStarted = true;
    } else if (text.empty() && watch->blurStarted) {
        // Stages also report 0.0 when they merely begin, so only a fraction above 0 shows that
        // work is under way. The flag keeps the abort to a single request.
        if (!watch->abortAsked && fraction > 0.0) {
            watch->abortAsked = true;
            watch->manager->abort();
        }
    }
    if (!text.empty()) {
        watch->lastText = text;
    }
}

} // namespace

TEST(SingleCallOperations, AnAbortInsideALongBlurEndsTheRunAsAbortedWithNoResult)
{
    // Unaborted, this blur takes several seconds.
    Image input(Magick::Image(Magick::Geometry(2500, 2500), Magick::Color("orange")));
    ProcessorManager manager("");
    // The manager is given the address of the image, which is declared first and so outlives it.
    manager.setInputImage(&input);
    BlurProcessor blur;
    blur.radius = 60.0;
    // Has to match the text that watchRun waits for; otherwise no abort is asked for and the whole
    // blur is computed.
    blur.setName("Blur");
    manager.addProcessor(&blur);
    AbortWatch watch;
    watch.manager = &manager;
    manager.setCallback(&watchRun, &watch);

    manager.process();

    // If the abort was never asked for, the checks below would say nothing about aborting, so the
    // test stops here.
    ASSERT_TRUE(watch.abortAsked);
    EXPECT_EQ(watch.lastText, "Aborted");
    EXPECT_FALSE(manager.isRunning());
    EXPECT_FALSE(manager.hasResult());
    EXPECT_EQ(manager.processors()[0]->errorText(), "");
}

TEST(SingleCallOperations, PixelateReportsEachOfItsStages)
{
    Image image(gradientImage(4, 2));
    PixelateProcessor pixelate;
    TextLog log;
    pixelate.setCallback(&TextLog::record, &log);
    pixelate.run(&image);
    // The leaf's own progress takes up the first 0.99 of the run, so the scale up's end at 0.9 of
    // the leaf is reported as 0.9 * 0.99 = 0.891, and the leaf's end as 0.99. Only the run's end
    // reports 1.0. The list holds for this 4 x 2 input and for this order of stages.
    const std::vector<std::pair<double, std::string>> expected = {
        {0.0, ""},            // the leaf begins
        {0.0, "Pixelating"},  // the status, before anything is done
        {0.0, ""},            // the scale down begins: up to 0.45 of the leaf
        {0.0, ""},            // ... and its own progress
        {0.0, ""},            // the scale up begins at what the scale down reached: up to 0.9
        {0.0, ""},            // ... and its own progress
        {0.891, ""},
        {0.891, ""},          // the repage: up to 1.0
        {0.99, ""},           // the operation's own end
        {0.99, ""},           // the leaf's end
        {0.99, ""},           // the last leaf's end
        {1.0, ""},            // the run's end
    };
    // The loop indexes the log by the expected list, so a different length must stop the test
    // first.
    ASSERT_EQ(log.entries.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(log.entries[i].first, expected[i].first, 1e-12) << i;
        EXPECT_EQ(log.entries[i].second, expected[i].second) << i;
    }
}

namespace {

// Asks the processor for an abort at the report of the number given.
struct AbortAtReport {
    Processor* processor;
    // Counted from one, as the report is logged before the comparison: 4 means the fourth report.
    size_t at;
    TextLog log;

    // Static, so that it can serve as a plain callback; the object itself arrives through data.
    static void record(double fraction, std::string text, void* data)
    {
        AbortAtReport* self = static_cast<AbortAtReport*>(data);
        TextLog::record(fraction, text, &self->log);
        // Equality rather than "at least" makes the request once, although reports still follow
        // the abort.
        if (self->log.entries.size() == self->at) {
            self->processor->abort();
        }
    }
};

} // namespace

TEST(SingleCallOperations, AbortDuringPixelateScaleDownSkipsTheScaleUp)
{
    Image image(gradientImage(4, 2));
    PixelateProcessor pixelate;
    // The fourth report comes from the library during the scale down.
    AbortAtReport abort{&pixelate, 4, {}};
    pixelate.setCallback(&AbortAtReport::record, &abort);
    pixelate.run(&image);
    EXPECT_TRUE(pixelate.isAborted());
    EXPECT_EQ(pixelate.errorText(), "");
    // Nothing after the abort but the run's end.
    ASSERT_EQ(abort.log.entries.size(), 5u);
    // The run closes with 1.0 even when aborted, so a full progress bar doesn't mean that there is
    // a finished result.
    EXPECT_DOUBLE_EQ(abort.log.entries.back().first, 1.0);
    // A complete run scales back up to 4 columns. After the abort the image is left as the scale
    // down had it, so an aborted run doesn't restore its input.
    EXPECT_NE(image.magick().columns(), 4u);
}
