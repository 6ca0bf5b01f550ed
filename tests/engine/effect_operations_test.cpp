// SPDX-License-Identifier: GPL-3.0-or-later
#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "processors/blur.h"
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
#include "support/operation_test_support.h"
#include "support/pixel_test_support.h"
#include "support/random_seed.h"

namespace {

struct EffectCase
{
    const char* name;
    std::function<Processor*()> processor;
    // The effect changes colours only: every pixel keeps its alpha. Blur and
    // pixelation move alpha about with the colours.
    bool keepsAlpha;
    // The mean difference (of 255) within which a preview shows the run's
    // result reduced; 0 where it cannot. Posterize and solarize are steps in
    // colour, which the reduced run averages where the preview does not; noise
    // is made per pixel of the image it is given; charcoal, emboss and oil
    // paint keep their pixel sizes in a preview, and their edges come out
    // differently at any scale. The rotational blur takes more samples of a
    // larger image.
    double previewTolerance;
};

void PrintTo(const EffectCase& c, std::ostream* out)
{
    *out << c.name;
}

const std::vector<EffectCase>& effectCases()
{
    static const std::vector<EffectCase> cases = {
        {"sepia", make<SepiaProcessor>(), true, 2.5},
        {"posterize", make<PosterizeProcessor>([](auto& p) { p.levels = 3; }), true, 0},
        {"negate", make<NegateProcessor>(), true, 2.5},
        {"solarize", make<SolarizeProcessor>([](auto& p) { p.factor = 0.3; }), true, 0},
        {"noise", make<NoiseProcessor>([](auto& p) { p.intensity = 2.0; p.distribution = 1; }), true, 0},
        {"charcoal", make<CharcoalProcessor>([](auto& p) { p.thickness = 1.0; }), true, 0},
        {"emboss", make<EmbossProcessor>(), true, 0},
        {"oil_paint", make<OilPaintProcessor>([](auto& p) { p.radius = 1; }), true, 0},
        {"gaussian_blur", make<BlurProcessor>([](auto& p) { p.radius = 5.0; }), false, 2.5},
        {"motion_blur", make<BlurProcessor>([](auto& p) { p.radius = 5.0; p.angle = 30.0; p.motion = true; }), false,
         2.5},
        {"rotational_blur", make<BlurProcessor>([](auto& p) { p.angle = 10.0; p.rotational = true; }), false, 3.5},
        {"pixelate", make<PixelateProcessor>([](auto& p) { p.factor = 0.9; }), false, 2.5},
    };
    return cases;
}

template <class Property>
std::vector<EffectCase> casesWhere(Property EffectCase::*property)
{
    std::vector<EffectCase> chosen;
    for (const EffectCase& c : effectCases()) {
        if (c.*property != Property()) {
            chosen.push_back(c);
        }
    }
    return chosen;
}

std::string caseName(const testing::TestParamInfo<EffectCase>& info)
{
    return info.param.name;
}

class EffectOperation : public testing::TestWithParam<EffectCase>
{
protected:
    // Noise repeats, so that two runs can be compared.
    FixedRandomSeed m_seed;
};

class ColourEffect : public EffectOperation
{
};

class PreviewedEffect : public EffectOperation
{
};

} // namespace

// A transparent, a half-transparent and an opaque pixel of each colour, as
// the written file holds them: every pixel keeps its alpha, and a visible
// pixel's colour comes out as it does in the same image without alpha (a
// posterized image once came out grey and opaque).
TEST_P(ColourEffect, KeepsEachPixelsAlphaAndTreatsItsColourAsInAnOpaqueImage)
{
    const std::vector<UnitColour> pixels = alphaSteps();
    TempDir dir;
    std::unique_ptr<Processor> first(GetParam().processor());
    const std::vector<UnitColour> result =
        pixelsOf(asWritten(processed(*first, pixelImage(pixels, 3, true)), dir.file("alpha.png")));
    const Magick::Image opaque = pixelImage(pixels, 3, false);
    std::unique_ptr<Processor> second(GetParam().processor());
    const Magick::Image opaqueResult = asWritten(processed(*second, opaque), dir.file("opaque.png"));
    const std::vector<UnitColour> reference = pixelsOf(opaqueResult);
    EXPECT_GT(largestDifference(opaqueResult, opaque), 100.0) << "the settings change the colours";
    ASSERT_EQ(result.size(), pixels.size());
    for (size_t i = 0; i < pixels.size(); ++i) {
        EXPECT_NEAR(result[i][3], pixels[i][3], 1e-4) << "alpha of pixel " << i;
        if (pixels[i][3] == 0.0) {
            continue;
        }
        for (int c = 0; c < 3; ++c) {
            EXPECT_NEAR(result[i][c], reference[i][c], 1e-4) << "pixel " << i << " channel " << c;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Operations, ColourEffect, testing::ValuesIn(casesWhere(&EffectCase::keepsAlpha)),
                         caseName);

// The preview runs the operation on the reduced photo with its pixel sizes
// scaled.
TEST_P(PreviewedEffect, PreviewOfTheReducedPhotoAgreesWithTheReducedRun)
{
    expectPreviewToAgreeWithTheReducedRun(GetParam().processor, GetParam().previewTolerance);
}

INSTANTIATE_TEST_SUITE_P(Operations, PreviewedEffect, testing::ValuesIn(casesWhere(&EffectCase::previewTolerance)),
                         caseName);

TEST_P(EffectOperation, ClonesRenderingAtOnceGiveWhatOneGivesAlone)
{
    expectClonesRenderingAtOnceToAgree(GetParam().processor);
}

INSTANTIATE_TEST_SUITE_P(Operations, EffectOperation, testing::ValuesIn(effectCases()), caseName);

TEST(Pixelate, PreviewMakesAsManyBlocksAsTheRunDownToOnePixelEach)
{
    const struct
    {
        double factor;
        double scale;
        size_t blocks;  // across the 40 pixels of the image given
    } cases[] = {
        {0.5, 1.0, 20},
        // Blocks of 2 pixels of the full image shrink to 1 at half size.
        {0.5, 0.5, 40},
        {0.5, 0.25, 40},
        {0.9, 0.5, 8},
        {1.0, 0.5, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "factor " << c.factor << " at scale " << c.scale);
        // A column per pixel, each a colour of its own.
        std::vector<UnitColour> pixels;
        for (int x = 0; x < 40; ++x) {
            pixels.push_back({x / 39.0, 0.5, 1.0 - x / 39.0, 1.0});
        }
        Image image(pixelImage(pixels, 40));
        PixelateProcessor pixelate;
        pixelate.factor = c.factor;
        pixelate.runPreview(&image, c.scale);
        ASSERT_EQ(image.magick().columns(), 40u);
        const std::vector<UnitColour> result = pixelsOf(image.magick());
        size_t blocks = 1;
        for (size_t x = 1; x < result.size(); ++x) {
            blocks += result[x] != result[x - 1] ? 1 : 0;
        }
        EXPECT_EQ(blocks, c.blocks);
    }
}
