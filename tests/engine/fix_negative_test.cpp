// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <cmath>
#include <memory>

#include <gtest/gtest.h>

#include "processors/fix_negative.h"
#include "support/fixtures.h"
#include "support/pixel_fixtures.h"

namespace {

const char* const maximumText = "Skipping fix negative: a color channel reaches the maximum value";
const char* const noRangeText = "Skipping fix negative: a color channel has no range of levels";

// The photo with each channel levelled so that, shaved by the margin and
// blurred as the operation measures, it spans the whole range: the
// operation takes those levels for the film's, so this is the positive it
// can recover exactly.
Magick::Image levelledToItsMeasure(const Magick::Image& photo)
{
    Magick::Image measure = photo;
    measure.shave(Magick::Geometry(10, 10));
    measure.blur(3.0, 3.0);
    Magick::Image levelled = photo;
    for (Magick::ChannelType channel : {Magick::RedChannel, Magick::GreenChannel, Magick::BlueChannel}) {
        double minimum = 0.0;
        double maximum = 0.0;
        MagickCore::ExceptionInfo* exception = MagickCore::AcquireExceptionInfo();
        MagickCore::GetImageChannelRange(measure.constImage(), channel, &minimum, &maximum, exception);
        MagickCore::DestroyExceptionInfo(exception);
        levelled.levelChannel(channel, minimum, maximum);
    }
    levelled.clamp();
    return levelled;
}

// A colour negative of the photo as film and scanner make one: each
// channel's transmission falls as a power of the scene's light (a steeper
// curve for red), seen through the film's orange mask, and scaled so that
// the clearest film stays below the scanner's maximum.
Magick::Image colourNegative(const Magick::Image& photo)
{
    const double flare = 0.05;
    const double curve[3] = {2.15, 1.8, 1.5};
    const double mask[3] = {1.0, 0.62, 0.36};
    double densest = 0.0;
    for (int c = 0; c < 3; ++c) {
        densest = std::max(densest, mask[c] * std::pow(flare / (1.0 + flare), -curve[c]));
    }
    std::vector<float> values = channelValues(photo, "RGB");
    for (size_t i = 0; i < values.size(); ++i) {
        const int c = static_cast<int>(i % 3);
        const double light = (values[i] + flare) / (1.0 + flare);
        values[i] = static_cast<float>(0.95 / densest * mask[c] * std::pow(light, -curve[c]));
    }
    return imageFromValues(photo.columns(), photo.rows(), "RGB", values);
}

// The image as a 16-bit scan file holds it.
Magick::Image asScan(const Magick::Image& image, const TempDir& dir)
{
    Magick::Image copy = image;
    copy.depth(16);
    copy.write(dir.file("scan.png"));
    return Magick::Image(dir.file("scan.png"));
}

struct NegativeOutcome
{
    Magick::Image image;
    std::vector<std::string> texts;
    std::string error;
};

NegativeOutcome fixed(const Magick::Image& negative, double scale = 1.0, double gamma = 2.15, double useGamma = 1.0)
{
    FixNegativeProcessor processor;
    processor.useGamma = useGamma;
    processor.gamma = gamma;
    TextLog log;
    processor.setCallback(&TextLog::record, &log);
    Image image(negative);
    if (scale < 1.0) {
        processor.runPreview(&image, scale);
    } else {
        processor.run(&image);
    }
    return {image.magick(), log.texts(), processor.errorText()};
}

std::vector<std::string> statusOnly()
{
    return {"Fix color negative"};
}

} // namespace

TEST(FixNegative, TurnsAColourNegativeBackIntoAPositiveCloseToThePhoto)
{
    TempDir dir;
    for (const char* name : {"coffee.png", "astronaut.png", "chelsea.png"}) {
        const Magick::Image photo = levelledToItsMeasure(photoFixture(name, 160, 120));
        const Magick::Image negative = asScan(colourNegative(photo), dir);
        const NegativeOutcome positive = fixed(negative);
        EXPECT_EQ(positive.error, "");
        EXPECT_EQ(positive.texts, statusOnly());
        EXPECT_TRUE(allFinite(positive.image));
        Magick::Image inverted = negative;
        inverted.negate();
        const double distance = rmsDifference(positive.image, photo);
        EXPECT_LT(distance, 10.0) << name;
        EXPECT_LT(distance, rmsDifference(inverted, photo) / 5) << name;
    }
}

// The preview measures and converts the reduced scan, whose depth tag says
// 8 bits: its positive must look like the full run's, reduced.
TEST(FixNegative, PreviewAgreesWithTheRun)
{
    TempDir dir;
    const Magick::Image photo = levelledToItsMeasure(photoFixture("chelsea.png", 600, 450));
    const Magick::Image negative = asScan(colourNegative(photo), dir);
    Magick::Image run = fixed(negative).image;
    run.resize(Magick::Geometry(200, 150));
    Magick::Image reduced = negative;
    reduced.resize(Magick::Geometry(200, 150));
    reduced.depth(8);
    NegativeOutcome preview = fixed(reduced, 200.0 / 600.0);
    EXPECT_EQ(preview.error, "");
    // As shown and as written.
    run.clamp();
    preview.image.clamp();
    EXPECT_LT(rmsDifference(preview.image, run), 10.0);
}

// A channel at the maximum inside the margin has no white level to invert
// against; at the maximum only in the margin, it is measured without it.
TEST(FixNegative, AChannelAtTheMaximumInsideTheMarginLeavesTheImageUnchanged)
{
    const Magick::Image negative = colourNegative(photoFixture("coffee.png", 80, 60));
    const struct
    {
        Magick::ChannelType channel;
        Magick::Geometry block;
        bool unchanged;
    } cases[] = {
        {Magick::RedChannel, Magick::Geometry(20, 16, 30, 22), true},
        {Magick::GreenChannel, Magick::Geometry(20, 16, 30, 22), true},
        {Magick::BlueChannel, Magick::Geometry(20, 16, 30, 22), true},
        {Magick::RedChannel, Magick::Geometry(6, 60, 0, 0), false},
        {Magick::BlueChannel, Magick::Geometry(80, 7, 0, 53), false},
    };
    for (const auto& c : cases) {
        Magick::Image scan = negative;
        Magick::Image block(Magick::Geometry(c.block.width(), c.block.height()), Magick::ColorRGB(1.0, 1.0, 1.0));
        Magick::Image channelBlock = scan;
        channelBlock.composite(block, c.block.xOff(), c.block.yOff(), Magick::CopyCompositeOp);
        scan.composite(channelBlock, 0, 0,
                       c.channel == Magick::RedChannel     ? Magick::CopyRedCompositeOp
                       : c.channel == Magick::GreenChannel ? Magick::CopyGreenCompositeOp
                                                           : Magick::CopyBlueCompositeOp);
        const NegativeOutcome outcome = fixed(scan);
        EXPECT_EQ(outcome.error, "");
        EXPECT_TRUE(allFinite(outcome.image));
        if (c.unchanged) {
            EXPECT_EQ(outcome.texts, (std::vector<std::string>{"Fix color negative", maximumText}));
            EXPECT_EQ(channelValues(outcome.image, "RGB"), channelValues(scan, "RGB"));
        } else {
            EXPECT_EQ(outcome.texts, statusOnly());
            EXPECT_GT(maxChannelDifference(outcome.image, scan), 10.0);
        }
    }
}

// Levels without a range give no finite inversion: flat red leaves the
// image as it was, a flat green or blue channel still comes out finite.
TEST(FixNegative, FlatChannelsNeverGiveNotANumber)
{
    const struct
    {
        Magick::Color flat;
        bool flatRed;
    } cases[] = {
        {Magick::ColorRGB(0.5, 0.3, 0.2), true},
        {Magick::ColorRGB(0.0, 0.0, 0.0), true},
    };
    for (const auto& c : cases) {
        const Magick::Image scan(Magick::Geometry(40, 30), c.flat);
        const NegativeOutcome outcome = fixed(scan);
        EXPECT_EQ(outcome.error, "");
        EXPECT_EQ(outcome.texts, (std::vector<std::string>{"Fix color negative", noRangeText}));
        EXPECT_EQ(channelValues(outcome.image, "RGB"), channelValues(scan, "RGB"));
    }
    Magick::Image flatGreen = colourNegative(photoFixture("coffee.png", 40, 30));
    flatGreen.composite(Magick::Image(Magick::Geometry(40, 30), Magick::ColorRGB(0.3, 0.3, 0.3)), 0, 0,
                        Magick::CopyGreenCompositeOp);
    const NegativeOutcome outcome = fixed(flatGreen);
    EXPECT_EQ(outcome.error, "");
    EXPECT_TRUE(allFinite(outcome.image));
}

TEST(FixNegative, TheGammaCountsOnlyWhileUseGammaIsSet)
{
    const Magick::Image negative = colourNegative(photoFixture("coffee.png", 40, 30));
    const std::vector<float> ignored = channelValues(fixed(negative, 1.0, 2.15, 0.0).image, "RGB");
    EXPECT_EQ(channelValues(fixed(negative, 1.0, 5.0, 0.0).image, "RGB"), ignored);
    EXPECT_EQ(channelValues(fixed(negative, 1.0, 1.0, 1.0).image, "RGB"), ignored);
    EXPECT_NE(channelValues(fixed(negative, 1.0, 2.15, 1.0).image, "RGB"), ignored);
}

TEST(FixNegative, KeepsEveryPixelsAlpha)
{
    const Magick::Image scan = withAlphaThirds(colourNegative(photoFixture("chelsea.png", 60, 45)));
    const NegativeOutcome outcome = fixed(scan);
    EXPECT_EQ(outcome.texts, statusOnly());
    EXPECT_EQ(channelValues(outcome.image, "A"), channelValues(scan, "A"));
}

// Too small for the margin, an image is measured whole.
TEST(FixNegative, ImagesSmallerThanTheMarginAreMeasuredWhole)
{
    for (const Magick::Geometry& size : {Magick::Geometry(20, 20), Magick::Geometry(8, 6), Magick::Geometry(1, 1)}) {
        const Magick::Image scan = colourNegative(photoFixture("coffee.png", size.width(), size.height()));
        const NegativeOutcome outcome = fixed(scan);
        EXPECT_EQ(outcome.error, "") << size.width();
        EXPECT_TRUE(allFinite(outcome.image)) << size.width();
        EXPECT_EQ(outcome.image.columns(), size.width());
    }
}
