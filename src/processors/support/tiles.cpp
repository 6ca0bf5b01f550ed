// SPDX-License-Identifier: GPL-3.0-or-later
#include "processors/support/tiles.h"

#include <algorithm>
#include <cmath>

#include "main/processor.h"
#include "processors/support/magick_progress_pause.h"

namespace {

// Without a current progress the report is skipped, and splitting and merging go on as usual.
void reportProgress(Processor* processor, double value)
{
    if (Progress* progress = processor->currentProgress()) {
        progress->update(value, std::string());
    }
}

// The last index of part `part` (1-based) of `parts` equal parts of `size`.
long partEnd(long part, long parts, long size)
{
    // Rounding up gives the earlier parts the spare pixels: size 10 in 3 parts ends at 3, 6 and 9,
    // so the parts are 4, 3 and 3 long. The minimum below keeps the last end inside the image
    // should the floating-point product land just above the size.
    const double end = std::ceil(static_cast<double>(part) * (static_cast<double>(size) / static_cast<double>(parts)));
    return std::min(size - 1, static_cast<long>(end) - 1);
}

} // namespace

std::vector<Magick::Image> splitTiles(Processor* processor, const Magick::Image& image, int columns, int rows,
                                      int overlap)
{
    precondition(columns >= 1 && rows >= 1 && overlap >= 0, "columns >= 1 && rows >= 1 && overlap >= 0");
    MagickProgressPause pause(processor);
    const long width = static_cast<long>(image.columns());
    const long height = static_cast<long>(image.rows());
    long columnCount = columns;
    long rowCount = rows;
    if (overlap != 0) {
        // Makes each cell at least overlap + 1 wide when there are several, which mergeTiles
        // relies on: inner tiles then carry their full overlap on both sides. Width 100 with
        // overlap 30 allows 100 / 31 = 3 columns, with cells of 34, 33 and 33.
        columnCount = std::min(columnCount, std::max(1L, width / (overlap + 1L)));
        rowCount = std::min(rowCount, std::max(1L, height / (overlap + 1L)));
    }

    std::vector<Magick::Image> tiles;
    tiles.reserve(static_cast<size_t>(columnCount * rowCount));
    long rowStart = 0;
    for (long r = 1; r <= rowCount; ++r) {
        const long rowEnd = partEnd(r, rowCount, height);
        const long top = std::max(0L, rowStart - overlap);
        const long bottom = std::min(height - 1, rowEnd + overlap);
        long columnStart = 0;
        for (long c = 1; c <= columnCount; ++c) {
            reportProgress(processor, static_cast<double>(r + c) / static_cast<double>(rowCount + columnCount));
            const long columnEnd = partEnd(c, columnCount, width);
            // The overlap is clipped at the image's edges, so outer tiles have none on their outer
            // side.
            const long left = std::max(0L, columnStart - overlap);
            const long right = std::min(width - 1, columnEnd + overlap);
            tiles.emplace_back(image, Magick::Geometry(static_cast<size_t>(right - left + 1),
                                                       static_cast<size_t>(bottom - top + 1), left, top));
            // Continues from the cell's own end, not from the tile's right edge, so the cells
            // adjoin while the tiles overlap.
            columnStart = columnEnd + 1;
        }
        rowStart = rowEnd + 1;
    }
    return tiles;
}

std::vector<Magick::Image> splitTilesBySize(Processor* processor, const Magick::Image& image, int tileWidth,
                                            int tileHeight, int overlap)
{
    precondition(tileWidth >= 1 && tileHeight >= 1, "tileWidth >= 1 && tileHeight >= 1");
    // The tile size is an upper limit for a cell, before overlaps: width 1000 with tiles of 300
    // gives 4 columns, which splitTiles then makes 250 wide each.
    const int columns = static_cast<int>(std::ceil(static_cast<double>(image.columns()) / tileWidth));
    const int rows = static_cast<int>(std::ceil(static_cast<double>(image.rows()) / tileHeight));
    return splitTiles(processor, image, std::max(columns, 1), std::max(rows, 1), overlap);
}

int blurReach(double sigma)
{
    // Half the kernel's width, rounded down, plus one pixel: a kernel of 7 gives 3 + 1 = 4.
    return static_cast<int>(MagickCore::GetOptimalKernelWidth1D(0.0, sigma) / 2 + 1);
}

// The grid is not passed in but recovered from the tile sizes as x and y advance, so the tiles
// must still have the sizes that splitTiles gave them.
void mergeTiles(Processor* processor, Magick::Image& target, const std::vector<Magick::Image>& tiles, int overlap)
{
    MagickProgressPause pause(processor);
    // The library copies pixels into a shared image in place; the target's
    // copies must keep their own.
    target.modifyImage();
    const long width = static_cast<long>(target.columns());
    const long height = static_cast<long>(target.rows());
    long x = 0;
    long y = 0;
    const size_t n = tiles.size();
    for (size_t i = 0; i < n; ++i) {
        reportProgress(processor, static_cast<double>(i) / static_cast<double>(n));
        const Magick::Image& tile = tiles[i];
        long tileWidth = static_cast<long>(tile.columns());
        long tileHeight = static_cast<long>(tile.rows());
        long offsetX = 0;
        long offsetY = 0;
        // A tile gives back only its own cell of the grid: its overlaps were
        // context for the work near its edges.
        if (x > 0) {
            tileWidth -= overlap;
            offsetX = overlap;
        }
        if (y > 0) {
            tileHeight -= overlap;
            offsetY = overlap;
        }
        // The left overlap is already off, so this asks whether the tile stops short of the right
        // edge and thus has an overlap there too. For width 100 and overlap 30, the second tile is
        // 93 wide at x = 34: 93 - 30 = 63 and 34 + 63 = 97 is below 100, so its cell is 33. A next
        // cell of just 30 pixels would reach 100 and leave the overlap on.
        if (x + tileWidth < width) {
            tileWidth -= overlap;
        }
        if (y + tileHeight < height) {
            tileHeight -= overlap;
        }
        target.copyPixels(tile,
                          Magick::Geometry(static_cast<size_t>(tileWidth), static_cast<size_t>(tileHeight), offsetX,
                                           offsetY),
                          Magick::Offset(x, y));
        x += tileWidth;
        if (x >= width) {
            // Tiles of one row share their height, so the last one's cell height moves y to the
            // next row.
            y += tileHeight;
            if (y >= height) {
                break;
            }
            x = 0;
        }
    }
}
