// SPDX-License-Identifier: GPL-3.0-or-later
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "processors/color_replace.h"
#include "support/colour_fixtures.h"

namespace {

// Runs ColorReplaceProcessor over one row of six pixels and checks every resulting pixel against a
// hand-made list. Each case sets only the options that differ, on a new image and processor whose
// colour to find is already (200, 50, 50). Where just some of hue, saturation and lightness are
// replaced, the expected pixel is computed by taking the pixel apart with hslOf, swapping in the
// blue's components and rebuilding it with fromHsl. Alpha is checked for every pixel, colour only
// where the pixel shows.
Magick::ColorHSL hslOf(const Rgba& pixel)
{
    // Rgba counts from 0 to 255 and Magick++ from 0 to QuantumRange, so components are scaled on
    // the way in here and scaled back in fromHsl.
    const double scale = QuantumRange / 255.0;
    return Magick::ColorHSL(Magick::Color(static_cast<Magick::Quantum>(pixel.red * scale),
                                          static_cast<Magick::Quantum>(pixel.green * scale),
                                          static_cast<Magick::Quantum>(pixel.blue * scale)));
}

// The pixel with the components of the HSL colour given, alpha kept.
Rgba fromHsl(double hue, double saturation, double lightness, double alpha)
{
    const Magick::ColorHSL hsl(hue, saturation, lightness);
    const double scale = 255.0 / QuantumRange;
    return {hsl.redQuantum() * scale, hsl.greenQuantum() * scale, hsl.blueQuantum() * scale, alpha};
}

// The target has hue 0, saturation 150/250 = 0.6 and lightness 250/510 = 0.49. The near pixel is
// off by at most 4 levels in a channel, while the far one is green and differs in hue.
const Rgba target = {200, 50, 50};
const Rgba near = {204, 52, 48};
const Rgba far = {20, 200, 40};
// Half of the 0 to 255 alpha range, so that laying this pixel over an opaque colour mixes the two
// evenly.
const Rgba halfTarget = {200, 50, 50, 127.5};
const Rgba transparentPixel = {10, 20, 30, 0};
// The target's hue and saturation, darker.
const Rgba darker = {100, 25, 25};
// The expected lists below follow this order and are compared by index, so a pixel added or moved
// here must be added or moved in every case. Only darker matches the target in hue and saturation
// but not in lightness (0.245 against 0.49), which tells the findVal cases apart.
const std::vector<Rgba> fixture = {target, near, far, halfTarget, transparentPixel, darker};

const Rgba blue = {0, 0, 255};
// Objects at namespace scope are initialised from top to bottom within a file, so blue has to stay
// above this line.
const Magick::ColorHSL blueHsl = hslOf(blue);

Rgba withAlpha(Rgba pixel, double alpha)
{
    pixel.alpha = alpha;
    return pixel;
}

// The pixel given only the blue's hue.
Rgba blueHue(const Rgba& pixel)
{
    const Magick::ColorHSL own = hslOf(pixel);
    return fromHsl(blueHsl.hue(), own.saturation(), own.luminosity(), pixel.alpha);
}

// The pixel given the blue's hue and saturation, its own lightness kept.
Rgba blueHueAndSaturation(const Rgba& pixel)
{
    return fromHsl(blueHsl.hue(), blueHsl.saturation(), hslOf(pixel).luminosity(), pixel.alpha);
}

} // namespace

// Find the colour (200, 50, 50), or transparency, in a row of a match, a
// near match, another colour, a half-transparent match, a transparent pixel
// and a darker pixel of the match's hue and saturation; blue replaces it.
TEST(ColorReplace, FoundPixelsTakeTheChosenComponentsOrTransparency)
{
    // In the second case the half-transparent target is laid over the replacement (0, 255, 0): red
    // 200/2 = 100, green 50/2 + 255/2 = 152.5, blue 50/2 = 25. Cases set only some replacement
    // components and count on the rest being 0 by default, such as green in all the blue cases.
    const struct
    {
        const char* name;
        std::function<void(ColorReplaceProcessor&)> configure;
        // Whether the image must still have an alpha channel after the run.
        bool alphaChannel;
        std::vector<Rgba> expected;
    } cases[] = {
        {"finding and making transparency changes nothing",
         [](auto& p) { p.findTransparent = true; p.replaceTransparent = true; }, true, fixture},
        {"transparent areas take the replacement colour, and the alpha goes",
         [](auto& p) { p.findTransparent = true; p.replaceColorRed = 0; p.replaceColorGreen = 255; }, false,
         {target, near, far, {100, 152.5, 25}, {0, 255, 0}, darker}},
        {"transparency found inverted: what shows takes the replacement colour",
         [](auto& p) { p.findTransparent = true; p.invert = true; p.replaceColorRed = 0; p.replaceColorBlue = 255; },
         true,
         {blue, blue, blue, withAlpha(blue, 127.5), withAlpha(blue, 0), blue}},
        {"the matches recoloured, each keeping its alpha",
         [](auto& p) { p.replaceColorRed = 0; p.replaceColorBlue = 255; }, true,
         {blue, blue, far, withAlpha(blue, 127.5), transparentPixel, darker}},
        {"only the hue replaced: the matches keep their saturation and lightness",
         [](auto& p) { p.replaceColorRed = 0; p.replaceColorBlue = 255; p.replaceSat = false; p.replaceVal = false; },
         true,
         {blueHue(target), blueHue(near), far, blueHue(halfTarget), transparentPixel, darker}},
        {"lightness neither compared nor replaced: the matches keep their own, no black",
         [](auto& p) { p.findVal = false; p.replaceColorRed = 0; p.replaceColorBlue = 255; p.replaceVal = false; },
         true,
         {blueHueAndSaturation(target), blueHueAndSaturation(near), far, blueHueAndSaturation(halfTarget),
          transparentPixel, blueHueAndSaturation(darker)}},
        {"hue alone compared: every pixel of the hue, however grey or light",
         [](auto& p) { p.findSat = p.findVal = false; p.fuzz = 30; p.replaceColorRed = 0; p.replaceColorBlue = 255; },
         true,
         {blue, blue, far, withAlpha(blue, 127.5), transparentPixel, blue}},
        {"lightness alone compared",
         [](auto& p) { p.findHue = p.findSat = false; p.replaceColorRed = 0; p.replaceColorBlue = 255; }, true,
         {blue, blue, far, withAlpha(blue, 127.5), transparentPixel, darker}},
        {"nothing compared: every pixel matches",
         [](auto& p) {
             // With no component left to compare, nothing can rule a pixel out, so even the fully
             // transparent one counts as found. Its alpha still has to stay 0.
             p.findHue = p.findSat = p.findVal = false;
             p.replaceColorRed = 0; p.replaceColorBlue = 255;
         },
         true,
         {blue, blue, blue, withAlpha(blue, 127.5), withAlpha(blue, 0), blue}},
        {"nothing compared, inverted: nothing changes",
         [](auto& p) { p.findHue = p.findSat = p.findVal = false; p.invert = true; }, true, fixture},
        {"no tolerance: only the colour itself",
         [](auto& p) { p.fuzz = 0; p.replaceColorRed = 0; p.replaceColorBlue = 255; }, true,
         {blue, near, far, withAlpha(blue, 127.5), transparentPixel, darker}},
        {"made transparent: the found pixels lose their alpha, the others keep theirs",
         [](auto& p) { p.replaceTransparent = true; }, true,
         {withAlpha(target, 0), withAlpha(near, 0), far, withAlpha(halfTarget, 0), transparentPixel, darker}},
        {"made transparent inverted: all but the found pixels",
         [](auto& p) { p.replaceTransparent = true; p.invert = true; }, true,
         {target, near, withAlpha(far, 0), halfTarget, transparentPixel, withAlpha(darker, 0)}},
    };
    for (const auto& c : cases) {
        Image image(pixelRow(fixture, true));
        // A new processor for each case, so that options set by one case do not carry over to the
        // next.
        ColorReplaceProcessor processor;
        processor.findColorRed = 200;
        processor.findColorGreen = 50;
        processor.findColorBlue = 50;
        c.configure(processor);
        processor.run(&image);
        EXPECT_EQ(processor.errorText(), "") << c.name;
        EXPECT_EQ(image.magick().matte(), c.alphaChannel) << c.name;
        const std::vector<Rgba> result = rowPixels(image.magick());
        // The loop below indexes the expected list by the result's size, so a difference in length
        // must stop the test here.
        ASSERT_EQ(result.size(), c.expected.size()) << c.name;
        for (size_t i = 0; i < result.size(); ++i) {
            // Alpha is only carried over or set to 0, so it gets a tight limit. The colours go to
            // HSL and back, and get half a level.
            EXPECT_NEAR(result[i].alpha, c.expected[i].alpha, 0.01) << c.name << ", pixel " << i;
            // The colour of a transparent pixel does not show.
            if (c.expected[i].alpha > 0) {
                EXPECT_NEAR(result[i].red, c.expected[i].red, 0.5) << c.name << ", pixel " << i;
                EXPECT_NEAR(result[i].green, c.expected[i].green, 0.5) << c.name << ", pixel " << i;
                EXPECT_NEAR(result[i].blue, c.expected[i].blue, 0.5) << c.name << ", pixel " << i;
            }
        }
    }
}
