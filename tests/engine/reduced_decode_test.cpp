// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "main/processor_manager.h"
#include "support/fixtures.h"

namespace {

// A photo-like JPEG: smooth gradients with edges of several widths.
std::string writePhotoJpeg(const std::string& path, size_t width, size_t height)
{
    // The circle is centred and passes through the point at a third of the height, so its radius
    // is a sixth of the height. At 2400 x 1600 that is about 267 pixels; at 300 x 4000 it is about
    // 667, wider than the image, so the sides cut it off.
    Magick::Image image = gradientImage(width, height);
    image.strokeColor(Magick::Color("black"));
    image.fillColor(Magick::Color("white"));
    image.draw(Magick::DrawableCircle(width / 2.0, height / 2.0, width / 2.0, height / 3.0));
    image.quality(92);
    image.write(path);
    return path;
}

// Mean difference of the channels, on the 0..255 scale.
double meanDifference(const Magick::Image& a, const Magick::Image& b)
{
    // The composite overwrites its target, so it works on a copy and leaves both arguments as they
    // were. Each pixel becomes the absolute difference of the two, so positive and negative
    // deviations cannot cancel out in the mean.
    Magick::Image difference = a;
    difference.composite(b, 0, 0, Magick::DifferenceCompositeOp);
    const Magick::Image::ImageStatistics statistics = [&] {
        Magick::Image::ImageStatistics result;
        difference.statistics(&result);
        return result;
    }();
    const double range = QuantumRange;
    // The channel means are in quantum units, so dividing by the range makes the result
    // independent of the library's bit depth. A mean of one percent of the range in all three
    // channels gives 2.55.
    return (statistics.red.mean + statistics.green.mean + statistics.blue.mean) / 3.0 / range * 255.0;
}

// A read that may stop at this size, reducing nothing itself.
ImageReduction atLeast(std::uint64_t columns, std::uint64_t rows)
{
    ImageReduction reduction;
    reduction.leastColumns = columns;
    reduction.leastRows = rows;
    return reduction;
}

} // namespace

TEST(ReducedDecode, JpegPreviewHasTheSizeScaleAndLookOfOneMadeFromTheWholeImage)
{
    // The sizes cover both orientations, a very narrow image, a small one and an odd one: 1001
    // does not halve evenly, so a reduced decode has to round there.
    const struct {
        size_t width;
        size_t height;
    } sizes[] = {{2400, 1600}, {1001, 667}, {300, 4000}, {400, 300}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(testing::Message() << size.width << " x " << size.height);
        TempDir dir;
        const std::string path = writePhotoJpeg(dir.file("photo.jpg"), size.width, size.height);

        // This manager gets only the path and must read the file for the preview itself. The other
        // one is handed the fully decoded image before makePreview, which makes it the reference.
        ProcessorManager reduced(path);
        reduced.makePreview();
        ProcessorManager whole(path);
        Image input(path);
        whole.setInputImage(&input);
        whole.makePreview();
        EXPECT_FALSE(reduced.hasInputImage()) << "the preview alone needs no full image";

        Image* fromReduced = nullptr;
        Image* fromWhole = nullptr;
        // Both pointers are dereferenced below, so a failed call has to end the test here.
        ASSERT_TRUE(reduced.preview(&fromReduced, false));
        ASSERT_TRUE(whole.preview(&fromWhole, false));
        EXPECT_EQ(fromReduced->magick().size(), fromWhole->magick().size());
        // The scale must relate to the size in the file, not to the decoded size. For a 2400 wide
        // file decoded at 1200, a 600 wide preview is at 0.25, not 0.5.
        EXPECT_DOUBLE_EQ(reduced.previewScale(), whole.previewScale());
        EXPECT_LT(meanDifference(fromReduced->magick(), fromWhole->magick()), 1.0);
    }
}

TEST(ReducedDecode, OnlyJpegIsDecodedReducedAndNeverBelowTheSizeAskedFor)
{
    TempDir dir;
    const std::string jpeg = writePhotoJpeg(dir.file("photo.jpg"), 2400, 1600);
    const std::string png = writeGradientFile(dir.file("plain.png"), 2400, 1600);

    // A quarter of 2400 x 1600 is 600 x 400, which still covers the request, while an eighth, 300
    // x 200, would fall below it. The checks accept any width from 500 up to just under the full
    // one, so they do not depend on the step the decoder picks.
    Image reducedJpeg(jpeg, atLeast(500, 333));
    ASSERT_TRUE(reducedJpeg.isLoaded());
    EXPECT_LT(reducedJpeg.magick().columns(), 2400u);
    EXPECT_GE(reducedJpeg.magick().columns(), 500u);
    EXPECT_GE(reducedJpeg.magick().rows(), 333u);
    // The file's own size stays available after a reduced read; scales and boxes have to be worked
    // out from it.
    EXPECT_EQ(reducedJpeg.fileColumns(), 2400u);
    EXPECT_EQ(reducedJpeg.fileRows(), 1600u);

    // A JPEG smaller than the size asked for is read as it is, never enlarged.
    Image small(writePhotoJpeg(dir.file("small.jpg"), 400, 300), atLeast(500, 333));
    ASSERT_TRUE(small.isLoaded());
    EXPECT_EQ(small.magick().columns(), 400u);

    Image wholePng(png, atLeast(500, 333));
    ASSERT_TRUE(wholePng.isLoaded());
    EXPECT_EQ(wholePng.magick().columns(), 2400u);
    EXPECT_EQ(wholePng.fileColumns(), 2400u);

    // The thumbnail's box is fitted by the size of the whole image.
    EXPECT_EQ(std::string(scaledSize(2400, 1600, "80x80")), "80x53!");
    // The factor is 500 / 4000 = 0.125, so the width of 37.5 rounds up to 38, while 53.3 above
    // rounds down to 53. The trailing exclamation mark makes the library take the size literally
    // instead of fitting the aspect ratio again.
    EXPECT_EQ(std::string(scaledSize(300, 4000, "500x500>")), "38x500!");
    EXPECT_EQ(std::string(scaledSize(400, 300, "500x500>")), "400x300!");
}
