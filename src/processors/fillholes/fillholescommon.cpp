// SPDX-License-Identifier: GPL-3.0-or-later
#include "processors/fillholes/fillholescommon.h"

#include <algorithm>
#include <cstdio>

using namespace MagickCore;

// Scores candidate windows against the window around a hole pixel and searches for the best one.
// SearchWindow takes the allowed corners from SearchRange, walks or samples them, and has
// CompareWindow score each one through ReadWindow. The CompWindT and MatchT records carry the
// state between these steps: the best score so far becomes the bound for the next comparison. Both
// window sources must be opened before a search and closed afterwards, and a source must be in its
// closed state when it is opened, because a null pixels pointer is what signals failure.
bool OpenWindowSource(WindowSourceT* source, const Image* image, ExceptionInfo* exception)
{
    source->columns = static_cast<ssize_t>(image->columns);
    source->rows = static_cast<ssize_t>(image->rows);
    source->wholeView = AcquireVirtualCacheView(image, exception);
    source->windowView = AcquireVirtualCacheView(image, exception);
    if (source->wholeView != nullptr && source->windowView != nullptr) {
        // For an image in memory this is the cache itself, not a copy.
        source->pixels = GetCacheViewVirtualPixels(source->wholeView, 0, 0, image->columns, image->rows, exception);
    }
    if (source->pixels == nullptr) {
        CloseWindowSource(source);
        return false;
    }
    return true;
}

// Works on a half-opened source and on one already closed, since each view is tested and then
// nulled. The pixels belong to wholeView, so the pointer is only dropped, not freed.
void CloseWindowSource(WindowSourceT* source)
{
    if (source->wholeView != nullptr) {
        source->wholeView = DestroyCacheView(source->wholeView);
    }
    if (source->windowView != nullptr) {
        source->windowView = DestroyCacheView(source->windowView);
    }
    source->pixels = nullptr;
}

const PixelPacket* ReadWindow(WindowSourceT* source, ssize_t x, ssize_t y, size_t w, size_t h, size_t* stride,
                              ExceptionInfo* exception)
{
    // The window must fit entirely for the direct path. Its rows then lie a full image row apart,
    // while a window read through the view is packed with stride w.
    if (x >= 0 && y >= 0 && x + static_cast<ssize_t>(w) <= source->columns &&
        y + static_cast<ssize_t>(h) <= source->rows) {
        *stride = static_cast<size_t>(source->columns);
        return source->pixels + y * source->columns + x;
    }
    *stride = w;
    // A separate view is used so that this read does not invalidate the pixels held through
    // wholeView.
    return GetCacheViewVirtualPixels(source->windowView, x, y, w, h, exception);
}

double CompareWindow(CompWindT* cw, ExceptionInfo* exception)
{
    ++cw->calls;
    cw->result = COMPARE_OK;
    // The corners are compared as positions only, before any pixel is read.
    if (!cw->allowSamePos && cw->candX == cw->targX && cw->candY == cw->targY) {
        cw->result = COMPARE_SAME_POSITION;
        return cw->WorstCompare;
    }
    const size_t w = static_cast<size_t>(cw->width);
    const size_t h = static_cast<size_t>(cw->height);
    size_t candStride = 0;
    const PixelPacket* cand = ReadWindow(&cw->candidates, cw->candX, cw->candY, w, h, &candStride, exception);
    if (cand == nullptr) {
        std::printf("bad refxy\n");
        cw->result = COMPARE_READ_FAILED;
        return cw->WorstCompare;
    }
    // For odd sides this index is the middle pixel: 5 x 5 gives 12, so row 2, column 2. Row and
    // column are split out because the stride may differ from w.
    const size_t centre = w * h / 2;
    // Tested before the target is read, so a candidate with a hole at its centre costs one read
    // only.
    if (IsHolePixel(cand[(centre / w) * candStride + centre % w])) {
        cw->result = COMPARE_CENTRE_HOLE;
        return cw->WorstCompare;
    }
    size_t targStride = 0;
    // The candidate pointer stays valid across this read because the target has its own source and
    // views.
    const PixelPacket* targ = ReadWindow(&cw->targets, cw->targX, cw->targY, w, h, &targStride, exception);
    if (targ == nullptr) {
        std::printf("bad subxy\n");
        cw->result = COMPARE_READ_FAILED;
        return cw->WorstCompare;
    }

    // Differences are scaled to 0..1, so scores and thresholds do not depend on the quantum depth.
    const double scale = 1.0 / QuantumRange;
    double sum = 0.0;
    size_t known = 0;
    double least[3] = {QuantumRange, QuantumRange, QuantumRange};
    double greatest[3] = {0.0, 0.0, 0.0};
    bool fills = false;
    // With at most w x h pixels known in both, a sum above this makes a
    // score above the bound.
    const double boundSum = cw->bound * 3.0 * static_cast<double>(w * h);
    for (size_t j = 0; j < h; ++j) {
        // Checked once per row, so a sum that passes the bound in the last row still yields a real
        // score; the caller's comparison with the best score turns it down. For a 3 x 3 window and
        // a bound of 0.01 the limit is 0.27.
        if (sum > boundSum) {
            cw->result = COMPARE_ABOVE_BOUND;
            return cw->WorstCompare;
        }
        const PixelPacket* c = cand + j * candStride;
        const PixelPacket* t = targ + j * targStride;
        for (size_t i = 0; i < w; ++i, ++c, ++t) {
            const bool candidateHole = IsHolePixel(*c);
            const bool targetHole = IsHolePixel(*t);
            if (candidateHole) {
                // One such pixel rejects the whole candidate. Where both are holes, the pixel
                // counts neither as known nor as filled.
                if (!targetHole) {
                    cw->result = COMPARE_HOLE_OVER_KNOWN;
                    return cw->WorstCompare;
                }
                continue;
            }
            if (targetHole) {
                fills = true;
                continue;
            }
            const double dr = (static_cast<double>(c->red) - t->red) * scale;
            const double dg = (static_cast<double>(c->green) - t->green) * scale;
            const double db = (static_cast<double>(c->blue) - t->blue) * scale;
            sum += dr * dr + dg * dg + db * db;
            ++known;
            if (cw->homChk) {
                const double values[3] = {t->red, t->green, t->blue};
                for (int k = 0; k < 3; ++k) {
                    least[k] = std::min(least[k], values[k]);
                    greatest[k] = std::max(greatest[k], values[k]);
                }
            }
        }
    }
    // Guards the division below, and also the colour range, which would still hold its inverted
    // starting values.
    if (known == 0) {
        cw->result = COMPARE_NOTHING_IN_COMMON;
        return cw->WorstCompare;
    }
    const double score = sum / (3.0 * static_cast<double>(known));

    if (cw->homChk && fills) {
        // The pixels the candidate would fill must lie in the target's range
        // of each channel, widened by the factor times its width each side.
        const double f = cw->homFactor;
        double low[3];
        double high[3];
        for (int k = 0; k < 3; ++k) {
            // With f = 0.1, least 100 and greatest 200, the accepted range is 90 to 210.
            low[k] = (1.0 + f) * least[k] - f * greatest[k];
            high[k] = (1.0 + f) * greatest[k] - f * least[k];
        }
        for (size_t j = 0; j < h; ++j) {
            const PixelPacket* c = cand + j * candStride;
            const PixelPacket* t = targ + j * targStride;
            for (size_t i = 0; i < w; ++i, ++c, ++t) {
                // Only pixels known in the candidate and missing in the target are tested.
                if (IsHolePixel(*c) || !IsHolePixel(*t)) {
                    continue;
                }
                const double values[3] = {c->red, c->green, c->blue};
                for (int k = 0; k < 3; ++k) {
                    if (values[k] < low[k] || values[k] > high[k]) {
                        cw->result = COMPARE_NOT_HOMOGENEOUS;
                        return cw->WorstCompare;
                    }
                }
            }
        }
    }
    return score;
}

SearchRangeT SearchRange(const MatchT* match, ssize_t x, ssize_t y, ssize_t r, ssize_t columns, ssize_t rows)
{
    SearchRangeT range;
    if (match->searchToEdges) {
        // The corner may lie r outside the image, so the window's centre can reach every pixel,
        // edges included.
        range = {-r, columns - r, -r, rows - r};
    } else {
        range = {0, columns - 2 * r - 1, 0, rows - 2 * r - 1};
    }
    if (match->limSrchRadX != 0) {
        // The limit is measured from the hole pixel to the window's centre; subtracting r turns
        // that into a corner. The range may end up empty, and a search over it then accepts
        // nothing.
        range.x0 = std::max(range.x0, x - match->limSrchRadX - r);
        range.x1 = std::min(range.x1, x + match->limSrchRadX - r);
    }
    if (match->limSrchRadY != 0) {
        range.y0 = std::max(range.y0, y - match->limSrchRadY - r);
        range.y1 = std::min(range.y1, y + match->limSrchRadY - r);
    }
    if (match->autoLimiting) {
        // The box's right and bottom are inclusive, hence the + 1 for the half-open range.
        const SearchRangeT box = {std::max(range.x0, match->autoLeft), std::min(range.x1, match->autoRight + 1),
                                  std::max(range.y0, match->autoTop), std::min(range.y1, match->autoBottom + 1)};
        // When the box misses the range altogether, the wider range is kept so that there are
        // still candidates to try.
        if (box.x0 < box.x1 && box.y0 < box.y1) {
            range = box;
        }
    }
    return range;
}

namespace {

// One candidate tried; true when the search may end, at a window close
// enough to count as the same.
bool tryCandidate(MatchT* match, CompWindT* cw, ssize_t cx, ssize_t cy, ExceptionInfo* exception)
{
    cw->candX = cx;
    cw->candY = cy;
    cw->bound = match->bestScore;
    const double score = CompareWindow(cw, exception);
    // Strictly lower, so the first of equal candidates wins and a rejected one, scoring
    // WorstCompare, is not accepted.
    if (score < match->bestScore) {
        match->bestScore = score;
        match->bestX = cx;
        match->bestY = cy;
        return score <= match->simThresholdSq;
    }
    return false;
}

// Every corner of the range, rows by rows.
bool searchAll(MatchT* match, CompWindT* cw, const SearchRangeT& range, ssize_t step, ExceptionInfo* exception)
{
    for (ssize_t cy = range.y0; cy < range.y1; cy += step) {
        for (ssize_t cx = range.x0; cx < range.x1; cx += step) {
            if (tryCandidate(match, cw, cx, cy, exception)) {
                return true;
            }
        }
    }
    return false;
}

// Every corner within reach of the best one, inside the range.
void refineAround(MatchT* match, CompWindT* cw, const SearchRangeT& range, ssize_t before, ssize_t after,
                  ExceptionInfo* exception)
{
    // Fixed before the search starts, because bestX and bestY move while it runs.
    const SearchRangeT near = {std::max(range.x0, match->bestX - before), std::min(range.x1, match->bestX + after),
                               std::max(range.y0, match->bestY - before), std::min(range.y1, match->bestY + after)};
    searchAll(match, cw, near, 1, exception);
}

// A skip step or a number of random draws: as given, or that percentage of
// the base when relative, or the base itself when 0; at least 1.
ssize_t searchCount(int given, bool relative, double percent, ssize_t base)
{
    ssize_t count = given;
    if (relative) {
        // Truncated: 50 percent of a base of 5 gives 2, and 10 percent gives 0, which is raised to
        // 1 below.
        count = static_cast<ssize_t>(percent / 100.0 * static_cast<double>(base));
    } else if (count == 0) {
        count = base;
    }
    // A step of 0 would keep searchAll from advancing.
    return std::max<ssize_t>(count, 1);
}

} // namespace

void SearchWindow(MatchT* match, CompWindT* cw, ssize_t x, ssize_t y, ssize_t r, RandomInfo* random,
                  ExceptionInfo* exception)
{
    const SearchRangeT range = SearchRange(match, x, y, r, cw->candidates.columns, cw->candidates.rows);
    cw->targX = x - r;
    cw->targY = y - r;
    // If no candidate is accepted, the best corner stays the target's own and the score stays
    // WorstCompare, which is how callers can tell.
    match->bestScore = cw->WorstCompare;
    match->bestX = cw->targX;
    match->bestY = cw->targY;
    // Refinement looks only around a candidate that was accepted.
    bool found = false;
    switch (match->searchMode) {
    case SEARCH_ENTIRE:
        searchAll(match, cw, range, 1, exception);
        break;
    case SEARCH_SKIP: {
        const ssize_t step = searchCount(match->SkipNumI, match->skipNumRelative, match->SkipNumPc, r);
        searchAll(match, cw, range, step, exception);
        found = match->bestScore < cw->WorstCompare;
        if (found && match->refine && match->bestScore > match->simThresholdSq && step > 1) {
            // Covers the corners the coarse steps jumped over: with a step of 3, from 2 before the
            // best to 2 after it, the end being exclusive.
            refineAround(match, cw, range, step - 1, step, exception);
        }
        break;
    }
    case SEARCH_RANDOM: {
        const ssize_t dy = range.y1 - range.y0;
        const ssize_t dx = range.x1 - range.x0;
        // An empty range has no corner to draw.
        if (dx <= 0 || dy <= 0) {
            break;
        }
        // The shorter side of the range, plus one, is the base for the number of draws.
        const ssize_t m = std::min(dy + 1, dx + 1);
        const ssize_t count = searchCount(match->RandSearchesI, match->randSearchesRelative, match->RandSearchesPc, m);
        bool done = false;
        for (ssize_t i = 0; i < count && !done; ++i) {
            // The row is drawn before the column; swapping the two would change the candidates a
            // given generator state produces.
            const ssize_t cy = static_cast<ssize_t>(GetPseudoRandomValue(random) * static_cast<double>(dy) +
                                                    static_cast<double>(range.y0));
            const ssize_t cx = static_cast<ssize_t>(GetPseudoRandomValue(random) * static_cast<double>(dx) +
                                                    static_cast<double>(range.x0));
            done = tryCandidate(match, cw, cx, cy, exception);
        }
        found = match->bestScore < cw->WorstCompare;
        if (found && match->refine && match->bestScore > match->simThresholdSq && r >= 2) {
            refineAround(match, cw, range, r, r, exception);
        }
        break;
    }
    }

    // Only matches below the dissimilarity threshold widen the box, so poor ones do not loosen the
    // later limit.
    if (match->autoCollecting && match->bestScore < match->dissimThresholdSq) {
        match->autoLeft = std::min(match->autoLeft, match->bestX);
        match->autoTop = std::min(match->autoTop, match->bestY);
        match->autoRight = std::max(match->autoRight, match->bestX);
        match->autoBottom = std::max(match->autoBottom, match->bestY);
    }
}
