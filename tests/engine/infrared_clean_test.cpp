// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <dirent.h>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "processors/infrared_clean.h"
#include "support/fixtures.h"

namespace {

// Makes synthetic film scans whose clean picture is known, runs InfraredCleanProcessor on them and
// measures the result. makeScan delivers the dusty and the clean picture with a map of distances
// to the marks; difference then compares two pictures over the pixels a test picks, on the marks
// or away from them. Further tests cover the mask view, the choice of parameters and option texts,
// failing tiles, previews, the thread limit, aborting and clones at work together. Tests that
// watch a run set their callback before starting it and read what it gathered.
const double quantum = 65535.0;

// A film scan as the scanner delivers it: a picture, dark under each speck
// of dust and the scratch, with the infrared as the alpha channel: fully
// transparent on the marks, partly on a rim around the specks.
struct Scan
{
    Magick::Image dusty;
    Magick::Image clean;
    // Per pixel: the distance to the nearest mark, in whole pixels (0 on one).
    std::vector<int> distance;
    size_t width = 0;
    size_t height = 0;

    bool onMark(size_t x, size_t y) const { return distance[y * width + x] == 0; }
    int distanceAt(size_t x, size_t y) const { return distance[y * width + x]; }
};

// Gives a channel as a fraction of full scale: 0 is red, 1 green and anything else blue. The
// smooth waves are over a hundred pixels long, so the surroundings of a mark predict what lies
// under it. With texture the values still stay within 0.25 to 0.67, so nothing clips.
double pictureValue(int channel, double x, double y, bool textured)
{
    double v = 0.0;
    switch (channel) {
    case 0:
        v = 0.5 + 0.12 * std::sin(x / 21.0);
        break;
    case 1:
        v = 0.45 + 0.12 * std::cos(y / 17.0);
        break;
    default:
        v = 0.4 + 0.1 * std::sin((x + y) / 29.0);
        break;
    }
    if (textured) {
        // The sign of the product flips about every 1.8 pixels across and 2.4 down, which gives
        // small patches like a chessboard, 0.05 lighter or darker in all three channels alike.
        v += std::sin(x * 1.7) * std::sin(y * 1.3) > 0 ? 0.05 : -0.05;
    }
    return v;
}

// Works in three passes: first the opacity of each pixel and the list of marks, then the
// distances, then the pixels of both pictures. Positions of the marks scale with the size, their
// radii do not. The distance pass compares every pixel with every mark, so its time grows steeply
// with larger scans.
Scan makeScan(size_t width, size_t height, bool textured = false)
{
    Scan scan;
    scan.width = width;
    scan.height = height;
    const double w = static_cast<double>(width);
    const double h = static_cast<double>(height);
    struct Speck
    {
        double x, y, radius;
    };
    const Speck specks[] = {{0.2 * w, 0.3 * h, 3}, {0.7 * w, 0.25 * h, 2}, {0.45 * w, 0.7 * h, 4}, {0.8 * w, 0.8 * h, 1}};
    // The scratch runs from (0.1 w, 0.9 h) to (0.35 w, 0.55 h).
    const double sx0 = 0.1 * w, sy0 = 0.9 * h, sx1 = 0.35 * w, sy1 = 0.55 * h;

    std::vector<double> opacity(width * height, 0.0);
    std::vector<std::pair<int, int>> marks;
    for (size_t y = 0; y < height; ++y) {
        for (size_t x = 0; x < width; ++x) {
            double o = 0.0;
            for (const Speck& s : specks) {
                const double d = std::hypot(x - s.x, y - s.y);
                // For the speck of radius 3, pixels up to 3 away are fully transparent and those
                // up to 4 away get 0.4. The maximum in the rim branch keeps a neighbouring speck's
                // rim from lowering a full mark.
                if (d <= s.radius) {
                    o = quantum;
                } else if (d <= s.radius + 1.0) {
                    o = std::max(o, 0.4 * quantum);
                }
            }
            // Projects the pixel onto the scratch: t is 0 at its start and 1 at its end. Clamping
            // makes pixels beyond an end measure to that end, so the line does not run on across
            // the picture. Everything within 1.2 pixels of it becomes a full mark, without a rim.
            const double t = std::clamp(((x - sx0) * (sx1 - sx0) + (y - sy0) * (sy1 - sy0)) /
                                            ((sx1 - sx0) * (sx1 - sx0) + (sy1 - sy0) * (sy1 - sy0)),
                                        0.0, 1.0);
            if (std::hypot(x - (sx0 + t * (sx1 - sx0)), y - (sy0 + t * (sy1 - sy0))) <= 1.2) {
                o = quantum;
            }
            opacity[y * width + x] = o;
            // Rim pixels count as marks too, so onMark() is also true where the infrared is only
            // partly blocked.
            if (o > 0.0) {
                marks.emplace_back(static_cast<int>(x), static_cast<int>(y));
            }
        }
    }

    scan.distance.assign(width * height, 1 << 20);
    for (size_t y = 0; y < height; ++y) {
        for (size_t x = 0; x < width; ++x) {
            int nearest = 1 << 20;
            for (const auto& m : marks) {
                // The larger of the column and row offsets counts, so a diagonal neighbour is at
                // distance 1. Growing a mark by a square of one pixel therefore reaches exactly
                // the pixels at distance 1.
                nearest = std::min(nearest, std::max(std::abs(m.first - static_cast<int>(x)),
                                                     std::abs(m.second - static_cast<int>(y))));
            }
            scan.distance[y * width + x] = nearest;
        }
    }

    scan.clean = Magick::Image(Magick::Geometry(width, height), Magick::Color("black"));
    scan.dusty = Magick::Image(Magick::Geometry(width, height), Magick::Color("black"));
    // The alpha channel has to be on for the opacity written below to count as part of the
    // picture. The clean image has none.
    scan.dusty.matte(true);
    // Magick images share their pixels by reference count; modifyImage() gives each one its own
    // before they are written directly.
    scan.clean.modifyImage();
    scan.dusty.modifyImage();
    Magick::Pixels cleanView(scan.clean);
    Magick::Pixels dustyView(scan.dusty);
    // One region spans the whole image, so the pointers can step on from the end of a row to the
    // start of the next, in time with x and y.
    Magick::PixelPacket* c = cleanView.get(0, 0, width, height);
    Magick::PixelPacket* d = dustyView.get(0, 0, width, height);
    for (size_t y = 0; y < height; ++y) {
        for (size_t x = 0; x < width; ++x, ++c, ++d) {
            const double o = opacity[y * width + x];
            // Dust blocks light as it blocks the infrared.
            const double dark = 1.0 - 0.85 * o / quantum;
            c->red = static_cast<Magick::Quantum>(pictureValue(0, x, y, textured) * quantum);
            c->green = static_cast<Magick::Quantum>(pictureValue(1, x, y, textured) * quantum);
            c->blue = static_cast<Magick::Quantum>(pictureValue(2, x, y, textured) * quantum);
            c->opacity = 0;
            // A full mark keeps 1 - 0.85 = 0.15 of the light, the rim 1 - 0.85 * 0.4 = 0.66. The
            // colour comes from the clean pixel just written, so the pictures differ on the marks
            // alone.
            d->red = static_cast<Magick::Quantum>(c->red * dark);
            d->green = static_cast<Magick::Quantum>(c->green * dark);
            d->blue = static_cast<Magick::Quantum>(c->blue * dark);
            d->opacity = static_cast<Magick::Quantum>(o);
        }
    }
    // Writes the changed pixels back to the images, which has to happen before the scan is handed
    // out.
    cleanView.sync();
    dustyView.sync();
    return scan;
}

// Mean and largest channel difference on the 0..255 scale, over the pixels
// the filter picks.
struct Difference
{
    double mean = 0.0;
    double largest = 0.0;
    size_t pixels = 0;
};

// Walks both pictures in step, so they must have the same size. Opacity is not compared. The
// largest difference is that of a single channel in a single pixel, not an average over the three.
template <class Pick>
Difference difference(const Magick::Image& a, const Magick::Image& b, Pick pick)
{
    Difference result;
    // Pixels wants an image it may change, so the views are opened on copies of the const
    // arguments.
    Magick::Image ca = a;
    Magick::Image cb = b;
    Magick::Pixels va(ca);
    Magick::Pixels vb(cb);
    const Magick::PixelPacket* p = va.getConst(0, 0, a.columns(), a.rows());
    const Magick::PixelPacket* q = vb.getConst(0, 0, b.columns(), b.rows());
    double sum = 0.0;
    for (size_t y = 0; y < a.rows(); ++y) {
        for (size_t x = 0; x < a.columns(); ++x, ++p, ++q) {
            if (!pick(x, y)) {
                continue;
            }
            const double diffs[] = {std::fabs(p->red - q->red), std::fabs(p->green - q->green),
                                    std::fabs(p->blue - q->blue)};
            for (double diff : diffs) {
                sum += diff;
                result.largest = std::max(result.largest, diff * 255.0 / quantum);
            }
            ++result.pixels;
        }
    }
    // The sum is still in 16-bit units and covers three channels per pixel, hence both factors. If
    // no pixel was picked the mean is 0, which looks like a perfect match; callers therefore check
    // the pixel count as well.
    result.mean = result.pixels > 0 ? sum / (3.0 * result.pixels) * 255.0 / quantum : 0.0;
    return result;
}

// The colour channels alone, bit for bit.
std::string colourSignature(Magick::Image image)
{
    // The image came by value, so switching its alpha off does not reach the caller's.
    image.matte(false);
    return image.signature(true);
}

// The caller owns the processor and has to delete it; the tests put it into a unique_ptr at once.
InfraredCleanProcessor* cleaner(int quality)
{
    InfraredCleanProcessor* processor = new InfraredCleanProcessor();
    processor->quality = quality;
    return processor;
}

struct CleanCase
{
    const char* name;
    int quality;
    bool textured;
    // Mean and largest difference from the clean picture on the marks.
    double meanTolerance;
    double largestTolerance;
};

// The tolerances are levels of 0..255. The textured case is looser because its patches are 0.1 of
// full scale apart, 25.5 levels: a fill with plausible texture but shifted patches is already that
// far off in places.
const CleanCase cleanCases[] = {
    {"simplified lite", 1, false, 9, 45},
    {"lite", 2, false, 5, 20},
    {"good", 3, false, 4, 16},
    {"best", 4, false, 4, 16},
    {"good on a textured picture", 3, true, 16, 45},
};

// GoogleTest finds this by the namespace of its argument, so it has to stay beside CleanCase.
// Without it a failing case would be printed as raw bytes.
void PrintTo(const CleanCase& c, std::ostream* out)
{
    *out << c.name;
}

class InfraredCleanQualityTest : public testing::TestWithParam<CleanCase>
{
};

} // namespace

TEST_P(InfraredCleanQualityTest, FillsTheMarksFromTheirSurroundingsAndLeavesTheRestAlone)
{
    const CleanCase& c = GetParam();
    const Scan scan = makeScan(121, 87, c.textured);
    std::unique_ptr<InfraredCleanProcessor> processor(cleaner(c.quality));
    Image image(scan.dusty);
    processor->run(&image);
    ASSERT_EQ(processor->errorText(), "");
    const Magick::Image& result = image.magick();
    EXPECT_EQ(result.columns(), scan.width);
    EXPECT_EQ(result.rows(), scan.height);
    EXPECT_FALSE(result.matte()) << "the infrared channel stayed";

    const auto onMark = [&scan](size_t x, size_t y) { return scan.onMark(x, y); };
    const Difference filled = difference(result, scan.clean, onMark);
    const Difference dusty = difference(scan.dusty, scan.clean, onMark);
    EXPECT_GT(filled.pixels, 100u);
    EXPECT_LT(filled.mean, c.meanTolerance) << "before cleaning " << dusty.mean;
    EXPECT_LT(filled.largest, c.largestTolerance);
    // Shows that there was something to clean. A fully marked pixel of middle brightness loses
    // about 0.85 * 0.45 * 255 = 97 levels, a rim pixel less.
    EXPECT_GT(dusty.mean, 60.0);

    // Beyond the reach of the mask's dilation and soft edge nothing moves.
    const auto away = [&scan](size_t x, size_t y) { return scan.distanceAt(x, y) > 5; };
    const Difference untouched = difference(result, scan.dusty, away);
    // Guards the next check, which would pass with no pixels at all. More than half the picture
    // has to lie away from the marks.
    EXPECT_GT(untouched.pixels, scan.width * scan.height / 2);
    // Exactly zero: these pixels must come through without even a rounding step.
    EXPECT_EQ(untouched.largest, 0.0);
}

INSTANTIATE_TEST_SUITE_P(Qualities, InfraredCleanQualityTest, testing::ValuesIn(cleanCases));

TEST(InfraredClean, AnImageWithoutAlphaIsLeftAsItWasAndReportsNothing)
{
    Magick::Image picture = makeScan(31, 21).clean;
    Image image(picture);
    std::unique_ptr<InfraredCleanProcessor> processor(cleaner(3));
    TextLog log;
    processor->setCallback(&TextLog::record, &log);
    processor->run(&image);
    EXPECT_EQ(processor->errorText(), "");
    // Equal signatures mean equal pixels, so even a change of one step in one sample would show.
    EXPECT_EQ(image.magick().signature(true), picture.signature(true));
    EXPECT_TRUE(log.texts().empty());
}

// The mask over the picture: red at a quarter's coverage on the defects,
// white at a quarter elsewhere; nothing filled.
TEST(InfraredClean, ShowMaskLaysTheDefectsInRedOverThePicture)
{
    const Scan scan = makeScan(41, 33);
    std::unique_ptr<InfraredCleanProcessor> processor(cleaner(3));
    processor->showMask = true;
    TextLog log;
    processor->setCallback(&TextLog::record, &log);
    Image image(scan.dusty);
    processor->run(&image);
    ASSERT_EQ(processor->errorText(), "");
    EXPECT_EQ(log.texts(), std::vector<std::string>{"Apply infrared cleaning"});
    const Magick::Image& result = image.magick();
    EXPECT_FALSE(result.matte());
    int checked = 0;
    for (size_t y = 0; y < scan.height; ++y) {
        for (size_t x = 0; x < scan.width; ++x) {
            // The mask is the defects grown by a pixel: leave its border out.
            const int d = scan.distanceAt(x, y);
            if (d == 1 || d == 2) {
                continue;
            }
            const Magick::ColorRGB under = scan.dusty.pixelColor(x, y);
            // Distance 0 is certainly inside the mask, and 3 or more certainly outside.
            const Magick::ColorRGB pen = d == 0 ? Magick::ColorRGB(1, 0, 0) : Magick::ColorRGB(1, 1, 1);
            const Magick::ColorRGB shown = result.pixelColor(x, y);
            // A quarter of the pen and three quarters of the dusty picture: over a sample of 0.5,
            // white gives 0.25 + 0.375 = 0.625. On a defect red is raised in the same way, while
            // green and blue just fall to 0.75 of their value. The tolerance is about half a step
            // of 1/255.
            EXPECT_NEAR(shown.red(), 0.25 * pen.red() + 0.75 * under.red(), 0.002) << x << "," << y;
            EXPECT_NEAR(shown.green(), 0.25 * pen.green() + 0.75 * under.green(), 0.002) << x << "," << y;
            EXPECT_NEAR(shown.blue(), 0.25 * pen.blue() + 0.75 * under.blue(), 0.002) << x << "," << y;
            ++checked;
        }
    }
    // The scan has 41 * 33 = 1353 pixels. This bound makes sure the skipped borders leave enough
    // of them to mean something.
    EXPECT_GT(checked, 900);
}

TEST(InfraredClean, ThresholdOneFindsNoDefectAndChangesNoColour)
{
    const Scan scan = makeScan(41, 33);
    std::unique_ptr<InfraredCleanProcessor> processor(cleaner(2));
    // At this threshold even the fully transparent marks do not count as defects, so there is
    // nothing to fill.
    processor->clip = 1.0;
    Image image(scan.dusty);
    processor->run(&image);
    ASSERT_EQ(processor->errorText(), "");
    // Compares colours alone, so the infrared channel in the dusty scan does not enter into it.
    EXPECT_EQ(colourSignature(image.magick()), colourSignature(scan.dusty));
}

TEST(InfraredClean, AnImageSmallerThanTheTileOverlapIsCleanedWhole)
{
    Magick::Image picture(Magick::Geometry(9, 7), Magick::Color("#406080"));
    picture.matte(true);
    // One black, fully transparent pixel in a flat colour. Its surroundings allow a single answer,
    // so the fill must give the flat colour back: 0x40 / 255 = 0.251 for red and 0x80 / 255 =
    // 0.502 for blue.
    picture.pixelColor(4, 3, Magick::Color(0, 0, 0, 65535));
    Image image(picture);
    std::unique_ptr<InfraredCleanProcessor> processor(cleaner(4));
    processor->run(&image);
    ASSERT_EQ(processor->errorText(), "");
    EXPECT_EQ(image.magick().columns(), 9u);
    EXPECT_EQ(image.magick().rows(), 7u);
    const Magick::ColorRGB filled = image.magick().pixelColor(4, 3);
    EXPECT_NEAR(filled.red(), 0x40 / 255.0, 0.01);
    EXPECT_NEAR(filled.blue(), 0x80 / 255.0, 0.01);
}

// Options the in-painting rejects fail every tile: the job ends with an
// error, never with a silent success.
TEST(InfraredClean, ATileTheInPaintingFailsOnIsTheJobsError)
{
    const Scan scan = makeScan(41, 33);
    // Quality 0 takes the processor's own fields instead of a fixed set, so the window radius of 0
    // below gets through to the in-painting.
    std::unique_ptr<InfraredCleanProcessor> processor(cleaner(0));
    processor->windowRadius = 0;
    Image image(scan.dusty);
    // The in-painting writes its complaint to stderr, so the capture has to begin before the run.
    // What goes to stdout is caught as well, to keep it out of the test's output, and dropped.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    processor->run(&image);
    testing::internal::GetCapturedStdout();
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Bad 'window_radius' value."), std::string::npos);
    EXPECT_EQ(processor->errorText(), "Infrared cleaning failed on a tile: the in-painting rejected its options");
    // A failure also counts as aborted. Only the error text tells it from a user's abort, which
    // leaves the text empty.
    EXPECT_TRUE(processor->isAborted());
}

namespace {

// A processor whose scale a test sets, as a preview run has it.
class ScaledInfraredClean : public InfraredCleanProcessor
{
public:
    explicit ScaledInfraredClean(double scale) { m_scale = scale; }
};

struct ParameterCase
{
    int quality;
    double scale;
    double weight;
    InfraredCleanProcessor::Parameters set;
};

// Quality 7 gets the same values as 2, so a number outside the known range falls back to that set.
// The last two rows expect the set of quality 1 whatever the quality, with its lengths scaled,
// rounded and held at 1 or more: at 0.5 the search radius 20 becomes 10 and the skip number 3
// becomes 2; at 0.1 they become 2 and 1. Weight 3 and resize 0.25 are not scaled.
const ParameterCase parameterCases[] = {
    {0, 1.0, 10.0, {3, 3, 60, 3, false, 0.0, 1.0}},
    {1, 1.0, 3.0, {2, 2, 20, 3, false, 0.0, 0.25}},
    {2, 1.0, 4.0, {2, 2, 30, 3, false, 0.0, 0.5}},
    {3, 1.0, 6.0, {3, 2, 45, 3, false, 0.015, 1.0}},
    {4, 1.0, 10.0, {3, 0, 60, 3, false, 0.015, 1.0}},
    {7, 1.0, 4.0, {2, 2, 30, 3, false, 0.0, 0.5}},
    {4, 0.1, 3.0, {1, 1, 2, 1, false, 0.0, 0.25}},
    {3, 0.5, 3.0, {1, 1, 10, 2, false, 0.0, 0.25}},
};

} // namespace

TEST(InfraredClean, QualityAndPreviewScaleChooseTheParameterSetAndWeight)
{
    for (const ParameterCase& c : parameterCases) {
        ScaledInfraredClean processor(c.scale);
        processor.quality = c.quality;
        const InfraredCleanProcessor::Parameters set = processor.parameters();
        // Put into each message, because a failure inside the loop would not say which row it came
        // from.
        const std::string name = "quality " + std::to_string(c.quality) + " at scale " + std::to_string(c.scale);
        EXPECT_EQ(processor.weight(), c.weight) << name;
        EXPECT_EQ(set.windowRadius, c.set.windowRadius) << name;
        EXPECT_EQ(set.copyRadius, c.set.copyRadius) << name;
        EXPECT_EQ(set.limitSearchRadius, c.set.limitSearchRadius) << name;
        EXPECT_EQ(set.skipNum, c.set.skipNum) << name;
        EXPECT_EQ(set.autoLimitSearch, c.set.autoLimitSearch) << name;
        EXPECT_EQ(set.homogeneity, c.set.homogeneity) << name;
        EXPECT_EQ(set.resize, c.set.resize) << name;
    }
}

TEST(InfraredClean, BuildsTheOptionTextsOfBothPasses)
{
    InfraredCleanProcessor processor;
    processor.quality = 3;
    const InfraredCleanProcessor::Parameters good = processor.parameters();
    // Words and their order both matter here. The fractions carry six decimals, as std::to_string
    // writes them, so 0.015 reads "0.015000".
    EXPECT_EQ(processor.firstPassOptions(good),
              (std::vector<std::string>{"copy", "window", "search", "skip", "window_radius", "3", "copy_radius", "2",
                                        "limit_search_radius", "45", "skip_num", "3", "auto_limit_search", "off",
                                        "hom_chk", "0.015000", "similarity_threshold", "0.000000",
                                        "dissimilarity_threshold", "1.000000", "search_to_edges", "on", "refine",
                                        "on"}));
    // Single pixels and no homogeneity check, with the copy radius and skip
    // number at least 1 in their texts.
    const std::vector<std::string> custom =
        processor.firstPassOptions({4, 0, 0, 0, true, 0.0, 1.0});
    // From index 4 on, names and values alternate, so the odd indices hold values: 7 is the copy
    // radius, 11 the skip number, 13 the automatic search limit and 15 the homogeneity check.
    EXPECT_EQ(custom[1], "onepixel");
    EXPECT_EQ(custom[3], "entire");
    EXPECT_EQ(custom[7], "1");
    EXPECT_EQ(custom[11], "1");
    EXPECT_EQ(custom[13], "on");
    EXPECT_EQ(custom[15], "off");
    // Of the set, the search radius of 45 shows up in the second pass; the window radius, copy
    // radius and skip number are 1 here although the set has 3, 2 and 3.
    EXPECT_EQ(InfraredCleanProcessor::secondPassOptions(good),
              (std::vector<std::string>{"copy", "window", "search", "skip", "window_radius", "1", "copy_radius", "1",
                                        "skip_num", "1", "auto_limit_search", "off", "hom_chk", "off",
                                        "similarity_threshold", "0.01", "limit_search_radius", "45",
                                        "auto_repeat"}));
}

TEST(InfraredClean, APreviewCleansTheReducedImageWithTheSimplifiedSet)
{
    const Scan scan = makeScan(121, 87);
    std::unique_ptr<InfraredCleanProcessor> full(cleaner(3));
    Image fullImage(scan.dusty);
    full->run(&fullImage);
    ASSERT_EQ(full->errorText(), "");

    Magick::Image reduced = scan.dusty;
    // The infrared channel is reduced along with the colours, so marks and mask still lie on each
    // other.
    reduced.resize(Magick::Geometry("50%"));
    Image preview(reduced);
    std::unique_ptr<InfraredCleanProcessor> previewer(cleaner(3));
    previewer->runPreview(&preview, 0.5);
    ASSERT_EQ(previewer->errorText(), "");
    EXPECT_EQ(preview.magick().columns(), reduced.columns());
    EXPECT_EQ(preview.magick().rows(), reduced.rows());
    Magick::Image fullReduced = fullImage.magick();
    // One path reduces and then cleans, the other cleans and then reduces. Both end at the same
    // scale and can be compared over the whole picture.
    fullReduced.resize(Magick::Geometry(reduced.columns(), reduced.rows()));
    const Difference apart = difference(preview.magick(), fullReduced, [](size_t, size_t) { return true; });
    EXPECT_LT(apart.mean, 2.0);
    // Far looser than the mean: single pixels at a mark may differ clearly, as the two runs fill
    // from different sources, as long as the picture as a whole agrees.
    EXPECT_LT(apart.largest, 60.0);
}

namespace {

// Linux lists each thread of a process as a directory under /proc/self/task; the entries beginning
// with a dot are not threads. If the directory cannot be opened the count is 0, and the lower
// bound in the test below then fails rather than passing unnoticed.
size_t threadCount()
{
    size_t count = 0;
    if (DIR* tasks = opendir("/proc/self/task")) {
        while (dirent* entry = readdir(tasks)) {
            count += entry->d_name[0] != '.' ? 1 : 0;
        }
        closedir(tasks);
    }
    return count;
}

struct ThreadWatch
{
    size_t most = 0;
    // The callback is a plain function, so the watch itself travels through the data pointer given
    // to setCallback().
    static void record(double, std::string, void* data)
    {
        ThreadWatch* watch = static_cast<ThreadWatch*>(data);
        watch->most = std::max(watch->most, threadCount());
    }
};

} // namespace

// The progress of the in-painting is reported from the operation's own
// thread while its workers run, so each report sees them.
TEST(InfraredClean, InPaintsItsFourTilesOnAtMostFourThreadsAtOnce)
{
    const Scan scan = makeScan(401, 301, true);
    std::unique_ptr<InfraredCleanProcessor> processor(cleaner(3));
    // Threads that the process starts once, at its first workers (those of
    // a sanitizer), are there before the count begins.
    Image warmUp(makeScan(121, 87).dusty);
    processor->run(&warmUp);
    ThreadWatch watch;
    // Set after the warm-up, so that its reports do not enter the maximum.
    processor->setCallback(&ThreadWatch::record, &watch);
    const size_t before = threadCount();
    Image image(scan.dusty);
    processor->run(&image);
    ASSERT_EQ(processor->errorText(), "");
    EXPECT_LE(watch.most, before + 4);
    EXPECT_GE(watch.most, before + 2) << "the tiles did not run in parallel";
    // The workers have to be gone when run() returns, not just idle.
    EXPECT_EQ(threadCount(), before);
}

namespace {

// What a run reports, watched from another thread.
struct RunWatch
{
    std::mutex mutex;
    std::condition_variable changed;
    double fraction = 0.0;
    static void record(double fraction, std::string, void* data)
    {
        RunWatch* watch = static_cast<RunWatch*>(data);
        std::lock_guard<std::mutex> lock(watch->mutex);
        // Keeps the furthest point reached, so a lower report cannot take the value back below
        // what the waiting test looks for. The lock is needed because the run reports on another
        // thread than the one that waits.
        watch->fraction = std::max(watch->fraction, fraction);
        watch->changed.notify_all();
    }
};

} // namespace

TEST(InfraredClean, AnAbortDuringTheInPaintingStopsTheWorkersAndEndsTheRunQuietly)
{
    const Scan scan = makeScan(401, 301, true);
    std::unique_ptr<InfraredCleanProcessor> processor(cleaner(4));
    RunWatch watch;
    processor->setCallback(&RunWatch::record, &watch);
    Image image(scan.dusty);
    // The launch policy forces a thread of its own; a deferred run would not start before get(),
    // and the wait below would time out. Being declared last, the future is destroyed first, and
    // its destructor waits for the run. So the processor, image and watch used by reference
    // outlive the run even if an ASSERT leaves early.
    std::future<void> run = std::async(std::launch::async, [&] { processor->run(&image); });

    // The in-painting's first pass spans 0.4 to 0.65 of the operation, which
    // is 0.99 of the run.
    {
        // The lock ends with this block, ahead of the abort. Held any longer, it would stop the
        // run's thread in its next report.
        std::unique_lock<std::mutex> lock(watch.mutex);
        // The first pass begins at 0.4 * 0.99 = 0.396 of the run, so above 0.41 it is well under
        // way. The predicate also covers a report that came before the wait began.
        ASSERT_TRUE(watch.changed.wait_for(lock, std::chrono::seconds(60), [&] { return watch.fraction > 0.41; }));
    }
    const double atAbort = watch.fraction;
    processor->abort();
    ASSERT_EQ(run.wait_for(std::chrono::seconds(30)), std::future_status::ready) << "the run hung after the abort";
    // Would throw here if the run had ended with an exception.
    run.get();
    EXPECT_TRUE(processor->isAborted());
    EXPECT_EQ(processor->errorText(), "");
    // The first pass ends at 0.65 * 0.99 = 0.6435. Below that, the abort really met working
    // threads rather than a later step.
    EXPECT_LT(atAbort, 0.65 * 0.99) << "the in-painting was over before the abort";
}

// Clones render at once in the preview and the batch run: each works on
// its own images and gives what one alone gives.
TEST(InfraredClean, ClonesCleanTwoScansAtOnceAsOneAloneDoes)
{
    const Scan scan = makeScan(121, 87, true);
    InfraredCleanProcessor master;
    master.quality = 3;
    Image alone(scan.dusty);
    // The master is only cloned, never run, so no state of an earlier run can reach the clones.
    // This lone run gives the signature the parallel ones are measured by.
    std::unique_ptr<Processor>(master.clone())->run(&alone);
    const std::string expected = alone.magick().signature(true);

    Image first(scan.dusty);
    Image second(scan.dusty);
    std::unique_ptr<Processor> a(master.clone());
    std::unique_ptr<Processor> b(master.clone());
    // Uses b and second by reference, so it must be joined before either is read or destroyed. No
    // ASSERT may stand between here and the join: leaving the test with a thread still joinable
    // would end the whole program.
    std::thread other([&] { b->run(&second); });
    a->run(&first);
    other.join();
    // Demands equality bit for bit, so the fill must not depend on how threads are scheduled,
    // neither within a run nor between the two.
    EXPECT_EQ(first.magick().signature(true), expected);
    EXPECT_EQ(second.magick().signature(true), expected);
}
