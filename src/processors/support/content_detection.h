// SPDX-License-Identifier: GPL-3.0-or-later
// Content detection on scans: a two-level content mask (background black,
// content white) made against a given or detected border colour, the
// bounding box of the content, and border profiles that measure how deep the
// background reaches in from an edge along every line of a mask.
#pragma once

#include <vector>

#include <Magick++.h>

class Processor;
class Progress;

// Every pixel of an image, fetched once; read one pixel at a time.
class PixelView
{
public:
    explicit PixelView(const Magick::Image& image);
    PixelView(const PixelView&) = delete;
    PixelView& operator=(const PixelView&) = delete;

    int width() const { return m_width; }
    int height() const { return m_height; }
    const Magick::PixelPacket& at(int x, int y) const
    {
        return m_pixels[static_cast<size_t>(y) * static_cast<size_t>(m_width) + static_cast<size_t>(x)];
    }

private:
    Magick::Image m_image;
    Magick::Pixels m_view;
    int m_width;
    int m_height;
    const Magick::PixelPacket* m_pixels;
};

// The mask of the source against the border colour: background matching it
// within the fuzz (quantum units) is black, the rest white. With flood, only
// background connected to the image's edge counts. The source is smoothed
// first over a few pixels times the scale: how many of the source's pixels
// span one of the image that reach was set for.
void detectContentMask(Processor* processor, double scale, const Magick::Image& source, Magick::Image& mask,
                       const Magick::Color& borderColor, double fuzz, bool flood);

// The same against a border colour detected on a quantized copy of the
// source. False, and the mask untouched, when no border colour shows: the
// image has no uniform border.
bool detectContentMaskAuto(Processor* processor, double scale, const Magick::Image& source, Magick::Image& mask,
                           bool flood);

// Turns the image into its mask in place.
void maskFromBorderColor(Magick::Image& image, const Magick::Color& borderColor, double fuzz, bool flood);

// A colour of the edge colours that the uniform lines of an image show.
struct ColorCount
{
    Magick::Color color;
    int count;
};

// Greys first, the darkest leading; other colours by falling count.
void sortColorCounts(std::vector<ColorCount>& list);

// The colour of the longest single-colour runs along the four edges that the
// other edges agree on; false when no edge has two equal neighbours.
bool detectBorderColor(const Magick::Image& image, Magick::Color& color);

// The longest run of equal neighbours in the region, in memory order, and
// its colour; 0 (colour untouched) when no two neighbours are equal.
int longestColorRun(const PixelView& view, Magick::Color& color, int x, int y, int width, int height);

// The box of everything that is not the background colour; 0 x 0 when the
// image holds nothing else.
Magick::Geometry contentBoundingBox(const Magick::Image& mask, const Magick::Color& background);

// How far a line is of one level (red times scale, truncated) from its start
// toward its end, forgiving up to tolerance pixels of another level; the end
// itself is never read. The level is written out.
int scanUniformRun(const PixelView& view, int fixed, int start, int end, bool horizontal, double scale,
                   int tolerance, int& level);

// The uniform run of every line from the first to the last (inclusive), or 0
// where the run is not of the expected level.
std::vector<int> scanBorderProfile(const PixelView& view, Progress* progress, int firstLine, int lastLine, int start,
                                   int end, bool horizontal, double scale, int tolerance, int expectedLevel);

// A colour given with 8 bits per channel, and a tolerance on the 8-bit
// scale (at least 1), in the quantum units of an image whose channels reach
// maxValue.
Magick::Color colorFromBytes(int red, int green, int blue, double maxValue);
double fuzzFromByte(int fuzz, double maxValue);

// Sum of the absolute channel differences below the limit (quantum units).
bool colorDistanceBelow(const Magick::Color& a, const Magick::Color& b, double limit);
// Red differs from blue and from green by less than the limit.
bool isNearGray(const Magick::Color& color, double limit);
