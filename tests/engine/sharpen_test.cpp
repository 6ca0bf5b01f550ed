// SPDX-License-Identifier: GPL-3.0-or-later
#include <cmath>
#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "processors/sharpen.h"
#include "support/fixtures.h"
#include "support/operation_test_support.h"
#include "support/pixel_fixtures.h"

namespace {

// The operation run over a copy of the image (at the preview's scale when it
// is below 1); its error text must be empty.
Magick::Image sharpened(SharpenProcessor& processor, const Magick::Image& input, double scale = 1.0)
{
    // The processor works on its own Image, so the caller's input stays available for comparison
    // afterwards.
    Image image(input);
    if (scale < 1.0) {
        processor.runPreview(&image, scale);
    } else {
        processor.run(&image);
    }
    // An EXPECT, as an ASSERT can't be used in a function that returns a value; the image comes
    // back even after an error.
    EXPECT_EQ(processor.errorText(), "");
    return image.magick();
}

// A photo whose tones lie within the middle half of the range, so that
// sharpening overshoots nowhere: the command line's build clips every step,
// ours only the written file.
Magick::Image mutedPhoto(const std::string& name, size_t width, size_t height)
{
    Magick::Image photo = photoFixture(name, width, height);
    // levelize squeezes the full range into the given one: black goes to a quarter, white to three
    // quarters and the middle stays. The bounds are on the scale of 16-bit quanta.
    photo.levelize(0.25 * 65535, 0.75 * 65535);
    return photo;
}

// The share of channel values of two images of one size that differ by more
// than half a level of 255. The command line's build rounds its blur to
// whole quanta, so pixels right at the threshold may fall on its other side.
double shareDiffering(const Magick::Image& a, const Magick::Image& b)
{
    const std::vector<float> va = channelValues(a, "RGB");
    const std::vector<float> vb = channelValues(b, "RGB");
    size_t differing = 0;
    // Runs over the values of a and reads b at the same index, so b must be at least as large. An
    // empty image would give 0 / 0.
    for (size_t i = 0; i < va.size(); ++i) {
        // The values run from 0 to 1, so half a level is about 0.002.
        if (std::fabs(va[i] - vb[i]) * 255.0 > 0.5) {
            ++differing;
        }
    }
    return static_cast<double>(differing) / static_cast<double>(va.size());
}

struct UnsharpCase
{
    const char* name;
    // Changes a processor fresh from its defaults; a case that sets nothing tests those defaults.
    std::function<void(SharpenProcessor&)> configure;
    double scale;
    // The unsharp mask's radius x sigma + amount + threshold.
    const char* unsharp;
};

// GoogleTest finds this by the argument's type and prints the name in a failure, where it would
// otherwise dump the bytes of the struct.
void PrintTo(const UnsharpCase& c, std::ostream* out)
{
    *out << c.name;
}

// The radius serves as sigma while no sigma is given, and the preview's scale applies to the
// radius: 1.5 at scale 0.5 gives a sigma of 0.75. With sigma set to 2 and radius to 3, the same
// scale gives radius 1.5 and leaves sigma at 2.
const UnsharpCase unsharpCases[] = {
    {"defaults_take_the_radius_as_sigma", [](SharpenProcessor&) {}, 1.0, "0x1.5+1+0"},
    {"preview_scales_that_sigma", [](SharpenProcessor&) {}, 0.5, "0x0.75+1+0"},
    {"explicit_sigma_keeps_the_radius", [](SharpenProcessor& p) { p.sigma = 2.0; p.radius = 3.0; }, 1.0, "3x2+1+0"},
    {"preview_scales_the_radius_only", [](SharpenProcessor& p) { p.sigma = 2.0; p.radius = 3.0; }, 0.5,
     "1.5x2+1+0"},
    {"amount_and_threshold", [](SharpenProcessor& p) { p.amount = 1.5; p.threshold = 0.05; }, 1.0,
     "0x1.5+1.5+0.05"},
};

class SharpenUnsharpMask : public testing::TestWithParam<UnsharpCase>
{
};

// Pixels of the image at least distance away from the rectangle, as indexes
// into its values of one channel.
std::vector<size_t> pixelsAwayFrom(const Magick::Image& image, const Magick::Geometry& rectangle, double distance,
                                   bool away = true)
{
    std::vector<size_t> indexes;
    for (size_t y = 0; y < image.rows(); ++y) {
        for (size_t x = 0; x < image.columns(); ++x) {
            const double left = static_cast<double>(rectangle.xOff());
            const double top = static_cast<double>(rectangle.yOff());
            // The distance is 0 between the first and last column, hence the - 1 for the inclusive
            // end. For the square below, which spans columns 16 to 39 and rows 16 to 35, pixel
            // (10, 8) is 6 columns and 8 rows off, which makes a distance of 10.
            const double dx = std::max({left - x, 0.0, x - (left + rectangle.width() - 1)});
            const double dy = std::max({top - y, 0.0, y - (top + rectangle.height() - 1)});
            const bool far = std::hypot(dx, dy) >= distance;
            // With away false the result is the complement: the pixels nearer than the distance. A
            // distance of 1 then gives the rectangle's own pixels, as its direct neighbours are
            // exactly 1 away.
            if (far == away) {
                indexes.push_back(y * image.columns() + x);
            }
        }
    }
    return indexes;
}

// A bright square on a faintly textured grey: the square's outline is the
// only edge, and the texture is what sharpening would change elsewhere.
const Magick::Geometry square(16, 16, 24, 20);

Magick::Image squareOnTexture()
{
    // The noise is added before the square is drawn, so the square itself is flat and its outline
    // is the one strong step.
    Magick::Image image = withGaussianNoise(Magick::Image(Magick::Geometry(64, 56), Magick::ColorRGB(0.4, 0.45, 0.5)),
                                            0.004, 21);
    image.fillColor(Magick::ColorRGB(0.9, 0.85, 0.8));
    image.strokeColor(Magick::ColorRGB(0.9, 0.85, 0.8));
    // DrawableRectangle takes two corners, both part of the shape, so the far one is offset + size
    // - 1: (39, 35) here.
    image.draw(Magick::DrawableRectangle(square.xOff(), square.yOff(), square.xOff() + square.width() - 1,
                                         square.yOff() + square.height() - 1));
    return image;
}

size_t changedCount(const Magick::Image& a, const Magick::Image& b, const std::vector<size_t>& pixels)
{
    const std::vector<float> va = channelValues(a, "RGB");
    const std::vector<float> vb = channelValues(b, "RGB");
    size_t changed = 0;
    for (size_t pixel : pixels) {
        for (size_t c = 0; c < 3; ++c) {
            // An exact comparison, as the callers ask for untouched pixels, not for close ones.
            // The break counts a pixel once however many of its channels differ.
            if (va[3 * pixel + c] != vb[3 * pixel + c]) {
                ++changed;
                break;
            }
        }
    }
    return changed;
}

} // namespace

TEST_P(SharpenUnsharpMask, MatchesTheLibraryCommandLineOnTheLightness)
{
    const UnsharpCase& c = GetParam();
    TempDir dir;
    const std::string input = dir.file("in.png");
    const std::string reference = dir.file("reference.png");
    // Written to a file first, so that the command line and the processor start from the same
    // stored values.
    mutedPhoto("coffee.png", 48, 32).write(input);
    // In Lab the first channel, which the tool addresses as R, holds the lightness; the two colour
    // channels pass through unsharpened. The reference is kept at 16 bits so that rounding to 8
    // bits doesn't hide or add differences.
    ASSERT_EQ(runCommand("convert '" + input + "' -colorspace Lab -channel R -unsharp " + c.unsharp +
                         " +channel -colorspace sRGB -depth 16 '" + reference + "'"),
              0);
    SharpenProcessor processor;
    c.configure(processor);
    const Magick::Image result = asWritten(sharpened(processor, Magick::Image(input), c.scale), dir.file("result.png"));
    // One percent of the 48 x 32 x 3 = 4608 values is 46, the room left for pixels right at the
    // threshold.
    EXPECT_LE(shareDiffering(result, Magick::Image(reference)), 0.01);
}

// The case names become part of the test names, so they must be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Settings, SharpenUnsharpMask, testing::ValuesIn(unsharpCases),
                         [](const testing::TestParamInfo<UnsharpCase>& info) { return info.param.name; });

TEST(Sharpen, OnlyEdgesLeavesPixelsFarFromEdgesBitIdentical)
{
    const Magick::Image input = squareOnTexture();
    // Sharpening may reach some pixels beyond the outline, so the texture is judged from 8 pixels
    // away. The near set is the square's own 24 x 20 = 480 pixels, of which more than 240 have to
    // change.
    const std::vector<size_t> far = pixelsAwayFrom(input, square, 8.0);
    const std::vector<size_t> near = pixelsAwayFrom(input, square, 1.0, false);

    SharpenProcessor edges;
    edges.onlyEdges = true;
    edges.amount = 3.0;
    const Magick::Image result = sharpened(edges, input);
    EXPECT_EQ(changedCount(result, input, far), 0u);
    EXPECT_GT(changedCount(result, input, near), near.size() / 2);

    // Sharpened throughout, the same texture does change.
    SharpenProcessor everywhere;
    // The control: with the same amount and without the edge restriction the far pixels do change,
    // so the zero above isn't due to a texture too faint to sharpen.
    everywhere.amount = 3.0;
    EXPECT_GT(changedCount(sharpened(everywhere, input), input, far), far.size() / 2);
}

TEST(Sharpen, KeepsEveryPixelsAlphaAndAnOpaqueImageOpaque)
{
    // All four pairings are run, as the edge restriction and the automatic measure must each leave
    // alpha alone, also when combined.
    for (bool onlyEdges : {false, true}) {
        for (bool autoDetect : {false, true}) {
            Magick::Image opaque = squareOnTexture();
            // The texture comes with an opaque alpha channel; a photo has none.
            opaque.matte(false);
            const Magick::Image input = withAlphaThirds(opaque);
            SharpenProcessor processor;
            processor.onlyEdges = onlyEdges;
            processor.autoDetect = autoDetect;
            const Magick::Image result = sharpened(processor, input);
            ASSERT_TRUE(result.matte());
            // Compared exactly, value by value: even a rounding of alpha would fail.
            EXPECT_EQ(channelValues(result, "A"), channelValues(input, "A")) << onlyEdges << autoDetect;

            // No alpha channel is added to an image that had none.
            EXPECT_FALSE(sharpened(processor, opaque).matte()) << onlyEdges << autoDetect;
        }
    }
}

TEST(SharpenAuto, SoftImagesMeasureSofterAndGetTwiceTheMeasureAsSigma)
{
    TempDir dir;
    const std::string input = dir.file("soft.png");
    Magick::Image sharp = mutedPhoto("chelsea.png", 64, 48);
    // The soft image is the sharp one blurred, so the two measures differ by the blur and not by
    // the subject.
    Magick::Image soft = sharp;
    soft.blur(0.0, 1.5);
    soft.write(input);

    SharpenProcessor processor;
    processor.autoDetect = true;
    Image sharpImage(sharp);
    Image softImage(input);
    // Both images are measured with the same border. The runs further down keep the processor's
    // default border, so their result fits the reference as long as that default gives the same
    // measure as 0.2 here.
    const double sharpMeasure = processor.detectBlur(&sharpImage, 0.2);
    const double softMeasure = processor.detectBlur(&softImage, 0.2);
    EXPECT_GT(softMeasure, sharpMeasure);
    // An ASSERT, because the value goes into the command below, where an infinite one would be no
    // usable sigma.
    ASSERT_TRUE(std::isfinite(softMeasure));

    const std::string reference = dir.file("reference.png");
    // The reference has radius 0, twice the measure as sigma, the amount 1.5 that the processors
    // below are given, and the threshold 0.02.
    ASSERT_EQ(runCommand("convert '" + input + "' -colorspace Lab -channel R -unsharp 0x" +
                         std::to_string(2 * softMeasure) + "+1.5+0.02 +channel -colorspace sRGB -depth 16 '" +
                         reference + "'"),
              0);
    // Radius, sigma and threshold are the image's affair in this mode; the
    // amount stays the user's.
    const std::function<void(SharpenProcessor&)> settings[] = {
        [](SharpenProcessor&) {},
        [](SharpenProcessor& p) { p.radius = 7.0; },
        [](SharpenProcessor& p) { p.sigma = 4.0; },
        [](SharpenProcessor& p) { p.threshold = 0.5; },
    };
    // One reference serves all settings: a radius of 7, a sigma of 4 or a threshold of 0.5 has to
    // give the same picture as none, so a setting that leaked into this mode would show.
    for (const auto& configure : settings) {
        SharpenProcessor automatic;
        automatic.autoDetect = true;
        automatic.amount = 1.5;
        configure(automatic);
        const Magick::Image result = asWritten(sharpened(automatic, Magick::Image(input)), dir.file("result.png"));
        EXPECT_LE(shareDiffering(result, Magick::Image(reference)), 0.01);
    }
}

TEST(SharpenAuto, AFlatMeasuredAreaLeavesTheImageUnsharpened)
{
    // A soft bar in the outer border: measured without it, the image is flat.
    Magick::Image framed(Magick::Geometry(80, 80), Magick::ColorRGB(0.5, 0.5, 0.5));
    // The black outline around white gives the bar edges to measure, and the blur makes them soft
    // enough to call for sharpening.
    framed.strokeColor("black");
    framed.fillColor("white");
    framed.draw(Magick::DrawableRectangle(1, 1, 8, 78));
    framed.blur(0.0, 1.5);
    const struct
    {
        Magick::Image input;
        double border;
        // The last two rows use the same picture and differ in the border alone: left out, the bar
        // causes no sharpening; measured, it does. The plain colours are flat even without a
        // border.
        bool changes;
    } cases[] = {
        {Magick::Image(Magick::Geometry(24, 16), Magick::ColorRGB(0.3, 0.6, 0.2)), 0.2, false},
        {Magick::Image(Magick::Geometry(24, 16), Magick::ColorRGB(0.3, 0.6, 0.2)), 0.0, false},
        {framed, 0.25, false},
        {framed, 0.0, true},
    };
    for (const auto& c : cases) {
        SharpenProcessor processor;
        processor.autoDetect = true;
        processor.autoDetectBorder = c.border;
        const Magick::Image result = sharpened(processor, c.input);
        // Checks both directions at once: where changes is false the difference may be at most
        // 0.5, where it is true it must be more.
        EXPECT_EQ(maxChannelDifference(result, c.input) > 0.5, c.changes) << c.border;
    }
}

TEST(Sharpen, FieldsOutOfRangeFailWithTheConditionAsError)
{
    // Each setting breaks one bound and leaves the other fields at their defaults. Sigma needs
    // -2.0 for that, since its range begins at -1.0 and not at 0 as the radius does.
    const std::function<void(SharpenProcessor&)> settings[] = {
        [](SharpenProcessor& p) { p.autoDetectBorder = 0.3; },
        [](SharpenProcessor& p) { p.amount = 500.5; },
        [](SharpenProcessor& p) { p.radius = -1.0; },
        [](SharpenProcessor& p) { p.sigma = -2.0; },
        [](SharpenProcessor& p) { p.threshold = 1.5; },
    };
    for (const auto& configure : settings) {
        SharpenProcessor processor;
        configure(processor);
        Image image(photoFixture("coffee.png", 16, 12));
        // Run directly, since the helper above expects an empty error text.
        processor.run(&image);
        // The text is the whole condition, whichever part failed, so a change to any range has to
        // be repeated here.
        EXPECT_EQ(processor.errorText(),
                  "radius >= 0.0 && radius <= 1000.0 && sigma >= -1.0 && sigma <= 1000.0 && amount >= 0.0 && "
                  "amount <= 500.0 && threshold >= 0.0 && threshold <= 1.0 && autoDetectBorder >= 0.0 && "
                  "autoDetectBorder <= 0.25");
    }
}

TEST(Sharpen, ImagesOfOneRowOrColumnComeThroughUnharmed)
{
    // Along a side of length 1 a pixel has no neighbours, and a 1 x 1 image has none at all, so
    // edge search and blur measure meet their smallest input.
    for (const Magick::Geometry& size : {Magick::Geometry(1, 1), Magick::Geometry(1, 9), Magick::Geometry(9, 1)}) {
        for (bool autoDetect : {false, true}) {
            SharpenProcessor processor;
            processor.onlyEdges = true;
            processor.autoDetect = autoDetect;
            const Magick::Image tiny = withGaussianNoise(Magick::Image(size, Magick::ColorRGB(0.5, 0.5, 0.5)), 0.1, 1);
            const Magick::Image result = sharpened(processor, tiny);
            EXPECT_EQ(result.columns(), size.width());
            EXPECT_EQ(result.rows(), size.height());
            // A division by a zero gradient or an empty sum would show up as an infinite or
            // undefined value, which a check of the size alone would miss.
            EXPECT_TRUE(allFinite(result));
        }
    }
}
