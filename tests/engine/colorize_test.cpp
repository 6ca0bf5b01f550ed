// SPDX-License-Identifier: GPL-3.0-or-later
#include <string>

#include <gtest/gtest.h>

#include "processors/colorize.h"
#include "support/fixtures.h"

namespace {

// Compares ColorizeProcessor with the Magick++ calls tint and colorize made directly on the same
// gradient, and demands identical pixels. The tests never set the processor's colour, so they rely
// on its default being this one. The factor 257 spreads 0 to 255 over 0 to 65535, as 255 * 257 =
// 65535.
const Magick::Color tintColour(236 * 257, 138 * 257, 0);

} // namespace

// The intensity becomes a whole percent, halves away from zero; no percent
// leaves the picture alone, although the library's tint at 0% would darken it.
TEST(Colorize, IntensityInWholePercentOfATintOrAnEvenColour)
{
    const struct
    {
        double intensity;
        bool midtones;
        // The percent the intensity must round to: 0.005 is 0.5% and becomes 1, 0.004 is 0.4% and
        // becomes 0.
        long percent;
    } cases[] = {
        {0.005, true, 1}, {0.004, true, 0}, {0.5, true, 50}, {0.005, false, 1}, {0.004, false, 0}, {1.0, false, 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "intensity " << c.intensity << (c.midtones ? ", tint" : ", evenly"));
        const Magick::Image input = gradientImage(16, 12);
        Magick::Image expected(input);
        // At 0 percent neither branch runs, and the expected picture stays a plain copy of the
        // input.
        if (c.percent != 0 && c.midtones) {
            // tint takes its colour from the image's fill colour, whereas colorize gets it as an
            // argument.
            expected.fillColor(tintColour);
            expected.tint(std::to_string(c.percent) + "%");
        } else if (c.percent != 0) {
            expected.colorize(static_cast<unsigned int>(c.percent), tintColour);
        }
        Image image(input);
        ColorizeProcessor colorize;
        colorize.intensity = c.intensity;
        colorize.midtones = c.midtones;
        colorize.run(&image);
        EXPECT_EQ(colorize.errorText(), "");
        EXPECT_EQ(maxChannelDifference(image.magick(), expected), 0.0);
    }
}

TEST(Colorize, EvenlyAtFullIntensityEveryPixelTakesTheColour)
{
    Image image(gradientImage(16, 12));
    ColorizeProcessor colorize;
    colorize.midtones = false;
    colorize.intensity = 1.0;
    colorize.run(&image);
    EXPECT_EQ(maxChannelDifference(image.magick(), Magick::Image(Magick::Geometry(16, 12), tintColour)), 0.0);
}
