// SPDX-License-Identifier: GPL-3.0-or-later
#include "processors/auto_multi_crop.h"

#include <algorithm>
#include <cmath>

#include "processors/support/content_detection.h"

namespace {

// A vertical stretch of content in one column, rows inclusive, with the
// label of the area it belongs to.
struct Run
{
    int x;
    int start;
    int end;
    int label;
};

// Labels joined into areas; each area answers to its smallest label, so the
// areas keep the order of their first run.
class LabelSets
{
public:
    int add()
    {
        m_parent.push_back(static_cast<int>(m_parent.size()));
        return m_parent.back();
    }

    int find(int label)
    {
        while (m_parent[static_cast<size_t>(label)] != label) {
            int& parent = m_parent[static_cast<size_t>(label)];
            parent = m_parent[static_cast<size_t>(parent)];
            label = parent;
        }
        return label;
    }

    int count() const { return static_cast<int>(m_parent.size()); }

    void join(int a, int b)
    {
        a = find(a);
        b = find(b);
        if (a != b) {
            m_parent[static_cast<size_t>(std::max(a, b))] = std::min(a, b);
        }
    }

private:
    std::vector<int> m_parent;
};

long extentArea(const ContentArea& area)
{
    return static_cast<long>(area.x1 - area.x0) * (area.y1 - area.y0);
}

bool strictlyInside(const ContentArea& inner, const ContentArea& outer)
{
    return outer.x0 < inner.x0 && outer.y0 < inner.y0 && inner.x1 < outer.x1 && inner.y1 < outer.y1;
}

// The image with its file's profiles and colour space, so that a piece is
// written like the scan it came from.
void takeSourceData(Image& piece, const Image& source)
{
    piece.setIccProfile(source.iccProfile());
    piece.setExifProfile(source.exifProfile());
    piece.setIptcProfile(source.iptcProfile());
    piece.setSourceColorspace(source.sourceColorspace());
    piece.density = source.density;
}

Magick::Image cutOf(const Magick::Image& image, const Magick::Geometry& cut)
{
    Magick::Image copy = image;
    copy.crop(cut);
    copy.repage();
    return copy;
}

} // namespace

void AutoMultiCropProcessor::process(Image* image)
{
    setForwardMagickProgress(true);
    ProgressStage stage(m_progress, 0.0, "Automatically cropping multiple images from the image");
    Magick::Image& img = image->magick();
    const int width0 = static_cast<int>(img.columns());
    const int height0 = static_cast<int>(img.rows());
    // The run finds the photos on a copy of the full-size scan reduced by n,
    // which grows with the scan's area. A preview, whose pixels are scale()
    // of the scan's, looks at pixels as large: its own reduced by n times
    // its scale, or the preview itself where its pixels are larger already,
    // with the smoothing shrunk to reach over as much of the scan. Else the
    // preview's smoothing, some reduced pixels wide, widens every photo by
    // several times the run's margin.
    const double fullArea = static_cast<double>(width0) * height0 / (scale() * scale());
    const int n = static_cast<int>(std::floor(std::pow(fullArea / 1000000.0, 0.3))) + 2;
    const double unit = std::max(1.0, n * scale());
    const double smoothing = std::min(1.0, n * scale());

    // Sized in whole pixels (a percentage geometry would round 1/3 to 33%).
    stage.next(0.15);
    Magick::Image small = img;
    if (unit > 1.0) {
        Magick::Geometry reduced(static_cast<size_t>(std::max(1L, std::lround(width0 / unit))),
                                 static_cast<size_t>(std::max(1L, std::lround(height0 / unit))));
        reduced.aspect(true);
        if (scale() == 1.0) {
            small.resize(reduced);
        } else {
            small.scale(reduced);
        }
    }
    checkAbort();
    stage.next(0.2);
    small.repage();
    const int width = static_cast<int>(small.columns());
    const int height = static_cast<int>(small.rows());
    const long minAreaPixels = static_cast<long>(static_cast<double>(width) * height * minArea);

    stage.next(0.5);
    Magick::Image mask;
    bool found = true;
    if (matchColorEnabled) {
        detectContentMask(this, smoothing, small, mask,
                          colorFromBytes(matchColorRed, matchColorGreen, matchColorBlue, image->maxValue),
                          fuzzFromByte(matchColorFuzz, image->maxValue), true);
    } else {
        found = detectContentMaskAuto(this, smoothing, small, mask, true);
    }
    checkAbort();
    // A scan without a border has no photos to cut out.
    if (!found) {
        return;
    }

    stage.next(0.6);
    const std::vector<ContentArea> areas = labelContentAreas(mask, m_progress);
    stage.next(0.8);
    const std::vector<bool> kept = keptContentAreas(areas, minAreaPixels, m_progress);

    // The margin in whole pixels of the run's reduced copy, in the image's.
    const double border = std::ceil(keepBorder / static_cast<double>(n)) * n * scale();
    setForwardMagickProgress(false);
    stage.next(1.0);
    for (size_t i = 0; i < areas.size(); ++i) {
        stage.update(static_cast<double>(i) / areas.size());
        if (!kept[i]) {
            continue;
        }
        // Measured from both edges, so that an area touching an edge of the
        // reduced copy reaches the same edge of the scan.
        const long x0 = std::max(0L, std::lround(unit * areas[i].x0 - border));
        const long y0 = std::max(0L, std::lround(unit * areas[i].y0 - border));
        const long x1 =
            std::min(static_cast<long>(width0), std::lround(width0 - unit * (width - 1 - areas[i].x1) + border));
        const long y1 =
            std::min(static_cast<long>(height0), std::lround(height0 - unit * (height - 1 - areas[i].y1) + border));
        const Magick::Geometry cut(static_cast<size_t>(x1 - x0), static_cast<size_t>(y1 - y0), x0, y0);
        Image piece(cutOf(img, cut));
        checkAbort();
        takeSourceData(piece, *image);
        image->addChild(&piece);
    }
    stage.update(1.0);
}

std::vector<ContentArea> labelContentAreas(const Magick::Image& mask, Progress* progress)
{
    const PixelView view(mask);
    const int width = view.width();
    const int height = view.height();
    LabelSets labels;
    std::vector<Run> runs;
    std::vector<Run> previous;
    std::vector<Run> current;
    for (int x = 0; x < width; ++x) {
        progress->update(static_cast<double>(x) / width, std::string());
        current.clear();
        int start = -1;
        // Row height counts as background, so a run reaching the bottom closes.
        for (int y = 0; y <= height; ++y) {
            const bool content = y < height && static_cast<int>(view.at(x, y).red) != 0;
            if (content && start < 0) {
                start = y;
            } else if (!content && start >= 0) {
                Run run{x, start, y - 1, -1};
                for (const Run& left : previous) {
                    if (left.start > run.end) {
                        break;
                    }
                    if (left.end < run.start) {
                        continue;
                    }
                    if (run.label < 0) {
                        run.label = left.label;
                    } else {
                        labels.join(run.label, left.label);
                    }
                }
                if (run.label < 0) {
                    run.label = labels.add();
                }
                current.push_back(run);
                start = -1;
            }
        }
        runs.insert(runs.end(), current.begin(), current.end());
        std::swap(previous, current);
    }
    progress->update(1.0, std::string());

    // One box per area, in the order of the labels that name them.
    std::vector<ContentArea> boxes(static_cast<size_t>(labels.count()));
    std::vector<bool> used(boxes.size(), false);
    for (const Run& run : runs) {
        const size_t label = static_cast<size_t>(labels.find(run.label));
        ContentArea& box = boxes[label];
        if (!used[label]) {
            used[label] = true;
            box = {run.x, run.start, run.x, run.end};
        }
        box.x1 = run.x;
        box.y0 = std::min(box.y0, run.start);
        box.y1 = std::max(box.y1, run.end);
    }
    std::vector<ContentArea> areas;
    for (size_t label = 0; label < boxes.size(); ++label) {
        if (used[label]) {
            areas.push_back(boxes[label]);
        }
    }
    return areas;
}

std::vector<bool> keptContentAreas(const std::vector<ContentArea>& areas, long minAreaPixels, Progress* progress)
{
    std::vector<bool> kept(areas.size(), true);
    for (size_t a = 0; a < areas.size(); ++a) {
        progress->update(static_cast<double>(a) / areas.size(), std::string());
        // A photo on a photo, or a spot inside one, is no photo of its own.
        // What lies inside a box too small to keep is smaller still and goes
        // by its own size, so only the boxes that stay are looked into.
        if (extentArea(areas[a]) < minAreaPixels) {
            kept[a] = false;
            continue;
        }
        for (size_t b = 0; b < areas.size(); ++b) {
            if (strictlyInside(areas[b], areas[a])) {
                kept[b] = false;
            }
        }
    }
    progress->update(1.0, std::string());
    return kept;
}
