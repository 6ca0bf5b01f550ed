// SPDX-License-Identifier: GPL-3.0-or-later
#include <cmath>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "processors/decolorize.h"
#include "processors/support/channel_merge.h"
#include "support/colour_fixtures.h"
#include "support/fixtures.h"

namespace {

// Checks DecolorizeProcessor against a result worked out here by other means. The complement of
// the cast is merged over the input's own luma to give a full correction, and each pixel is then
// moved towards it by a share that depends on the settings under test. The processor's output must
// match that blend within half a step of 255. Two further tests cover the cast measured from the
// picture itself and the case where nothing may be touched.
const Magick::Color steelBlue(72 * 257, 119 * 257, 161 * 257);

// The cast's complement: its hue turned half round.
Magick::Color complementOf(const Magick::Color& cast)
{
    Magick::ColorHSL hsl(cast);
    // Hue runs round a circle from 0 to 1, so half a turn is 0.5, added or subtracted to stay in
    // range. Steel blue has a hue of about 0.579 and gives 0.079, an orange.
    hsl.hue(hsl.hue() <= 0.5 ? hsl.hue() + 0.5 : hsl.hue() - 0.5);
    return hsl;
}

// The input with the complement's hue and chroma over its own luma.
Magick::Image fullyCorrected(const Magick::Image& input, const Magick::Color& cast)
{
    // The merge works on two images of one size, so the flat complement colour is spread over the
    // input's full width and height. The result lands in the working copy.
    Magick::Image fill(Magick::Geometry(input.columns(), input.rows()), complementOf(cast));
    Magick::Image work(input);
    Processor processor;
    mergeHclChannels(&processor, fill, work);
    return work;
}

// a + (b - a) x share, pixel by pixel.
Magick::Image blend(const Magick::Image& a, const Magick::Image& b, const std::vector<double>& shares)
{
    std::vector<Rgba> pixels;
    // Pixels are addressed by column alone, so both images must be single rows and shares must
    // hold an entry for each column.
    for (size_t x = 0; x < a.columns(); ++x) {
        const Rgba p = pixelAt(a, x);
        const Rgba q = pixelAt(b, x);
        const double s = shares[x];
        pixels.push_back({p.red + (q.red - p.red) * s, p.green + (q.green - p.green) * s,
                          p.blue + (q.blue - p.blue) * s});
    }
    return pixelRow(pixels);
}

double hueOf(const Rgba& pixel)
{
    const double scale = QuantumRange / 255.0;
    return Magick::ColorHSL(Magick::Color(static_cast<Magick::Quantum>(pixel.red * scale),
                                          static_cast<Magick::Quantum>(pixel.green * scale),
                                          static_cast<Magick::Quantum>(pixel.blue * scale)))
        .hue();
}

} // namespace

// A row of black, white, the cast's own hue, its complement and two other
// colours, corrected against the steel blue cast.
TEST(Decolorize, TheComplementIsLaidOnByIntensityMidtonesAndHueDistance)
{
    const std::vector<Rgba> row = {{0, 0, 0}, {255, 255, 255}, {36, 60, 80}, {161, 114, 72}, {200, 60, 40},
                                   {90, 180, 70}};
    const Magick::Image input = pixelRow(row);
    const Magick::Image full = fullyCorrected(input, steelBlue);
    const double castHue = Magick::ColorHSL(steelBlue).hue();
    const auto midtoneShares = [&row](double base) {
        std::vector<double> shares;
        for (const Rgba& p : row) {
            // Lightness is 0 for black and 1 for white, and the parabola gives 0 at both ends and
            // 1 in the middle. The colour 161, 114, 72 has lightness 0.457 and so a share of
            // 0.993.
            const double lightness = (std::max({p.red, p.green, p.blue}) + std::min({p.red, p.green, p.blue})) / 510.0;
            shares.push_back((1.0 - 4.0 * (lightness - 0.5) * (lightness - 0.5)) * base);
        }
        return shares;
    };
    const auto hueShares = [&row, castHue](double base) {
        std::vector<double> shares;
        for (const Rgba& p : row) {
            // Twice the hue difference, folded back past 1 because the circle closes. The colour
            // 200, 60, 40 has hue 0.021, which lies 0.558 from the cast: 1.116 folds to 0.884.
            double d = 2.0 * std::fabs(hueOf(p) - castHue);
            shares.push_back((d > 1.0 ? 2.0 - d : d) * base);
        }
        return shares;
    };
    const struct
    {
        const char* name;
        double intensity;
        bool midtones;
        bool dynamic;
        std::vector<double> shares;
    } cases[] = {
        {"intensity 2 lays the complement on fully", 2.0, false, false, std::vector<double>(row.size(), 1.0)},
        {"intensity 1, half of it", 1.0, false, false, std::vector<double>(row.size(), 0.5)},
        {"midtones: black and white unchanged", 2.0, true, false, midtoneShares(1.0)},
        {"the hue distance: the cast's own hue unchanged, its complement fully", 1.0, false, true, hueShares(0.5)},
    };
    for (const auto& c : cases) {
        Image image(input);
        DecolorizeProcessor processor;
        processor.intensity = c.intensity;
        processor.midtones = c.midtones;
        processor.dynamic = c.dynamic;
        processor.run(&image);
        EXPECT_EQ(processor.errorText(), "") << c.name;
        EXPECT_LE(maxChannelDifference(image.magick(), blend(input, full, c.shares)), 0.5) << c.name;
    }
    // The cases above mean what they say.
    EXPECT_NEAR(midtoneShares(1.0)[0], 0.0, 1e-9);
    // Entry 2 has a hue of 0.576 against the cast's 0.579, hence the tolerance. Entry 3 lies
    // exactly opposite and gets the whole base of 0.5.
    EXPECT_NEAR(hueShares(0.5)[2], 0.0, 0.01);
    EXPECT_NEAR(hueShares(0.5)[3], 0.5, 0.01);
}

// A picture whose middle half carries a cast and whose border does not.
TEST(Decolorize, TheMeasuredCastIsTheInnerAreasMeanWhenItsHuesAgree)
{
    Magick::Image input(Magick::Geometry(40, 40), Magick::Color(60000, 20000, 20000));
    input.fillColor(Magick::Color(20000, 30000, 50000));
    // The rectangle includes both corners, so it covers 20 of 40 pixels each way. A border of 0.25
    // cuts off 10 pixels a side and leaves just this area; 0.1 cuts off 4 and lets red in. The
    // hues are 0 and 220 degrees, 140 apart on the circle.
    input.draw(Magick::DrawableRectangle(10, 10, 29, 29));
    const struct
    {
        const char* name;
        double border;
        double maxHueDeviation;
        bool corrected;
    } cases[] = {
        {"a border of 25% measures the middle half", 0.25, 10, true},
        {"a smaller border sees both hues, too far apart", 0.1, 10, false},
        {"180 degrees corrects whatever the hues", 0.1, 180, true},
    };
    for (const auto& c : cases) {
        Image image(input);
        DecolorizeProcessor processor;
        processor.autoDetect = true;
        processor.autoDetectBorder = c.border;
        processor.maxHueDeviation = c.maxHueDeviation;
        processor.run(&image);
        EXPECT_EQ(processor.errorText(), "") << c.name;
        EXPECT_EQ(maxChannelDifference(image.magick(), input) > 1.0, c.corrected) << c.name;
        if (c.border == 0.25) {
            Image given(input);
            DecolorizeProcessor byColour;
            // Giving the same cast by hand must lead to the same picture. The division drops
            // fractions, 20000 / 257 becoming 77, so the two casts differ slightly and the limit
            // is 1.5.
            byColour.colorRed = 20000 / 257;
            byColour.colorGreen = 30000 / 257;
            byColour.colorBlue = 50000 / 257;
            byColour.run(&given);
            EXPECT_LE(maxChannelDifference(image.magick(), given.magick()), 1.5) << c.name;
        }
    }
}

TEST(Decolorize, AtIntensityZeroTheImageIsNotEvenConverted)
{
    Image image(gradientImage(8, 6));
    // A colour space set beforehand would show a conversion even where the pixel values came back
    // unchanged.
    image.magick().colorSpace(Magick::RGBColorspace);
    const Magick::Image input = image.magick();
    DecolorizeProcessor processor;
    processor.intensity = 0.0;
    processor.run(&image);
    EXPECT_EQ(image.magick().colorSpace(), Magick::RGBColorspace);
    EXPECT_EQ(maxChannelDifference(image.magick(), input), 0.0);
}
