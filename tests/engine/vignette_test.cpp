// SPDX-License-Identifier: GPL-3.0-or-later
#include <memory>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "processors/vignette.h"
#include "support/colour_fixtures.h"
#include "support/fixtures.h"
#include "support/operation_test_support.h"

namespace {

// The mask each case must draw, as the library's command line draws it.
struct MaskCase
{
    const char* name;
    // Preview size over full size; it multiplies both the radius and the insets, which are given
    // in full-size pixels.
    double scale;
    double radius;
    int offsetX;
    int offsetY;
    double opacity;
    int red, green, blue;
    // The mask: its size, the canvas with its 15-pixel margin, the ellipse
    // ("" for none) and the blur's sigma.
    int maskWidth, maskHeight;
    const char* ellipse;
    double sigma;
};

// The ellipse is written as centre, then half-axes, on the canvas with its margin. At full size
// the centre is 15 + 50 = 65 across and 15 + 25 = 40 down; on the 51x26 mask it is 15 + 25 = 40
// and 15 + 13 = 28. An inset is taken off the half-axis: -20 turns 50 into 70, and 4 turns 25 into
// 21.
const MaskCase maskCases[] = {
    {"default at full size: a half-size mask, its sigma halved", 1, 25, 0, 0, 1, 0, 0, 0, 51, 26, "40,28 25,13", 12.5},
    {"radius 1: a mask of the image's size", 1, 1, 0, 0, 1, 0, 0, 0, 101, 51, "65,40 50,25", 1},
    {"a quarter-size preview: sigma 6.25 halved, inset ceil(2.5) = 3 pixels, 2 of the half mask", 0.25, 25, 10, 0,
     1, 0, 0, 0, 51, 26, "40,28 23,13", 3.125},
    {"opacity and colour", 1, 25, 0, 0, 0.5, 200, 40, 90, 51, 26, "40,28 25,13", 12.5},
    {"an inset past the middle leaves no ellipse: all is covered", 1, 25, 60, 0, 1, 0, 0, 0, 51, 26, "", 12.5},
    {"a negative inset widens the ellipse", 1, 1, -20, 4, 1, 0, 0, 0, 101, 51, "65,40 70,21", 1},
};

class VignetteMask : public testing::TestWithParam<MaskCase>
{
};

// The test library finds this by the argument's type, so it must stay in the namespace of
// MaskCase.
void PrintTo(const MaskCase& c, std::ostream* out)
{
    *out << c.name;
}

} // namespace

TEST_P(VignetteMask, IsTheBlurredEllipseOfTheLibraryCommandLine)
{
    const MaskCase& c = GetParam();
    TempDir dir;
    const std::string input = dir.file("in.png");
    const std::string reference = dir.file("reference.png");
    gradientImage(101, 51).write(input);

    std::ostringstream mask;
    // White ends up as full vignette colour and black as none. The 30 extra pixels are the margin
    // on both sides, which keeps the canvas border away from the part that is kept.
    mask << "-size " << c.maskWidth + 30 << "x" << c.maskHeight + 30 << " xc:white";
    if (*c.ellipse != '\0') {
        mask << " -fill black -draw 'ellipse " << c.ellipse << " 0,360'";
    }
    mask << " -blur 0x" << c.sigma << " -type grayscale";
    if (c.opacity < 1) {
        mask << " -evaluate multiply " << c.opacity;
    }
    // The margin goes only after the blur has used it; +repage drops the crop's offset, which
    // would otherwise stay with the mask.
    mask << " -crop " << c.maskWidth << "x" << c.maskHeight << "+15+15 +repage";
    // The exclamation mark forces the exact size, since 51x26 has not quite the proportions of
    // 101x51.
    if (c.maskWidth != 101) {
        mask << " -resize 101x51!";
    }
    // The mask's grey becomes the opacity of a plain colour image, which is then laid over the
    // input. Sixteen bits keep the reference from being rounded to 8-bit steps.
    const std::string command = "convert '" + input + "' \\( -size 101x51 'xc:rgb(" + std::to_string(c.red) + "," +
                                std::to_string(c.green) + "," + std::to_string(c.blue) + ")' \\( " + mask.str() +
                                " \\) -compose CopyOpacity -composite \\) -compose Over -composite -depth 16 '" +
                                reference + "'";
    ASSERT_EQ(runCommand(command), 0) << command;

    Image image(input);
    VignetteProcessor vignette;
    vignette.radius = c.radius;
    vignette.offsetX = c.offsetX;
    vignette.offsetY = c.offsetY;
    vignette.opacity = c.opacity;
    vignette.colorRed = c.red;
    vignette.colorGreen = c.green;
    vignette.colorBlue = c.blue;
    vignette.runPreview(&image, c.scale);
    EXPECT_EQ(vignette.errorText(), "");
    EXPECT_LE(maxChannelDifference(asWritten(image.magick(), dir.file("result.png")), Magick::Image(reference)), 1.0)
        << command;
}

INSTANTIATE_TEST_SUITE_P(Vignette, VignetteMask, testing::ValuesIn(maskCases));

// Whether the mask is made at full or at half size, an inset of 50 pixels
// puts the ellipse's edge 50 pixels in from the image's edge.
TEST(Vignette, TheInsetIsInImagePixelsAlsoOnAHalfSizeMask)
{
    // The blur of 0.8 is drawn on a full-size mask, that of 3.0 on a half-size one.
    for (const double radius : {0.8, 3.0}) {
        Image image(Magick::Image(Magick::Geometry(200, 100), Magick::Color("white")));
        VignetteProcessor vignette;
        vignette.radius = radius;
        vignette.offsetX = 50;
        vignette.run(&image);
        size_t edge = 0;
        // Along the middle row the blurred edge passes half grey where the sharp ellipse would
        // end. The limit of 100, the image's centre, ends the search when everything is dark.
        while (edge < 100 && pixelAt(image.magick(), edge, 50).red < 127.5) {
            ++edge;
        }
        // Taking 50 as pixels of the half-size mask would use up its whole half-width of 50 and
        // leave no ellipse, so the edge would be found at 100.
        EXPECT_NEAR(static_cast<double>(edge), 50.0, 2.0) << "radius " << radius;
    }
}
