// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <cctype>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "main/processor.h"
#include "processors/support/channel_merge.h"
#include "processors/support/tiles.h"
#include "support/fixtures.h"

namespace {

// Red holds x and green y, exactly, so that every pixel names its place.
Magick::Image unitCoordinateImage(size_t width, size_t height)
{
    Magick::Image image(Magick::Geometry(width, height), Magick::Color("black"));
    // Magick++ images share their pixels between copies; this gives the image its own before they
    // are written through the view.
    image.modifyImage();
    Magick::Pixels view(image);
    Magick::PixelPacket* p = view.get(0, 0, width, height);
    for (size_t y = 0; y < height; ++y) {
        for (size_t x = 0; x < width; ++x, ++p) {
            // The coordinate is stored as a raw quantum, not scaled to the channel's range, so it
            // reads back as the same whole number.
            p->red = static_cast<Magick::Quantum>(x);
            p->green = static_cast<Magick::Quantum>(y);
            p->blue = 0;
        }
    }
    // Writes the view's pixels back to the image; without it the changes may be lost.
    view.sync();
    return image;
}

struct TileBox
{
    long left, top, width, height;
};

// Finds a tile's place from its top left pixel: red 40 and green 0 mean it was cut at 40,0. This
// works only for tiles of unitCoordinateImage whose red and green are untouched.
TileBox boxOf(const Magick::Image& tile)
{
    const Magick::ColorRGB corner = tile.pixelColor(0, 0);
    return {static_cast<long>(corner.redQuantum()), static_cast<long>(corner.greenQuantum()),
            static_cast<long>(tile.columns()), static_cast<long>(tile.rows())};
}

// The index of the cell holding v, from the cells' last indexes.
size_t cellOf(long v, const std::vector<long>& ends)
{
    // The ends must ascend and the last must not be below v, or the loop would run past them. With
    // ends 49 and 99, 49 is in cell 0 and 50 in cell 1.
    size_t cell = 0;
    while (v > ends[cell]) {
        ++cell;
    }
    return cell;
}

struct TileCase
{
    const char* name;
    size_t width, height;
    // The grid asked for; the one made can be smaller, and the expected tiles and cell ends
    // describe that one.
    int columns, rows, overlap;
    std::vector<TileBox> tiles;
    // The last column and row of each cell of the grid.
    std::vector<long> columnEnds, rowEnds;
};

// A tile is its cell grown by the overlap on each side that has a neighbour. In the first case the
// cells 0 to 49 and 50 to 99 grow by 10 to 0 to 59 and 40 to 99, each 60 wide, so the two tiles
// share 20 columns.
const TileCase tileCases[] = {
    {"two by two with overlap",
     100, 100, 2, 2, 10,
     {{0, 0, 60, 60}, {40, 0, 60, 60}, {0, 40, 60, 60}, {40, 40, 60, 60}},
     {49, 99}, {49, 99}},
    {"overlap wider than a column leaves one column",
     100, 80, 2, 2, 60,
     {{0, 0, 100, 80}},
     {99}, {79}},
    {"odd width splits after the rounded-up half",
     101, 7, 2, 1, 0,
     {{0, 0, 51, 7}, {51, 0, 50, 7}},
     {50, 100}, {6}},
    {"no overlap: tiles touch",
     9, 6, 3, 2, 0,
     {{0, 0, 3, 3}, {3, 0, 3, 3}, {6, 0, 3, 3}, {0, 3, 3, 3}, {3, 3, 3, 3}, {6, 3, 3, 3}},
     {2, 5, 8}, {2, 5}},
    {"odd sizes with overlap",
     37, 23, 2, 2, 5,
     {{0, 0, 24, 17}, {14, 0, 23, 17}, {0, 7, 24, 16}, {14, 7, 23, 16}},
     {18, 36}, {11, 22}},
    {"image smaller than the overlap keeps one tile",
     7, 5, 2, 2, 20,
     {{0, 0, 7, 5}},
     {6}, {4}},
};

class TileTest : public testing::TestWithParam<TileCase>
{
};

// A processor whose process runs the test's body, for helpers that report
// into the current progress of a run.
class BodyProcessor : public Operation<BodyProcessor>
{
public:
    std::function<void(BodyProcessor*, Image*)> body;
    // Hands the processor itself to the body, which needs it to call the helpers in the middle of
    // a run.
    void process(Image* image) override { body(this, image); }
};

} // namespace

TEST_P(TileTest, SplitGivesTheGridAndMergeRebuildsTheImageFromEachTilesOwnCell)
{
    const TileCase& c = GetParam();
    Processor processor;
    const Magick::Image image = unitCoordinateImage(c.width, c.height);
    std::vector<Magick::Image> tiles = splitTiles(&processor, image, c.columns, c.rows, c.overlap);
    // Stops here on a wrong count, as the loop below indexes the expected tiles by the same
    // number.
    ASSERT_EQ(tiles.size(), c.tiles.size());
    for (size_t i = 0; i < tiles.size(); ++i) {
        const TileBox box = boxOf(tiles[i]);
        EXPECT_EQ(box.left, c.tiles[i].left) << "tile " << i;
        EXPECT_EQ(box.top, c.tiles[i].top) << "tile " << i;
        EXPECT_EQ(box.width, c.tiles[i].width) << "tile " << i;
        EXPECT_EQ(box.height, c.tiles[i].height) << "tile " << i;
        // Each tile marked with its number, to see which one each pixel of
        // the merged image came from.
        tiles[i].modifyImage();
        Magick::Pixels view(tiles[i]);
        const size_t count = tiles[i].columns() * tiles[i].rows();
        Magick::PixelPacket* p = view.get(0, 0, tiles[i].columns(), tiles[i].rows());
        for (size_t k = 0; k < count; ++k) {
            // Numbers start at 1, because the source's blue is 0 and would otherwise look like the
            // first tile's mark. Red and green keep the coordinates for the check after the merge.
            p[k].blue = static_cast<Magick::Quantum>(i + 1);
        }
        view.sync();
    }

    // A white target differs from the marked tiles, so a pixel the merge did not write shows up as
    // wrong.
    Magick::Image target(Magick::Geometry(c.width, c.height), Magick::Color("white"));
    mergeTiles(&processor, target, tiles, c.overlap);
    // Taken from the expected cells and not from the columns asked for, which can be more: the
    // case with an overlap of 60 asks for 2 and gets 1.
    const size_t columns = c.columnEnds.size();
    Magick::Pixels view(target);
    const Magick::PixelPacket* p = view.getConst(0, 0, c.width, c.height);
    int wrong = 0;
    for (long y = 0; y < static_cast<long>(c.height); ++y) {
        for (long x = 0; x < static_cast<long>(c.width); ++x, ++p) {
            // Tiles are numbered row by row. In the first case pixel 50,10 is in column 1 of row
            // 0, so it must come from tile 1 and hold a blue of 2, though tile 0 covers it too.
            const size_t tile = cellOf(y, c.rowEnds) * columns + cellOf(x, c.columnEnds);
            if (p->red != x || p->green != y || p->blue != tile + 1) {
                // Counts every wrong pixel but describes only the first three, so that a broken
                // merge does not flood the output.
                if (++wrong <= 3) {
                    ADD_FAILURE() << "pixel " << x << "," << y << " holds " << p->red << "," << p->green
                                  << " from tile " << p->blue - 1 << ", expected tile " << tile;
                }
            }
        }
    }
    EXPECT_EQ(wrong, 0);
}

INSTANTIATE_TEST_SUITE_P(Grids, TileTest, testing::ValuesIn(tileCases),
                         [](const testing::TestParamInfo<TileCase>& info) {
                             std::string name;
                             for (const char* s = info.param.name; *s != '\0'; ++s) {
                                 // GoogleTest takes only letters, digits and underscores in these
                                 // names, so blanks and colons are replaced. The cast is needed
                                 // because isalnum is undefined for negative characters.
                                 name += std::isalnum(static_cast<unsigned char>(*s)) ? *s : '_';
                             }
                             return name;
                         });

TEST(Tiles, BySizeSizesTheGridFromTheTileSize)
{
    Processor processor;
    const Magick::Image image = unitCoordinateImage(101, 40);
    const std::vector<Magick::Image> tiles = splitTilesBySize(&processor, image, 50, 40, 0);
    // 101 / 50 rounds up to 3 columns, and 40 / 40 gives one row. The columns are then evened out
    // to 34, 34 and 33, so the last tile starts at 68 and not at 100.
    ASSERT_EQ(tiles.size(), 3u);
    EXPECT_EQ(boxOf(tiles[2]).left, 68);
    EXPECT_EQ(boxOf(tiles[2]).width, 33);
    EXPECT_THROW(splitTilesBySize(&processor, image, 0, 40, 0), PreconditionError);
    EXPECT_THROW(splitTiles(&processor, image, 2, 2, -1), PreconditionError);
}

TEST(Tiles, OverlappingByTheBlursReachTilesBlurAsTheWholeImage)
{
    Processor processor;
    Magick::Image image = gradientImage(157, 93);
    // Noise gives detail everywhere, so a wrong value at a seam is not hidden by a smooth
    // gradient.
    image.addNoise(Magick::GaussianNoise);
    Magick::Image whole = image;
    whole.blur(0.0, 10.0);
    const int reach = blurReach(10.0);
    // With the blur's reach as overlap, each pixel of a cell has all the neighbours its blur reads
    // inside its own tile, and the tile's cut edges affect only pixels that the merge drops.
    std::vector<Magick::Image> tiles = splitTiles(&processor, image, 2, 2, reach);
    ASSERT_EQ(tiles.size(), 4u);
    for (Magick::Image& tile : tiles) {
        tile.blur(0.0, 10.0);
    }
    const std::string before = image.signature(true);
    // The copy shares its pixels with image until one of them is written, so the signature taken
    // before shows whether the merge separated them first.
    Magick::Image merged = image;
    mergeTiles(&processor, merged, tiles, reach);
    EXPECT_EQ(merged.signature(true), whole.signature(true));
    EXPECT_EQ(image.signature(true), before) << "the merge wrote into a copy of its target";

    // A reach too short shows at the seams.
    tiles = splitTiles(&processor, image, 2, 2, reach / 2);
    for (Magick::Image& tile : tiles) {
        tile.blur(0.0, 10.0);
    }
    // The target still holds the right result of the first merge, so the signatures differ only if
    // this merge wrote the new tiles over it.
    mergeTiles(&processor, merged, tiles, reach / 2);
    EXPECT_NE(merged.signature(true), whole.signature(true));
}

TEST(Tiles, ReportIntoTheCurrentStageAndLeaveTheLibrarysForwardingAsTheyFoundIt)
{
    BodyProcessor processor;
    TextLog log;
    processor.setCallback(&TextLog::record, &log);
    bool forwarding = false;
    processor.body = [&forwarding](BodyProcessor* self, Image* image) {
        // Switched on before the helpers run and read again after them: a helper that turns
        // forwarding off for its own steps has to put it back.
        self->setForwardMagickProgress(true);
        std::vector<Magick::Image> tiles = splitTiles(self, image->magick(), 2, 2, 1);
        mergeTiles(self, image->magick(), tiles, 1);
        forwarding = self->forwardsMagickProgress();
    };
    Image image(unitCoordinateImage(20, 20));
    processor.run(&image);
    EXPECT_TRUE(processor.errorText().empty()) << processor.errorText();
    EXPECT_TRUE(forwarding);
    const std::vector<double> fractions = log.fractions();
    EXPECT_GT(fractions.size(), 6u);
    // Fractions that never fall show that the split and the merge share one stage, and that
    // neither starts its progress again from the beginning.
    EXPECT_TRUE(std::is_sorted(fractions.begin(), fractions.end()));
}

// The source's hue and chroma over the destination's luma: a uniform orange
// over a grey ramp with alpha gives an orange ramp, dark where the ramp was
// dark, and opaque.
TEST(ChannelMerge, DestinationTakesTheSourcesHueAndChromaAndKeepsItsLuma)
{
    Processor processor;
    Magick::Image source(Magick::Geometry(16, 4), Magick::Color("#e08020"));
    Magick::Image ramp;
    // The size has to be set before the gradient is read, as it decides how large it is made. It
    // runs from top to bottom, and the turn by -90 degrees lays it out as 16 by 4 with the dark
    // end on the left.
    ramp.size(Magick::Geometry(4, 16));
    ramp.read("gradient:#404040-#b0b0b0");
    ramp.rotate(-90);
    ramp.matte(true);
    ramp.quantumOperator(Magick::OpacityChannel, Magick::SetEvaluateOperator, 0.5 * 65535);
    // Shares its pixels with the ramp, which must still have its half opacity after the merge has
    // made the destination opaque.
    Magick::Image destination = ramp;
    Magick::Image original = ramp;
    original.colorSpace(Magick::HCLpColorspace);
    Magick::Image hue = source;
    hue.colorSpace(Magick::HCLpColorspace);
    const Magick::ColorRGB sourceHcl = hue.pixelColor(0, 0);

    mergeHclChannels(&processor, source, destination);
    // The merge converts the source in place and leaves it in HCLp, while the destination comes
    // back in sRGB.
    EXPECT_EQ(source.colorSpace(), Magick::HCLpColorspace);
    EXPECT_EQ(destination.colorSpace(), Magick::sRGBColorspace);
    EXPECT_EQ(ramp.pixelColor(0, 0).alphaQuantum(), 0.5 * 65535) << "the merge reached a shared copy";

    Magick::Image result = destination;
    result.colorSpace(Magick::HCLpColorspace);
    for (size_t x = 0; x < 16; x += 5) {
        // In HCLp the red channel holds the hue, green the chroma and blue the luma.
        const Magick::ColorRGB merged = result.pixelColor(x, 2);
        EXPECT_NEAR(merged.red(), sourceHcl.red(), 0.01) << "hue at " << x;
        EXPECT_NEAR(merged.blue(), Magick::ColorRGB(original.pixelColor(x, 2)).blue(), 0.01) << "luma at " << x;
        // This quantum counts opacity the other way round: 0 is fully opaque.
        EXPECT_EQ(destination.pixelColor(x, 2).alphaQuantum(), 0) << "opacity at " << x;
    }
    // Where the ramp's luma is near the source's, its chroma fits the gamut.
    EXPECT_NEAR(Magick::ColorRGB(result.pixelColor(12, 2)).green(), sourceHcl.green(), 0.02);
    const Magick::ColorRGB dark = destination.pixelColor(0, 2);
    const Magick::ColorRGB light = destination.pixelColor(15, 2);
    EXPECT_LT(dark.red(), light.red());
    EXPECT_GT(light.red(), light.blue()) << "the ramp did not turn orange";
}
