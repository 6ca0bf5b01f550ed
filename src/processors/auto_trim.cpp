// SPDX-License-Identifier: GPL-3.0-or-later
#include "processors/auto_trim.h"

#include <algorithm>
#include <cmath>

#include "processors/support/content_detection.h"

namespace {

const Magick::Color black(0, 0, 0);

// Largest value of a fixed list over any range of indexes, in constant time.
class RangeMaximum
{
public:
    explicit RangeMaximum(const std::vector<int>& values)
    {
        m_levels.push_back(values);
        for (size_t span = 1; span * 2 <= values.size(); span *= 2) {
            const std::vector<int>& previous = m_levels.back();
            std::vector<int> next(values.size() - span * 2 + 1);
            for (size_t i = 0; i < next.size(); ++i) {
                next[i] = std::max(previous[i], previous[i + span]);
            }
            m_levels.push_back(std::move(next));
        }
    }

    // The maximum of the indexes first to last, inclusive.
    int of(int first, int last) const
    {
        const size_t count = static_cast<size_t>(last - first + 1);
        size_t level = 0;
        while ((size_t(2) << level) <= count) {
            ++level;
        }
        const std::vector<int>& values = m_levels[level];
        return std::max(values[static_cast<size_t>(first)],
                        values[static_cast<size_t>(last) + 1 - (size_t(1) << level)]);
    }

private:
    // Level k holds the maxima of the ranges of 2^k entries.
    std::vector<std::vector<int>> m_levels;
};

} // namespace

void AutoTrimProcessor::process(Image* image)
{
    setForwardMagickProgress(true);
    ProgressStage stage(m_progress, 0.0, "Trimming the borders from the image");
    Magick::Image& img = image->magick();
    const int width = static_cast<int>(img.columns());
    const int height = static_cast<int>(img.rows());
    const double margin = inner ? 0.003 : 0.0;
    const Magick::Image work = img;
    stage.next(0.9);

    const double fuzz = fuzzFromByte(matchColorFuzz, image->maxValue);
    const Magick::Color given = colorFromBytes(matchColorRed, matchColorGreen, matchColorBlue, image->maxValue);
    const Magick::Color* background = matchColorEnabled ? &given : nullptr;
    Magick::Geometry box;
    if (inner) {
        innerContentBox(work, box, background, fuzz);
    } else {
        outerContentBox(work, box, background, fuzz);
    }
    checkAbort();
    stage.update(1.0);

    // No content, or no rectangle inside it: the image stays as it is.
    if (box.width() == 0 || box.height() == 0) {
        return;
    }
    int left = std::max(0, static_cast<int>(box.xOff()));
    int top = std::max(0, static_cast<int>(box.yOff()));
    int right = std::max(0, width - static_cast<int>(box.width()) - left);
    int bottom = std::max(0, height - static_cast<int>(box.height()) - top);
    if (left == 0 && top == 0 && right == 0 && bottom == 0) {
        return;
    }
    if (margin > 0) {
        const int extraX = static_cast<int>(std::lround(width * margin));
        const int extraY = static_cast<int>(std::lround(height * margin));
        left += left > 0 ? extraX : 0;
        right += right > 0 ? extraX : 0;
        top += top > 0 ? extraY : 0;
        bottom += bottom > 0 ? extraY : 0;
    }
    int limitX = width;
    int limitY = height;
    if (max > 0) {
        const int m = static_cast<int>(std::ceil(max * scale()));
        limitX = std::min(width, m);
        limitY = std::min(height, m);
    }
    if (relMax > 0) {
        limitX = std::min(limitX, static_cast<int>(std::ceil(width * relMax)));
        limitY = std::min(limitY, static_cast<int>(std::ceil(height * relMax)));
    }
    left = std::min(left, limitX);
    right = std::min(right, limitX);
    top = std::min(top, limitY);
    bottom = std::min(bottom, limitY);
    // The extra cut of the inner mode must not eat a thin content whole.
    if (width - left - right < 1 || height - top - bottom < 1) {
        return;
    }

    stage.next(0.99);
    img.crop(Magick::Geometry(static_cast<size_t>(width - left - right), static_cast<size_t>(height - top - bottom),
                              left, top));
    checkAbort();
    stage.next(1.0);
    img.repage();
    stage.update(1.0);
}

bool AutoTrimProcessor::contentMask(const Magick::Image& work, Magick::Image& mask, const Magick::Color* background,
                                    double fuzz)
{
    if (background != nullptr) {
        detectContentMask(this, scale(), work, mask, *background, fuzz, false);
        checkAbort();
        return true;
    }
    const bool found = detectContentMaskAuto(this, scale(), work, mask, false);
    checkAbort();
    return found;
}

void AutoTrimProcessor::outerContentBox(const Magick::Image& work, Magick::Geometry& box,
                                        const Magick::Color* background, double fuzz)
{
    Magick::Image mask;
    box = contentMask(work, mask, background, fuzz) ? contentBoundingBox(mask, black) : Magick::Geometry(0, 0);
}

void AutoTrimProcessor::innerContentBox(const Magick::Image& work, Magick::Geometry& box,
                                        const Magick::Color* background, double fuzz)
{
    ProgressStage stage(m_progress, 0.3, std::string());
    box = Magick::Geometry(0, 0);
    Magick::Image mask;
    if (!contentMask(work, mask, background, fuzz)) {
        return;
    }
    const Magick::Geometry content = contentBoundingBox(mask, black);
    if (content.width() == 0 || content.height() == 0) {
        return;
    }
    mask.crop(content);
    mask.repage();
    checkAbort();

    // Each entry is the depth of the background from the edge.
    const PixelView view(mask);
    const int w = view.width();
    const int h = view.height();
    stage.update(1.0);
    stage.next(0.4);
    std::vector<int> top = scanBorderProfile(view, m_progress, 0, w - 1, 0, h - 1, false, 1.0, 0, 0);
    stage.next(0.5);
    std::vector<int> bottom = scanBorderProfile(view, m_progress, 0, w - 1, h - 1, 0, false, 1.0, 0, 0);
    stage.next(0.6);
    std::vector<int> left = scanBorderProfile(view, m_progress, 0, h - 1, 0, w - 1, true, 1.0, 0, 0);
    stage.next(0.7);
    std::vector<int> right = scanBorderProfile(view, m_progress, 0, h - 1, w - 1, 0, true, 1.0, 0, 0);
    for (std::vector<int>* profile : {&bottom, &top, &left, &right}) {
        removeProfileOutliers(*profile);
    }

    stage.next(1.0);
    InnerRectangle found;
    if (largestInnerRectangle(top, bottom, left, right, m_progress, found)) {
        box = Magick::Geometry(static_cast<size_t>(found.right - found.left + 1),
                               static_cast<size_t>(found.bottom - found.top + 1), content.xOff() + found.left,
                               content.yOff() + found.top);
    }
}

void removeProfileOutliers(std::vector<int>& profile)
{
    if (profile.empty()) {
        return;
    }
    long sum = 0;
    for (int entry : profile) {
        sum += entry;
    }
    const double limit = 2.0 * static_cast<double>(sum) / static_cast<double>(profile.size());
    for (int& entry : profile) {
        if (entry > limit) {
            entry = 0;
        }
    }
}

bool largestInnerRectangle(const std::vector<int>& top, const std::vector<int>& bottom, const std::vector<int>& left,
                           const std::vector<int>& right, Progress* progress, InnerRectangle& found)
{
    // Every pair of a left column x and a bottom row y inside the content
    // has one candidate: the rectangle that reaches up to the first row
    // after the last left-background point above it in its column, and right
    // as long as the columns hold row y, lowered to their tops. The largest
    // wins, the first in column order (then row order) on a tie. Walked row
    // by row with what each column carries down, each candidate costs a
    // constant, not a walk to the right.
    const int w = static_cast<int>(top.size());
    const int h = static_cast<int>(left.size());
    const RangeMaximum topMaximum(top);
    std::vector<int> yStart(top.begin(), top.end());
    std::vector<int> nextBlocked(static_cast<size_t>(w) + 1);
    long best = 0;
    bool any = false;
    found = {0, 0, 0, 0};
    for (int y = 0; y < h; ++y) {
        progress->update(static_cast<double>(y) / h, std::string());
        const int rightEdge = w - right[static_cast<size_t>(y)];
        // The first column from c on where a rectangle with bottom row y
        // can go no further right.
        nextBlocked[static_cast<size_t>(w)] = w;
        for (int c = w - 1; c >= 1; --c) {
            const size_t i = static_cast<size_t>(c);
            const bool blocked = c == rightEdge || top[i] > y || y > h - bottom[i];
            nextBlocked[i] = blocked ? c : nextBlocked[i + 1];
        }
        for (int x = 0; x < w; ++x) {
            const size_t i = static_cast<size_t>(x);
            if (y < top[i] || y >= h - bottom[i]) {
                continue;
            }
            if (x < left[static_cast<size_t>(y)]) {
                yStart[i] = y + 1;
                continue;
            }
            if (x >= rightEdge) {
                continue;
            }
            const int lastColumn = nextBlocked[i + 1] - 1;
            const int rectangleTop = std::max(yStart[i], topMaximum.of(x, lastColumn));
            const long measure = static_cast<long>(y - rectangleTop) * (lastColumn - x);
            const bool earlierTie = any && measure == best &&
                                    (x < found.left || (x == found.left && y < found.bottom));
            if (measure > best || earlierTie) {
                best = measure;
                any = true;
                found = {x, rectangleTop, lastColumn, y};
            }
        }
    }
    return any;
}
