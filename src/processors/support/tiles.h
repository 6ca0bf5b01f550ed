// SPDX-License-Identifier: GPL-3.0-or-later
// A grid of overlapping tiles cut from an image, so that an operation can
// work on them in parallel, and the tiles put back without their overlaps.
// Both report through the processor's current progress.
#pragma once

#include <vector>

#include <Magick++.h>

class Processor;

// Tiles in row-major order. With an overlap the grid is reduced, where the
// image is small, so that no tile is narrower than the overlap.
std::vector<Magick::Image> splitTiles(Processor* processor, const Magick::Image& image, int columns, int rows,
                                      int overlap);
// The grid sized from a tile size.
std::vector<Magick::Image> splitTilesBySize(Processor* processor, const Magick::Image& image, int tileWidth,
                                            int tileHeight, int overlap);
// How far the library's blur of the sigma reaches: tiles that overlap by it
// blur as the whole image would.
int blurReach(double sigma);

// The tiles of splitTiles, in its order and with its overlap, back into a
// target of the size of the image that was split.
void mergeTiles(Processor* processor, Magick::Image& target, const std::vector<Magick::Image>& tiles, int overlap);
