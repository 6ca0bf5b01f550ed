// SPDX-License-Identifier: GPL-3.0-or-later
// The records of the fill-holes module and its window matching: the
// comparison of the window around a hole pixel with a candidate window, and
// the searches that pick the best candidate. The module works on the image
// library's C images alone and keeps no global state, so separate calls can
// run on separate threads.
#pragma once

#include <cmath>
#include <cstddef>
#include <sys/types.h>

#include <Magick++/Include.h>

// A hole is a fully transparent pixel; partly transparent pixels are known.
inline bool IsHolePixel(const MagickCore::PixelPacket& pixel)
{
    using MagickCore::Quantum;
    return pixel.opacity >= QuantumRange;
}

// Windows of one image: read in place where they lie inside it, and through
// a cache view, which applies the image's virtual-pixel rule, where they
// cross its edges. One read per window, never one per pixel.
struct WindowSourceT
{
    MagickCore::CacheView* wholeView = nullptr;
    MagickCore::CacheView* windowView = nullptr;
    const MagickCore::PixelPacket* pixels = nullptr;
    ssize_t columns = 0;
    ssize_t rows = 0;
};

// False when the image's pixels cannot be read; the source is then closed.
bool OpenWindowSource(WindowSourceT* source, const MagickCore::Image* image, MagickCore::ExceptionInfo* exception);
void CloseWindowSource(WindowSourceT* source);
// The w x h pixels at (x, y), rows `*stride` pixels apart; null when the
// read failed. Valid until the next read from the source.
const MagickCore::PixelPacket* ReadWindow(WindowSourceT* source, ssize_t x, ssize_t y, size_t w, size_t h,
                                          size_t* stride, MagickCore::ExceptionInfo* exception);

// Outcomes of CompareWindow.
enum
{
    COMPARE_OK = 0,
    COMPARE_READ_FAILED = 1,
    COMPARE_SAME_POSITION = 2,
    // Stopped early: the score can no longer come below the bound.
    COMPARE_ABOVE_BOUND = 3,
    COMPARE_CENTRE_HOLE = 4,
    COMPARE_HOLE_OVER_KNOWN = 5,
    COMPARE_NOTHING_IN_COMMON = 6,
    COMPARE_NOT_HOMOGENEOUS = 7,
};

struct CompWindT
{
    // Sources: the input image as it was at the start of the call.
    WindowSourceT candidates;
    // Targets: the image as it was at the start of the current pass.
    WindowSourceT targets;
    ssize_t width = 0;
    ssize_t height = 0;
    ssize_t candX = 0;
    ssize_t candY = 0;
    ssize_t targX = 0;
    ssize_t targY = 0;
    // The score of a rejected candidate, above any comparison's.
    double WorstCompare = 0.0;
    double homFactor = 0.1;
    int homChk = 1;
    int allowSamePos = 0;
    // The search's best score so far: a candidate that cannot beat it is
    // given up as soon as that shows, without changing what the search
    // finds. Infinite: always compared whole.
    double bound = HUGE_VAL;
    int result = COMPARE_OK;
    size_t calls = 0;
};

// The mean squared colour difference of the candidate and target windows
// over the pixels known in both (lower is better), or WorstCompare when the
// candidate is rejected; the reason is left in cw->result.
double CompareWindow(CompWindT* cw, MagickCore::ExceptionInfo* exception);

enum SearchModeT
{
    SEARCH_ENTIRE = 0,
    SEARCH_RANDOM = 1,
    SEARCH_SKIP = 2,
};

struct MatchT
{
    SearchModeT searchMode = SEARCH_ENTIRE;
    // 0: no limit.
    ssize_t limSrchRadX = 0;
    ssize_t limSrchRadY = 0;
    int RandSearchesI = 0;
    int SkipNumI = 0;
    bool randSearchesRelative = false;
    double RandSearchesPc = 0.0;
    bool skipNumRelative = false;
    double SkipNumPc = 0.0;
    bool refine = true;
    bool searchToEdges = true;
    double simThresholdSq = 0.0;
    double dissimThresholdSq = 0.0;
    // The automatic search limit: a box of the candidate corners that served
    // the first pass, collected then and searched alone afterwards.
    bool autoLimit = true;
    bool autoCollecting = false;
    bool autoLimiting = false;
    ssize_t autoLeft = 0;
    ssize_t autoTop = 0;
    ssize_t autoRight = 0;
    ssize_t autoBottom = 0;
    // The last search's best candidate corner and its score.
    ssize_t bestX = 0;
    ssize_t bestY = 0;
    double bestScore = 0.0;
};

// Candidate corners of a search, half-open ranges.
struct SearchRangeT
{
    ssize_t x0, x1, y0, y1;
};

// The corners to search for the hole pixel (x, y) in an image of
// columns x rows, with window radius r.
SearchRangeT SearchRange(const MatchT* match, ssize_t x, ssize_t y, ssize_t r, ssize_t columns, ssize_t rows);

// The best candidate for the window of side 2r + 1 centred on (x, y), left
// in match->bestX, bestY and bestScore; widens the automatic limit's box
// while it is being collected. The random search draws from `random`.
void SearchWindow(MatchT* match, CompWindT* cw, ssize_t x, ssize_t y, ssize_t r, MagickCore::RandomInfo* random,
                  MagickCore::ExceptionInfo* exception);
