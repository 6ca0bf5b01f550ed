// SPDX-License-Identifier: GPL-3.0-or-later
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "processors/auto_rotate.h"
#include "support/fixtures.h"

namespace {

// A ruled drawing: long black rules across a white sheet, turned clockwise
// by the tilt.
Magick::Image ruledDrawing(double tilt, bool alpha = false)
{
    Magick::Image sheet(Magick::Geometry(480, 360), Magick::Color("white"));
    sheet.strokeColor(Magick::Color("black"));
    sheet.strokeWidth(2);
    // Ten rules, at rows 40, 70 and so on to 310, each 400 pixels long. The upright line after the
    // loop joins their left ends.
    for (int y = 40; y < 330; y += 30) {
        sheet.draw(Magick::DrawableLine(40, y, 440, y));
    }
    sheet.draw(Magick::DrawableLine(40, 40, 40, 310));
    // Drawing gives the sheet an alpha channel.
    sheet.matte(alpha);
    // Set before the turn, because rotate fills the new corners with the background colour.
    sheet.backgroundColor(Magick::Color(alpha ? "none" : "white"));
    sheet.rotate(tilt);
    sheet.repage();
    return sheet;
}

// The outcome of one run. Without a rotation the angle stays 0 and the result is the image as the
// processor left it.
struct Straightened
{
    bool rotated;
    double angle;
    Magick::Image result;
};

// Runs the processor on the source, or its preview when the scale is below 1, and learns the angle
// from the messages it logs. A changed wording of that message would therefore break these tests.
Straightened straighten(const Magick::Image& source, double minDegrees, double previewScale = 1.0)
{
    Image image(source);
    AutoRotateProcessor rotate;
    rotate.minDegrees = minDegrees;
    TextLog log;
    rotate.setCallback(&TextLog::record, &log);
    if (previewScale < 1.0) {
        rotate.runPreview(&image, previewScale);
    } else {
        rotate.run(&image);
    }
    EXPECT_EQ(rotate.errorText(), "");
    Straightened out{false, 0.0, image.magick()};
    for (const std::string& text : log.texts()) {
        // True for a text that starts with "Rotating ". From "Rotating -3 degrees" the 9
        // characters of the prefix are cut off and stod reads -3, stopping at the space.
        if (text.rfind("Rotating ", 0) == 0) {
            out.rotated = true;
            out.angle = std::stod(text.substr(9));
            EXPECT_EQ(text.substr(text.size() - 8), " degrees");
        }
    }
    return out;
}

} // namespace

TEST(AutoRotate, TiltedRuledDrawingsAreStraightenedFromTheMinimumOn)
{
    const struct
    {
        double tilt;
        double minDegrees;
        bool rotated;
    } cases[] = {{3.0, 1.0, true}, {-3.0, 1.0, true}, {0.8, 1.0, false}, {0.8, 0.5, true}, {0.0, 1.0, false}};
    for (const auto& c : cases) {
        const Magick::Image drawing = ruledDrawing(c.tilt);
        const Straightened done = straighten(drawing, c.minDegrees);
        ASSERT_EQ(done.rotated, c.rotated) << c.tilt;
        if (!c.rotated) {
            // Exactly equal: a drawing below the minimum must not be resampled at all.
            EXPECT_EQ(maxChannelDifference(done.result, drawing), 0.0) << c.tilt;
            continue;
        }
        // The correction runs against the tilt: a drawing turned by 3 degrees is turned by about
        // -3.
        EXPECT_NEAR(done.angle, -c.tilt, 0.5) << c.tilt;
        // Looked at again, the result holds no tilt of half a degree.
        const Straightened again = straighten(done.result, 0.5);
        EXPECT_FALSE(again.rotated) << c.tilt << " left " << again.angle;
    }
}

TEST(AutoRotate, PreviewFindsTheTiltTheRunFinds)
{
    const Magick::Image drawing = ruledDrawing(3.0);
    Magick::Image reduced = drawing;
    reduced.resize(Magick::Geometry(drawing.columns() / 2, drawing.rows() / 2));
    const Straightened run = straighten(drawing, 1.0);
    const Straightened preview = straighten(reduced, 1.0, 0.5);
    ASSERT_TRUE(run.rotated);
    ASSERT_TRUE(preview.rotated);
    // An angle does not change with the size of the image, so unlike a length it is compared
    // without dividing by the scale.
    EXPECT_NEAR(preview.angle, run.angle, 0.5);
}

TEST(AutoRotate, CornersAreTransparentWithAlphaAndWhiteWithout)
{
    for (const bool alpha : {false, true}) {
        const Straightened done = straighten(ruledDrawing(3.0, alpha), 1.0);
        ASSERT_TRUE(done.rotated);
        const Magick::ColorRGB corner = done.result.pixelColor(0, 0);
        if (alpha) {
            // Here an alpha near 1 means transparent.
            EXPECT_GT(corner.alpha(), 0.99);
        } else {
            EXPECT_FALSE(done.result.matte());
            // Each channel goes up to 1, so a sum above 2.99 leaves room for white and hardly
            // anything else.
            EXPECT_GT(corner.red() + corner.green() + corner.blue(), 2.99);
        }
        EXPECT_EQ(done.result.page().xOff(), 0);
    }
}

TEST(AutoRotate, ThresholdOutsideZeroToOneIsRefused)
{
    for (const double threshold : {-0.1, 1.5}) {
        Image image(gradientImage(16, 12));
        AutoRotateProcessor rotate;
        rotate.threshold = threshold;
        rotate.run(&image);
        // The error text is the violated condition itself; by its wording 0 and 1 are still
        // allowed.
        EXPECT_EQ(rotate.errorText(), "threshold >= 0 && threshold <= 1") << threshold;
    }
}

TEST(AutoRotate, LineAnglesFoldIntoPlusMinus45Degrees)
{
    EXPECT_DOUBLE_EQ(foldedLineAngle(0, 0, 10, 0), 0.0);
    EXPECT_DOUBLE_EQ(foldedLineAngle(0, 0, 0, 10), 0.0);
    // The same upright line drawn from its other end: the direction must not matter.
    EXPECT_DOUBLE_EQ(foldedLineAngle(0, 10, 0, 0), 0.0);
    EXPECT_DOUBLE_EQ(foldedLineAngle(0, 0, 10, 10), 45.0);
    // 89 degrees counts as -1, like a line falling by a degree.
    EXPECT_NEAR(foldedLineAngle(0, 0, 1746, 100000), -1.0, 0.01);
    EXPECT_NEAR(foldedLineAngle(0, 0, 100000, -1746), -1.0, 0.01);
}

TEST(AutoRotate, SharedTiltIsTheMeanOfTheLargestGroupTheFirstOnATie)
{
    // A single angle is no group, and 44 and -44 are not joined across the fold. On a tie of two
    // against two the earlier group wins, while a later group of three beats an earlier one of
    // two. The expected tilt equals the mean of the group's angles after its first: 3.2 and 3.4
    // give 3.3, and 1.2 by itself gives 1.2.
    const struct
    {
        std::vector<double> angles;
        bool found;
        double tilt;
    } cases[] = {
        {{}, false, 0},
        {{2.0}, false, 0},
        {{44.0, -44.0}, false, 0},
        {{3.0, 3.2, 3.4, -10.0}, true, 3.3},
        {{1.0, 1.2, 5.0, 5.3}, true, 1.2},
        {{5.0, 5.3, 1.0, 1.2, 1.4}, true, 1.3},
    };
    for (const auto& c : cases) {
        double tilt = 0.0;
        // The tilt is compared only when a group was found.
        EXPECT_EQ(sharedTilt(c.angles, tilt), c.found) << testing::PrintToString(c.angles);
        if (c.found) {
            EXPECT_NEAR(tilt, c.tilt, 1e-9) << testing::PrintToString(c.angles);
        }
    }
}
