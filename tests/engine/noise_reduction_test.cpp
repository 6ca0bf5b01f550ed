// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "processors/auto_denoise.h"
#include "processors/denoise.h"
#include "support/fixtures.h"
#include "support/pixel_fixtures.h"

namespace {

// One configured noise reducer for the shared tests. The name also becomes part of the test's
// name, so it must be unique and hold only letters, digits and underscores.
struct NoiseCase
{
    const char* name;
    // Makes a new processor at each call; the caller owns it.
    std::function<Processor*()> make;
};

// Found by GoogleTest through the argument's type, so a failure shows the case's name instead of
// the raw bytes of the struct.
void PrintTo(const NoiseCase& c, std::ostream* out)
{
    *out << c.name;
}

// Each operation appears with its default settings and with settings of its own; a new entry here
// goes through all the NoiseReduction tests.
const NoiseCase noiseCases[] = {
    {"denoise", [] { return new DenoiseProcessor(); }},
    {"denoise_soft", [] {
         DenoiseProcessor* p = new DenoiseProcessor();
         p->threshold = 0.08;
         p->softness = 0.3;
         return p;
     }},
    {"auto_denoise", [] { return new AutoDenoiseProcessor(); }},
    {"auto_denoise_strong", [] {
         AutoDenoiseProcessor* p = new AutoDenoiseProcessor();
         p->strength = 2.0;
         p->radius = 1.5;
         return p;
     }},
};

// The operation run over a copy of the image; its error text must be empty.
Magick::Image processed(Processor* processor, const Magick::Image& input)
{
    Image image(input);
    processor->run(&image);
    // A non-fatal check: the image is returned even after an error, so the caller's own
    // comparisons still run.
    EXPECT_EQ(processor->errorText(), "");
    return image.magick();
}

class NoiseReduction : public testing::TestWithParam<NoiseCase>
{
protected:
    Magick::Image run(const Magick::Image& input)
    {
        // A fresh processor for each run, so a test that calls run() twice carries no state from
        // the first image to the second.
        std::unique_ptr<Processor> processor(GetParam().make());
        return processed(processor.get(), input);
    }
};

} // namespace

TEST_P(NoiseReduction, LowersTheNoiseOfANoisyPhoto)
{
    const Magick::Image clean = photoFixture("chelsea.png", 256, 192);
    const Magick::Image noisy = withGaussianNoise(clean, 0.04, 7);
    const double before = rmsDifference(noisy, clean);
    const double after = rmsDifference(run(noisy), clean);
    // The result must be at least a fifth nearer to the clean photo than the noisy input was: a
    // distance of 0.040 has to fall below 0.032. Being a ratio, the limit does not depend on how
    // strong the added noise measures.
    EXPECT_LT(after, before * 0.8) << "noise " << before << " became " << after;
}

TEST_P(NoiseReduction, LeavesFlatAreasUnchanged)
{
    const Magick::Image flat(Magick::Geometry(24, 16), Magick::ColorRGB(0.3, 0.5, 0.7));
    const Magick::Image result = run(flat);
    EXPECT_TRUE(allFinite(result));
    EXPECT_LE(maxChannelDifference(result, flat), 0.01);

    // Beside noise, a flat area's variance comes out of the subtraction as
    // about 0, either side of it; the wavelets' widest scales reach it a
    // little.
    Magick::Image halfNoisy = flat;
    // The noisy patch is 12 columns wide and goes in at column 12 of 24, so columns 0 to 11 stay
    // flat.
    halfNoisy.composite(withGaussianNoise(Magick::Image(Magick::Geometry(12, 16), Magick::ColorRGB(0.3, 0.5, 0.7)),
                                          0.05, 17),
                        12, 0, Magick::CopyCompositeOp);
    const Magick::Image smoothed = run(halfNoisy);
    EXPECT_TRUE(allFinite(smoothed));
    Magick::Image flatPart = smoothed;
    // Only columns 0 to 5 are compared, which leaves six flat columns between them and the noise.
    // Smoothing mixes pixels across the seam, so the columns next to it may rightly change.
    flatPart.crop(Magick::Geometry(6, 16));
    EXPECT_LE(maxChannelDifference(flatPart, Magick::Image(Magick::Geometry(6, 16), Magick::ColorRGB(0.3, 0.5, 0.7))),
              0.5);
}

TEST_P(NoiseReduction, KeepsEveryPixelsAlpha)
{
    const Magick::Image input = withAlphaThirds(withGaussianNoise(photoFixture("coffee.png", 48, 32), 0.05, 3));
    const Magick::Image result = run(input);
    ASSERT_TRUE(result.matte());
    // Compared exactly, without a tolerance: alpha must come through untouched, not merely close.
    EXPECT_EQ(channelValues(result, "A"), channelValues(input, "A"));
    // The colours of the opaque third are still denoised.
    EXPECT_GT(maxChannelDifference(result.separate(Magick::RedChannel), input.separate(Magick::RedChannel)), 1.0);
}

TEST_P(NoiseReduction, ImagesOfOneRowOrColumnComeThroughUnharmed)
{
    // One pixel has no neighbours, a single row or column has them along one axis only, and 2 x 2
    // is the smallest size with both. The finite check catches what a division by a zero variance
    // or weight would leave behind.
    for (const Magick::Geometry& size : {Magick::Geometry(1, 1), Magick::Geometry(1, 9), Magick::Geometry(9, 1),
                                         Magick::Geometry(2, 2)}) {
        const Magick::Image tiny = withGaussianNoise(Magick::Image(size, Magick::ColorRGB(0.5, 0.5, 0.5)), 0.1, 1);
        const Magick::Image result = run(tiny);
        EXPECT_EQ(result.columns(), size.width());
        EXPECT_EQ(result.rows(), size.height());
        EXPECT_TRUE(allFinite(result)) << size.width() << "x" << size.height();
    }
}

INSTANTIATE_TEST_SUITE_P(Operations, NoiseReduction, testing::ValuesIn(noiseCases),
                         [](const testing::TestParamInfo<NoiseCase>& info) { return info.param.name; });

TEST(Denoise, ThresholdZeroKeepsTheColoursAndAddsAnOpaqueAlpha)
{
    const Magick::Image input = withGaussianNoise(photoFixture("chelsea.png", 40, 30), 0.05, 5);
    DenoiseProcessor processor;
    processor.threshold = 0.0;
    const Magick::Image result = processed(&processor, input);
    ASSERT_TRUE(result.matte());
    EXPECT_LE(maxChannelDifference(result.separate(Magick::RedChannel), input.separate(Magick::RedChannel)), 0.01);
    // The assertion stops at the first wrong value instead of reporting up to 1,200 pixels.
    for (float alpha : channelValues(result, "A")) {
        ASSERT_EQ(alpha, 1.0f);
    }
}

// A reduced preview passes the library a softness of 1 - (1 - softness) x
// scale; the full-size run the softness itself.
TEST(Denoise, PreviewSoftensByItsScale)
{
    const Magick::Image input = withGaussianNoise(photoFixture("chelsea.png", 40, 30), 0.05, 9);
    // With softness 0.2 the formula gives 1 - 0.8 x 1 = 0.2 at full size, 1 - 0.8 x 0.5 = 0.6 at
    // half and 1 - 0.8 x 0.25 = 0.8 at a quarter.
    const struct
    {
        double scale;
        double librarySoftness;
    } cases[] = {{1.0, 0.2}, {0.5, 0.6}, {0.25, 0.8}};
    for (const auto& c : cases) {
        DenoiseProcessor processor;
        processor.threshold = 0.1;
        processor.softness = 0.2;
        Image image(input);
        processor.runPreview(&image, c.scale);
        Magick::Image reference = input;
        // The processor's threshold is a fraction, while the library is given it on the 16-bit
        // scale: 0.1 becomes 6553.5. It is the same at each preview scale; only the softness
        // changes.
        reference.waveletDenoise(65535 * 0.1, c.librarySoftness);
        EXPECT_LE(maxChannelDifference(image.magick().separate(Magick::GreenChannel),
                                       reference.separate(Magick::GreenChannel)),
                  0.01)
            << c.scale;
    }
}

// Strength 0 makes the gain 1 wherever the neighbourhood varies at all: the
// image comes back as it was (its smoothing formula is an identity then).
TEST(AutoDenoise, StrengthZeroKeepsThePixels)
{
    const Magick::Image input = withGaussianNoise(photoFixture("coffee.png", 64, 48), 0.03, 11);
    AutoDenoiseProcessor processor;
    processor.strength = 0.0;
    EXPECT_LE(maxChannelDifference(processed(&processor, input), input), 0.05);
}

// The smoothing only pulls towards the neighbourhood's mean, and more with
// more strength, never beyond it: each value lies between its own and the
// local mean's.
TEST(AutoDenoise, MoreStrengthSmoothsMoreButNoFurtherThanTheLocalMean)
{
    const Magick::Image clean = photoFixture("astronaut.png", 96, 96);
    const Magick::Image noisy = withGaussianNoise(clean, 0.06, 13);
    Magick::Image localMean = noisy;
    // Radius 0 lets the library choose the kernel size for a sigma of 2. The processor below keeps
    // its default radius, and the limits hold only while this blur matches the mean it uses, so a
    // changed default needs a change here too.
    localMean.blur(0.0, 2.0);
    const std::vector<float> own = channelValues(noisy, "RGB");
    const std::vector<float> mean = channelValues(localMean, "RGB");
    double previous = 1e9;
    // The strengths must rise, as each result has to lie nearer to the local mean than the one
    // before; the huge starting value lets the first one pass.
    for (double strength : {0.5, 1.0, 2.0, 3.0}) {
        AutoDenoiseProcessor processor;
        processor.strength = strength;
        const Magick::Image result = processed(&processor, noisy);
        const double fromMean = rmsDifference(result, localMean);
        EXPECT_LT(fromMean, previous) << strength;
        previous = fromMean;
        const std::vector<float> smoothed = channelValues(result, "RGB");
        size_t beyond = 0;
        for (size_t i = 0; i < smoothed.size(); ++i) {
            // For a pixel of 0.40 with a local mean of 0.50 the allowed range is 0.3999 to 0.5001:
            // 0.45 is fine, 0.52 counts as beyond. The margin covers float rounding only.
            const float low = std::min(own[i], mean[i]) - 1e-4f;
            const float high = std::max(own[i], mean[i]) + 1e-4f;
            beyond += smoothed[i] < low || smoothed[i] > high ? 1 : 0;
        }
        // Counting first gives one failure for each strength, with the number of stray values,
        // instead of one for each channel of each pixel.
        EXPECT_EQ(beyond, 0u) << strength;
    }
}
