// SPDX-License-Identifier: GPL-3.0-or-later
#include <memory>

#include <gtest/gtest.h>

#include "processors/grayscale.h"
#include "support/colour_fixtures.h"

// Runs the grayscale processor over a table of channel settings and input colours, and compares
// all three output channels with a grey worked out by hand on the 0 to 255 scale.
TEST(Grayscale, EachPixelBecomesTheShareWeightedSumOfItsChannels)
{
    // Read from a fresh processor, so the first three cases fail if its defaults stop yielding the
    // BT.709 weights.
    const double defaultRed = GrayscaleProcessor().red;
    const double defaultGreen = GrayscaleProcessor().green;
    const double defaultBlue = GrayscaleProcessor().blue;
    const struct
    {
        const char* name;
        // Each setting is an offset from a weight of 1, later divided by the sum: 0.2, -0.6, 0
        // weigh 1.2, 0.4, 1.0, so {90, 30, 60} gives 180 / 2.6, about 69.2. At -1 a channel drops
        // out.
        double red, green, blue;
        Rgba input;
        double grey;
    } cases[] = {
        {"pure red counts its BT.709 weight", defaultRed, defaultGreen, defaultBlue, {255, 0, 0}, 0.2126 * 255},
        {"white stays white", defaultRed, defaultGreen, defaultBlue, {255, 255, 255}, 255},
        {"a mixed colour", defaultRed, defaultGreen, defaultBlue, {10, 200, 30},
         0.2126 * 10 + 0.7152 * 200 + 0.0722 * 30},
        {"all at 0 count a third each", 0, 0, 0, {90, 30, 60}, 60},
        {"red alone", 1, -1, -1, {90, 30, 60}, 90},
        {"weights as shares of their sum", 0.2, -0.6, 0, {90, 30, 60}, (1.2 * 90 + 0.4 * 30 + 1.0 * 60) / 2.6},
        {"all at -1 weigh nothing: black", -1, -1, -1, {200, 200, 200}, 0},
    };
    for (const auto& c : cases) {
        // The same colour twice, the second at alpha 127.5: its grey must not shift with
        // transparency.
        Image image(pixelRow({c.input, {c.input.red, c.input.green, c.input.blue, 127.5}}, true));
        GrayscaleProcessor grayscale;
        grayscale.red = c.red;
        grayscale.green = c.green;
        grayscale.blue = c.blue;
        grayscale.run(&image);
        EXPECT_EQ(grayscale.errorText(), "") << c.name;
        for (const Rgba& pixel : rowPixels(image.magick())) {
            EXPECT_NEAR(pixel.red, c.grey, 0.01) << c.name;
            EXPECT_NEAR(pixel.green, c.grey, 0.01) << c.name;
            EXPECT_NEAR(pixel.blue, c.grey, 0.01) << c.name;
        }
        EXPECT_NEAR(pixelAt(image.magick(), 1).alpha, 127.5, 0.01) << c.name;
    }
}
