// SPDX-License-Identifier: GPL-3.0-or-later
#include <gmock/gmock.h>
#include <gtest/gtest.h>


#include "main/image.h"
#include "support/fixtures.h"
#include "support/hostile_files.h"

// Files of a few kilobytes whose inner structure asks for far more than the
// image their header declares: the library's readers took each of these
// structures at its own size, filled it, and only then found the file
// short. Held to what the declared image justifies, each fails at once.
TEST(ReadMemory, AStructureBeyondItsDeclaredImageFailsAtOnce)
{
    TempDir dir;
    const std::string unreadable = "Unable to read image";
    const struct
    {
        std::string path;
        std::string failure;
    } cases[] = {
        // A 64 x 48 canvas without a merged image: its reader builds one
        // from a layer of 16000 x 16000 (8 GB), or from a small layer
        // with a mask of that size (7.9 GB), whose channels the file's
        // bytes cannot hold.
        {writeLayeredPsd(dir.file("layer.psd"), 16000, 16000, 0, 0, false), "File too small for an image of 64 x 48"},
        {writeLayeredPsd(dir.file("mask.psd"), 16, 16, 16000, 16000, false), "File too small for an image of 64 x 48"},
        // A 16 x 16 TIFF in one tile of 32768 x 16384, or in one strip of
        // 65535 rows: the reader zeroes a buffer of the tile or strip first.
        {writeStoredTiff(dir.file("tile.tif"), 16, 16, 32768, 16384, 0, false), unreadable},
        {writeStoredTiff(dir.file("strip.tif"), 16, 16, 0, 0, 65535, false), unreadable},
        // A progressive JPEG of 12000 x 12000 cut short, padded with comments
        // beyond what a first component needs: the check of its data decoded
        // it, holding every coefficient of the image (864 MB). Its 4 KiB of
        // coded data are far below a bit for each block.
        {writeCutProgressiveJpeg(dir.file("progressive.jpg"), 12000, 12000, 4096, 300 << 10),
         "File too small for an image of 12000 x 12000"},
    };
    // Structures that a reader's own library takes from the C heap, past the
    // image library's handlers: a JPEG 2000 image of 16 x 16 pixels in 16384
    // channels and 256 tiles of a pixel, whose decoder kept the channels'
    // coding parameters for each tile (52 KB took 75 s and 4.4 GB).
    const std::string channels = writeManyChannelJpeg2000(dir.file("channels.j2k"), 16384);
    std::vector<std::pair<std::string, std::string>> all;
    for (const auto& c : cases) {
        all.emplace_back(c.path, c.failure);
    }
    all.emplace_back(channels, unreadable);
    for (const auto& [path, failure] : all) {
        // Named again: C++17 lambdas capture no structured binding.
        const ChildCost cost = costInChild([&path = path] { return Image(path).readFailureText(); }, 60);
        ASSERT_TRUE(cost.finished) << path;
        EXPECT_THAT(cost.text, testing::StartsWith(failure)) << path;
        if (readersBoundInMemory) {
            EXPECT_LT(cost.totalKb(), 256L << 10) << path;
        }
    }
}

TEST(ReadMemory, TheSameStructuresWithinTheirImageAreRead)
{
    // Layers, masks, tiles and strips as files hold them: within the canvas
    // and with every byte there. A PSD's picture, built from its layers, has
    // the layer's grey where the layer lies, also on a canvas whose layer the
    // reader holds beside the canvas and the picture, stored as it is or
    // packed far tighter than photos are.
    TempDir dir;
    const struct
    {
        std::string path;
        size_t columns;
        size_t rows;
        // The grey at the origin, or -1 where not known.
        int grey;
    } cases[] = {
        {writeLayeredPsd(dir.file("layer.psd"), 48, 40, 0, 0, true), 64, 48, 0x80},
        {writeLayeredPsd(dir.file("mask.psd"), 48, 40, 32, 24, true), 64, 48, 0x80},
        {writeLayeredPsd(dir.file("large.psd"), 5000, 5000, 0, 0, true, 5000, 5000), 5000, 5000, 0x80},
        {writeLayeredPsd(dir.file("packed.psd"), 5800, 5800, 0, 0, true, 5800, 5800, true), 5800, 5800, 0x80},
        {writeStoredTiff(dir.file("tiles.tif"), 40, 24, 16, 16, 0, true), 40, 24, -1},
        {writeStoredTiff(dir.file("strips.tif"), 40, 24, 0, 0, 5, true), 40, 24, -1},
    };
    // What is checked is what the reader reads, not its time: a layered
    // canvas of this size takes seconds of a fast processor.
    const ReaderLimitsScope limits(120);
    for (const auto& c : cases) {
        Image image(c.path);
        ASSERT_TRUE(image.isLoaded()) << c.path << ": " << image.errorText();
        EXPECT_EQ(image.magick().size(), Magick::Geometry(c.columns, c.rows)) << c.path;
        if (c.grey >= 0) {
            const Magick::ColorRGB origin = image.magick().pixelColor(0, 0);
            EXPECT_NEAR(origin.red() * 255, c.grey, 0.5) << c.path;
            const Magick::ColorRGB inside = image.magick().pixelColor(c.columns / 3, c.rows / 3);
            EXPECT_NEAR(inside.red() * 255, c.grey, 0.5) << c.path;
        }
    }
}
