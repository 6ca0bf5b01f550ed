// SPDX-License-Identifier: GPL-3.0-or-later
#include "processors/support/content_detection.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

#include "main/processor.h"

namespace {

// Tells a picture's border from its content. A border colour, either given or found on a smoothed
// and quantized copy, is turned into a two-tone mask by maskFromBorderColor. Candidates for the
// colour come from lines of a single colour, with the longest runs along the four edges as the
// fallback. Other functions read an image back as numbers: a bounding box, or a profile of how far
// each line stays at one level. The mask functions call checkAbort after their long steps, before
// the result is used.
const Magick::Color black(0, 0, 0);
const Magick::Color white(QuantumRange, QuantumRange, QuantumRange);

// The weights add up to 1, so the result stays on the quantum scale: pure red at 65535 gives about
// 19595.
double luma(const Magick::Color& color)
{
    return 0.299 * color.redQuantum() + 0.587 * color.greenQuantum() + 0.114 * color.blueQuantum();
}

// An exact match of the three colour channels; opacity is ignored.
bool sameColor(const Magick::PixelPacket& a, const Magick::PixelPacket& b)
{
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

bool sameColor(const Magick::Color& a, const Magick::Color& b)
{
    return a.redQuantum() == b.redQuantum() && a.greenQuantum() == b.greenQuantum() &&
           a.blueQuantum() == b.blueQuantum();
}

// A one-pixel frame of the colour around the image.
void frame(Magick::Image& image, const Magick::Color& color)
{
    image.backgroundColor(color);
    // The offset of -1 on both axes puts the image at 1,1 of the larger canvas: 100 x 80 becomes
    // 102 x 82.
    image.extent(Magick::Geometry(image.columns() + 2, image.rows() + 2, -1, -1));
    image.repage();
}

// A pixel counts only if it differs from its line's mean by less than one quantum, summed over the
// channels. A line half black and half white averages to grey and adds nothing.
void countEdgeColor(std::vector<ColorCount>& list, const Magick::PixelPacket& pixel, const Magick::PixelPacket& mean)
{
    const Magick::Color color(pixel);
    if (!colorDistanceBelow(color, Magick::Color(mean), 1.0)) {
        return;
    }
    for (ColorCount& entry : list) {
        if (sameColor(entry.color, color)) {
            ++entry.count;
            return;
        }
    }
    list.push_back({color, 1});
}

// Dithering would scatter pixels of other colours over flat areas, which the exact comparisons
// made later could not match.
void quantizeWithoutDither(Magick::Image& image, size_t colors)
{
    image.quantizeColors(colors);
    image.quantizeDither(false);
    image.quantize(false);
}

} // namespace

PixelView::PixelView(const Magick::Image& image)
    : m_image(image), m_view(m_image), m_width(static_cast<int>(image.columns())),
      m_height(static_cast<int>(image.rows())), m_pixels(m_view.getConst(0, 0, image.columns(), image.rows()))
{
    // A null pointer is accepted only for an image without area, which has no pixel to read.
    if (m_pixels == nullptr && m_width > 0 && m_height > 0) {
        throw std::runtime_error("Unable to read the image's pixels");
    }
}

// Works on a copy, so the source keeps its alpha and its detail. The smoothing radius follows the
// scale, so that a preview is smoothed in proportion.
void detectContentMask(Processor* processor, double scale, const Magick::Image& source, Magick::Image& mask,
                       const Magick::Color& borderColor, double fuzz, bool flood)
{
    mask = source;
    mask.matte(false);
    mask.kuwahara(2.0 * scale, 1.0);
    processor->checkAbort();
    maskFromBorderColor(mask, borderColor, fuzz, flood);
    processor->checkAbort();
}

// The mask is assigned only at the end: when no border colour is found, the result is false and
// the caller's mask is as it was.
bool detectContentMaskAuto(Processor* processor, double scale, const Magick::Image& source, Magick::Image& mask,
                           bool flood)
{
    Magick::Image work = source;
    work.matte(false);
    const size_t width = work.columns();
    const size_t height = work.rows();
    // An aborted call leaves an empty image behind: nothing may go on with it.
    work.kuwahara(2.0 * scale, 1.0);
    processor->checkAbort();
    work.colorSpace(Magick::HSVColorspace);

    // Hue, saturation and value in a few steps each, so that a scanner's
    // noise does not split the border into many colours.
    Magick::Image hue = work.separate(Magick::RedChannel);
    Magick::Image saturation = work.separate(Magick::GreenChannel);
    Magick::Image value = work.separate(Magick::BlueChannel);
    // The counts are upper limits; value is cut further, from 9 levels to 3, by the posterize
    // below.
    quantizeWithoutDither(hue, 18);
    quantizeWithoutDither(saturation, 10);
    quantizeWithoutDither(value, 9);
    value.posterize(3, false);
    for (Magick::Image* channel : {&hue, &saturation, &value}) {
        channel->channel(Magick::UndefinedChannel);
    }
    // Each channel goes back to where it was separated from, while work still counts as HSV, so
    // that the conversion to sRGB below reads the numbers correctly.
    work.composite(hue, 0, 0, Magick::CopyRedCompositeOp);
    work.composite(saturation, 0, 0, Magick::CopyGreenCompositeOp);
    work.composite(value, 0, 0, Magick::CopyBlueCompositeOp);
    quantizeWithoutDither(work, 18 * 10 * 9);
    work.channel(Magick::UndefinedChannel);
    work.colorSpace(Magick::sRGBColorspace);
    work.clamp();
    processor->checkAbort();

    // The edge pixels of lines that are of one colour throughout are the
    // border's candidates.
    Magick::Image columnMeans = work;
    Magick::Geometry columnSize(width, 1);
    // Without this the library would keep the proportions, and 100 x 80 would shrink to about one
    // pixel instead of 100 x 1.
    columnSize.aspect(true);
    columnMeans.resize(columnSize);
    Magick::Image rowMeans = work;
    Magick::Geometry rowSize(1, height);
    rowSize.aspect(true);
    rowMeans.resize(rowSize);
    processor->checkAbort();

    std::vector<ColorCount> list;
    {
        // The views end with this block, before maskFromBorderColor changes work.
        const PixelView pixels(work);
        const PixelView columns(columnMeans);
        const PixelView rows(rowMeans);
        // The top pixel of each column is checked against that column's mean, and below the left
        // pixel of each row against the row's mean.
        for (int x = 0; x < pixels.width(); ++x) {
            countEdgeColor(list, pixels.at(x, 0), columns.at(x, 0));
        }
        for (int y = 0; y < pixels.height(); ++y) {
            countEdgeColor(list, pixels.at(0, y), rows.at(0, y));
        }
    }

    Magick::Color borderColor;
    if (list.empty()) {
        // No line was of one colour, as when content touches every side; a run of equal pixels
        // along an edge is then enough.
        if (!detectBorderColor(work, borderColor)) {
            return false;
        }
    } else {
        sortColorCounts(list);
        borderColor = list.front().color;
    }
    // The colour was picked from work itself after quantizing, so a minimal fuzz finds it again.
    maskFromBorderColor(work, borderColor, 1.0, flood);
    mask = work;
    return true;
}

// Works in place and leaves just two colours. With flood only the background connected to the
// outside is marked; without it, every pixel close to the border colour is.
void maskFromBorderColor(Magick::Image& image, const Magick::Color& borderColor, double fuzz, bool flood)
{
    // The background is marked with A; a dark border marks with white and
    // the result is negated, so that the mask is always black on the border.
    Magick::Color markA = black;
    Magick::Color markB = white;
    const bool dark = luma(borderColor) < 32767.5;
    if (dark) {
        std::swap(markA, markB);
    }
    image.colorFuzz(1.0);
    image.opaque(markA, markB);
    if (!flood) {
        image.colorFuzz(fuzz);
        image.opaque(borderColor, markA);
    } else {
        const size_t width = image.columns();
        const size_t height = image.rows();
        // The frame joins all four sides, so one fill from the corner reaches background at any
        // edge, even if the image's own corner is content. The crop at 1,1 takes the frame off
        // again.
        frame(image, borderColor);
        image.colorFuzz(fuzz);
        image.floodFillColor(0, 0, markA);
        image.crop(Magick::Geometry(width, height, 1, 1));
        image.repage();
    }
    image.colorFuzz(1.0);
    // The last argument inverts the match: whatever does not have the mark's colour gets the other
    // one.
    image.opaque(markA, markB, true);
    image.clamp();
    if (dark) {
        image.negate(false);
    }
}

// Near-grey colours come first, darkest in front whatever their count; the others follow by
// falling count. A grey seen once thus beats a red seen 900 times. Equal entries keep the order in
// which they were found.
void sortColorCounts(std::vector<ColorCount>& list)
{
    std::stable_sort(list.begin(), list.end(), [](const ColorCount& a, const ColorCount& b) {
        const bool grayA = isNearGray(a.color, 1.0);
        const bool grayB = isNearGray(b.color, 1.0);
        if (grayA != grayB) {
            return grayA;
        }
        if (grayA) {
            return luma(a.color) < luma(b.color);
        }
        return a.count > b.count;
    });
}

// Picks the edge whose colour the most other edges share; color is set only when the result is
// true.
bool detectBorderColor(const Magick::Image& image, Magick::Color& color)
{
    const PixelView view(image);
    const int width = view.width();
    const int height = view.height();
    struct Edge
    {
        Magick::Color color;
        int run;
    };
    // In the order of choice: top, right, bottom, left.
    Edge edges[4];
    edges[0].run = longestColorRun(view, edges[0].color, 0, 0, width, 1);
    edges[1].run = longestColorRun(view, edges[1].color, width - 1, 0, 1, height);
    edges[2].run = longestColorRun(view, edges[2].color, 0, height - 1, width, 1);
    edges[3].run = longestColorRun(view, edges[3].color, 0, 0, 1, height);

    int chosen = -1;
    int bestCount = 0;
    int bestSum = 0;
    for (int i = 0; i < 4; ++i) {
        // A run of 0 means that longestColorRun left this edge's colour unset.
        if (edges[i].run == 0) {
            continue;
        }
        int count = 0;
        int sum = 0;
        for (int j = 0; j < 4; ++j) {
            if (j != i && edges[j].run > 0 && sameColor(edges[j].color, edges[i].color)) {
                ++count;
                sum += edges[j].run;
            }
        }
        // A tie goes to the larger sum of the matching edges' runs, then to the earlier edge. With
        // top red 50, right blue 40, bottom blue 60 and left red 30, each has one match, and right
        // wins with a sum of 60.
        if (chosen < 0 || count > bestCount || (count == bestCount && sum > bestSum)) {
            chosen = i;
            bestCount = count;
            bestSum = sum;
        }
    }
    if (chosen < 0) {
        return false;
    }
    color = edges[chosen].color;
    return true;
}

// Returns 0 and leaves color alone if no two neighbours are equal; among runs of equal length the
// first wins. A run carries on from one row into the next, which suits the one-pixel-wide strips
// passed here.
int longestColorRun(const PixelView& view, Magick::Color& color, int x, int y, int width, int height)
{
    int best = 0;
    int run = 0;
    const Magick::PixelPacket* previous = nullptr;
    for (int row = y; row < y + height; ++row) {
        for (int column = x; column < x + width; ++column) {
            const Magick::PixelPacket& pixel = view.at(column, row);
            run = previous != nullptr && sameColor(pixel, *previous) ? run + 1 : 1;
            // A single pixel is no run.
            if (run > best && run > 1) {
                best = run;
                color = Magick::Color(pixel);
            }
            previous = &pixel;
        }
    }
    return best;
}

Magick::Geometry contentBoundingBox(const Magick::Image& mask, const Magick::Color& background)
{
    // The added frame guarantees background on every side for the library to trim. It shifts
    // content at 10,5 to 11,6, hence the 1 taken off both offsets at the end.
    Magick::Image framed = mask;
    frame(framed, background);
    Magick::Geometry box;
    try {
        box = framed.boundingBox();
    } catch (const Magick::Warning&) {
        // The library's answer for an image of one colour.
        return Magick::Geometry(0, 0);
    }
    return Magick::Geometry(box.width(), box.height(), box.xOff() - 1, box.yOff() - 1);
}

// Returns the run's length in pixels from start, and its level through the last parameter. The end
// is exclusive and may lie before start: 99 to 0 walks from 99 down to 1.
int scanUniformRun(const PixelView& view, int fixed, int start, int end, bool horizontal, double scale,
                   int tolerance, int& level)
{
    const int step = end < start ? -1 : 1;
    const int n = std::abs(end - start);
    // Only red is read, so the view should be of a grey image. A small scale lumps close values
    // together: at 0.01 both 120 and 180 become 1.
    const auto levelAt = [&](int i) {
        const int moving = start + step * i;
        const Magick::PixelPacket& pixel = horizontal ? view.at(moving, fixed) : view.at(fixed, moving);
        return static_cast<int>(scale * pixel.red);
    };
    level = levelAt(0);
    if (n == 0) {
        return 1;
    }
    int i = 0;
    int last = 0;
    int misses = 0;
    int expected = 1;
    while (i < n) {
        const int v = levelAt(i);
        if (v == level) {
            last = i;
            ++i;
        } else if (i < 2 * tolerance && misses + 1 == expected) {
            // The line started with a stray pixel: its run begins here.
            level = v;
            // Each restart asks for one more miss before the next, so restarts cannot go on
            // forever.
            expected = misses + 2;
            misses = 0;
            last = 0;
            // Pixel 0 stays counted although its level differs: with a tolerance of 2, the levels
            // 0 5 5 5 give a run of 4 at level 5.
            i = 1;
        } else if (misses + 1 > tolerance) {
            break;
        } else {
            // A match does not clear the misses. With a tolerance of 1, the levels 7 7 7 3 7 7
            // make a run of 6, and a second stray pixel would end it.
            ++misses;
            ++i;
        }
    }
    // Counted up to the last match, so misses at the tail are left out.
    return last + 1;
}

// Gives one entry per line, with lastLine included and in descending order if it lies before
// firstLine. The progress pointer must not be null.
std::vector<int> scanBorderProfile(const PixelView& view, Progress* progress, int firstLine, int lastLine, int start,
                                   int end, bool horizontal, double scale, int tolerance, int expectedLevel)
{
    progress->update(0.0, std::string());
    const int n = std::abs(lastLine - firstLine);
    const int step = lastLine < firstLine ? -1 : 1;
    std::vector<int> profile;
    profile.reserve(static_cast<size_t>(n) + 1);
    for (int i = 0; i <= n; ++i) {
        progress->update(static_cast<double>(i) / (n + 1), std::string());
        int level = 0;
        const int run = scanUniformRun(view, firstLine + step * i, start, end, horizontal, scale, tolerance, level);
        // A line that starts at another level has no border, however long its run.
        profile.push_back(level == expectedLevel ? run : 0);
    }
    progress->update(1.0, std::string());
    return profile;
}

// Parts are expected within 0 to 255, as nothing clamps them; at a maxValue of 65535, 51 becomes
// 13107.
Magick::Color colorFromBytes(int red, int green, int blue, double maxValue)
{
    return Magick::Color(static_cast<Magick::Quantum>(red / 255.0 * maxValue),
                         static_cast<Magick::Quantum>(green / 255.0 * maxValue),
                         static_cast<Magick::Quantum>(blue / 255.0 * maxValue));
}

// At a maxValue of 65535 a fuzz of 10 becomes 2570, and 0 is raised to 1.
double fuzzFromByte(int fuzz, double maxValue)
{
    return std::max(1.0, fuzz / 255.0 * maxValue);
}

// Adds up the channel differences: 10, 20 and 5 make 35, which is below a limit of 36 but not of
// 35.
bool colorDistanceBelow(const Magick::Color& a, const Magick::Color& b, double limit)
{
    return std::fabs(a.redQuantum() - b.redQuantum()) + std::fabs(a.greenQuantum() - b.greenQuantum()) +
               std::fabs(a.blueQuantum() - b.blueQuantum()) <
           limit;
}

// Green and blue are each compared with red only, so they may differ from one another by almost
// twice the limit.
bool isNearGray(const Magick::Color& color, double limit)
{
    return std::max(std::fabs(color.redQuantum() - color.blueQuantum()),
                    std::fabs(color.redQuantum() - color.greenQuantum())) < limit;
}
