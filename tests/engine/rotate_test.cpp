// SPDX-License-Identifier: GPL-3.0-or-later
#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "processors/rotate.h"
#include "processors/skew.h"
#include "support/fixtures.h"
#include "support/image_checks.h"

namespace {

// The angle is a field of the concrete class, so it is set before the pointer is narrowed to the
// base type that the tests share.
std::unique_ptr<Processor> rotateBy(double degrees)
{
    RotateProcessor* rotate = new RotateProcessor();
    rotate->degrees = degrees;
    return std::unique_ptr<Processor>(rotate);
}

std::unique_ptr<Processor> skewBy(double x, double y)
{
    SkewProcessor* skew = new SkewProcessor();
    skew->xDegrees = x;
    skew->yDegrees = y;
    return std::unique_ptr<Processor>(skew);
}

// A photo's own background colour, which the uncovered corners must not take.
Magick::Image withRedBackground(Magick::Image image, bool alpha)
{
    // The image is taken by value, so the alpha switch and the background colour change only the
    // copy that is returned.
    image.matte(alpha);
    image.backgroundColor(Magick::Color("red"));
    return image;
}

} // namespace

TEST(RotateAndSkew, ZeroAnglesLeaveTheImageAndReportNothing)
{
    // The temporary processors live until the loop ends. The elements are const, but that protects
    // only the pointers, so the processors themselves can still be run.
    for (const auto& processor : {rotateBy(0.0), skewBy(0.0, 0.0)}) {
        const Magick::Image original = gradientImage(8, 6);
        Image image(original);
        TextLog log;
        processor->setCallback(&TextLog::record, &log);
        processor->run(&image);
        EXPECT_TRUE(log.texts().empty());
        EXPECT_EQ(maxChannelDifference(image.magick(), original), 0.0);
    }
}

TEST(RotateAndSkew, ReportTheirStatus)
{
    // The skew has only its second angle set, which shows that one nonzero angle is enough for the
    // stage to run and report.
    const struct
    {
        std::unique_ptr<Processor> processor;
        const char* status;
    } cases[] = {{rotateBy(10), "Rotate image manually"}, {skewBy(0, 10), "Skew image manually"}};
    for (const auto& c : cases) {
        Image image(gradientImage(8, 6));
        TextLog log;
        c.processor->setCallback(&TextLog::record, &log);
        c.processor->run(&image);
        EXPECT_EQ(log.texts(), std::vector<std::string>{c.status});
    }
}

TEST(RotateAndSkew, AQuarterTurnShowsNoFill)
{
    // Each pixel carries its own coordinates as colour, so originOf can tell where a pixel of the
    // result came from.
    Image image(coordinateImage(40, 30));
    rotateBy(90)->run(&image);
    // The sides must have swapped before pixels are read: column 29 is the last one only if the
    // result is 30 wide.
    ASSERT_EQ(image.magick().columns(), 30u);
    ASSERT_EQ(image.magick().rows(), 40u);
    // Clockwise: the bottom-left pixel comes to the top left, the top-left
    // one to the top right.
    const Origin topLeft = originOf(image.magick(), 0, 0);
    // Source pixel (0, 29) lands at (0, 0), and (0, 0) lands at (29, 0). The exact values also
    // rule out a border of fill or any blending with neighbours.
    EXPECT_DOUBLE_EQ(topLeft.x, 0);
    EXPECT_DOUBLE_EQ(topLeft.y, 29);
    const Origin topRight = originOf(image.magick(), 29, 0);
    EXPECT_DOUBLE_EQ(topRight.x, 0);
    EXPECT_DOUBLE_EQ(topRight.y, 0);
}

// Whatever the file's own background colour: white corners without alpha,
// transparent ones with it; the image keeps its own colour for later steps.
TEST(RotateAndSkew, UncoveredCornersAreWhiteOrTransparent)
{
    // The table holds functions that make a processor, not the processors themselves, so each case
    // starts with a fresh one.
    const struct
    {
        const char* name;
        std::function<std::unique_ptr<Processor>()> processor;
        bool alpha;
    } cases[] = {
        {"rotate 45 opaque", [] { return rotateBy(45); }, false},
        {"rotate 45 with alpha", [] { return rotateBy(45); }, true},
        {"skew 10 opaque", [] { return skewBy(10, 0); }, false},
        {"skew 10 and 5 with alpha", [] { return skewBy(10, 5); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Image image(withRedBackground(gradientImage(40, 30), c.alpha));
        c.processor()->run(&image);
        const Magick::Image& result = image.magick();
        // Uncovered corners exist only if the canvas grew. At 45 degrees a 40 x 30 image needs
        // about 49.5 columns, and a skew by 10 degrees adds about 5 to the 40.
        EXPECT_GT(result.columns(), 40u);
        const Magick::Color corner = result.pixelColor(0, 0);
        if (c.alpha) {
            // In this library interface the alpha quantum counts transparency: zero is opaque and
            // the full range is entirely transparent.
            EXPECT_NEAR(corner.alphaQuantum(), QuantumRange, 1.0);
        } else {
            EXPECT_FALSE(result.matte());
            EXPECT_NEAR(corner.redQuantum(), QuantumRange, 1.0);
            // Red is at full range in the red background as well, so it is green and blue that
            // tell white from the file's own colour.
            EXPECT_NEAR(corner.greenQuantum(), QuantumRange, 1.0);
            EXPECT_NEAR(corner.blueQuantum(), QuantumRange, 1.0);
        }
        EXPECT_EQ(std::string(result.backgroundColor()), std::string(Magick::Color("red")));
    }
}

// The fill is for the turn alone: a blur after a quarter turn of a black
// image must not draw white in from beyond the edges.
TEST(RotateAndSkew, LaterOperationsDoNotSeeTheFill)
{
    Image image(Magick::Image(Magick::Geometry(20, 10), Magick::Color("black")));
    rotateBy(90)->run(&image);
    // A radius of zero lets the library choose one to suit the sigma of 2. Near the edges the
    // kernel reaches outside the image, where the library supplies the pixels, so a fill setting
    // left behind by the turn would show up here.
    image.magick().blur(0.0, 2.0);
    // In the corner the kernel leaves the image on two sides, so stray white would weigh most
    // there. One channel is enough, since black and white differ in all of them.
    EXPECT_LT(image.magick().pixelColor(0, 0).redQuantum(), 1.0);
}

TEST(RotateAndSkew, AShearTheLibraryRefusesIsTheErrorAndTheImageStays)
{
    Image image(gradientImage(8, 6));
    // The tangent of 90 degrees has no finite value, so the library rejects the shear. The
    // processor is kept in a variable because its error text is read after the run.
    const std::unique_ptr<Processor> skew = skewBy(90, 0);
    skew->run(&image);
    EXPECT_NE(skew->errorText().find("angle is discontinuous"), std::string::npos) << skew->errorText();
    EXPECT_EQ(image.magick().columns(), 8u);
}
