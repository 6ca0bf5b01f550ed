// SPDX-License-Identifier: GPL-3.0-or-later
#include "processors/fillholes/fillholes.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "processors/fillholes/fillholescommon.h"

using namespace MagickCore;

namespace {

// Fills the transparent pixels of each image in a list with pixels found elsewhere in the same
// image. The options are parsed once into one FillHoleT, which then serves the whole list, while
// the pixel sizes and counters in it are set anew per image. For an image, repeated passes scan
// for hole pixels with a known neighbour, have SearchWindow find the best matching window, and
// copy from it if its score is below the threshold. Candidates are read from the untouched input,
// targets from the picture as the previous pass left it, and writes go to a third image. The
// passes end when one changes nothing, the progress monitor stops them or a clone fails; a
// finished result replaces its image in the list.
enum WriteModeT
{
    // No frames at all, not even the one of the starting picture that the other two modes write
    // before the first pass.
    WRITE_NONE,
    // A frame after every pass.
    WRITE_PASSES,
    // A frame after every copy.
    WRITE_COPIES,
};

// The state of one call: options, the sizes derived from them for the image
// in hand, the comparison and search records, and the pass counters.
struct FillHoleT
{
    // Radii and counts are kept as typed, since a relative one becomes pixels only when the image
    // is known; the flag beside a value tells which kind it is.
    double windowRad = 1.0;
    bool windowRadRelative = false;
    // 0 stands for "not given" and makes deriveSizes use the window radius; a typed 0 is rejected
    // by parseOptions.
    double copyRad = 0.0;
    bool copyRadRelative = false;
    double limSrchRad = 0.0;
    bool limSrchRadRelative = false;
    double randSearches = 0.0;
    double skipNum = 0.0;
    bool copyWindow = false;
    bool autoRepeat = false;
    // Held unsquared, as typed; parseOptions puts the squares into Match, where they are compared
    // with scores.
    double similarity = 0.0;
    // Tells a typed threshold from none. Without one, the limit depends on the image size and
    // deriveSizes has to set it again for each image.
    bool dissimGiven = false;
    double dissimilarity = 0.0;
    WriteModeT writeMode = WRITE_NONE;
    char writeFilename[MaxTextExtent] = {};
    bool verbose = false;
    bool debug = false;

    // From here to Match are the working sizes in pixels. deriveSizes must have run for the image
    // in hand before a search or a copy reads them.
    int WindowRadPix = 1;
    int sqDim = 3;
    int CopyRadPix = 0;
    int sqCopyDim = 1;
    // Besides the comparison settings this holds the two pixel sources: candidates, opened on the
    // input, and targets, reopened on the new `prev` after a pass that changed something.
    CompWindT CompWind;
    MatchT Match;

    // Counts finished passes, including the last one that finds nothing to change: a hole that one
    // pass fills completely gives 2.
    int nIter = 0;
    int numFrames = 0;
    // Both flags are cleared at the start of each pass, so after the loop they describe the last
    // pass alone.
    bool changed = false;
    bool notFilled = false;
    MagickOffsetType progress = 0;
    // Owned by fillholes(), which acquires it after the options are accepted and destroys it after
    // the last image; the searches only borrow it.
    RandomInfo* random = nullptr;
};

// Printed to stdout when an option is rejected, while the messages naming the problem go to
// stderr. The names and defaults are repeated by hand from parseOptions and the field
// initialisers, so a change there needs one here.
const char* const usageText =
    "Usage: -process 'fillhole [OPTION]...'\n"
    "Populates transparent pixels, InFill.\n"
    "\n"
    "  wr, window_radius N       radius of the compared windows (>0, may end in % or c) [1]\n"
    "  cr, copy_radius N         radius of the copied block (>0, may end in % or c)\n"
    "                            [the window radius; 0 for onepixel]\n"
    "  lsr, limit_search_radius N  search only this far from the hole pixel\n"
    "                            (>=0, may end in % or c; 0 = no limit) [0]\n"
    "  als, auto_limit_search X  on or off: limit later passes to where the first\n"
    "                            pass found its sources [on]\n"
    "  ref, refine X             on or off: refine skip and random searches [on]\n"
    "  s, search X               entire, random or skip [entire]\n"
    "  rs, rand_searches N       number of random searches (>0, may end in % or c)\n"
    "  sn, skip_num N            step of the skip search (>0, may end in % or c)\n"
    "  hc, hom_chk X             homogeneity check: a number, or off [0.1]\n"
    "  e, search_to_edges X      on or off: windows may reach past the edges [on]\n"
    "  a, auto_repeat            repeat passes until nothing changes\n"
    "  cp, copy X                onepixel or window [onepixel]\n"
    "  st, similarity_threshold N  stop searching at a window this close [0]\n"
    "  dt, dissimilarity_threshold N  do not copy from a window this far or farther\n"
    "  w, write filename         write a frame after every pass\n"
    "  w2, write2 filename       write a frame after every copy\n"
    "  v, verbose                write text information to stderr\n"
    "  d, debug                  write a trace of every hole pixel to stdout\n";

// LocaleCompare ignores case, so "WR" and "Window_Radius" are accepted like "wr".
bool IsArg(const char* text, const char* shortName, const char* longName)
{
    return LocaleCompare(text, shortName) == 0 || LocaleCompare(text, longName) == 0;
}

// The leading decimal number of a text that begins with a digit; a number
// ending in "%" or "c" is relative. A missing or non-numeric text keeps the
// value and reports.
bool parseNumber(const char* name, const char* text, double* value, bool* relative)
{
    // The first character must be a digit, which turns away signs and a leading point: "-3" and
    // ".5" are rejected, "0.5" is read. The test also covers the empty text, so the look at the
    // last character below has one to read.
    if (text == nullptr || !std::isdigit(static_cast<unsigned char>(text[0]))) {
        std::fprintf(stderr, "Non-numeric argument to '%s'.\n", name);
        return false;
    }
    *value = std::strtod(text, nullptr);
    // A null pointer means that the caller has no relative form for this value. Otherwise the flag
    // is written both ways, so "5" after an earlier "5%" makes the value absolute again.
    if (relative != nullptr) {
        const char last = text[std::strlen(text) - 1];
        *relative = last == '%' || last == 'c';
    }
    return true;
}

// Looks at the stored value, which is still the previous one if parsing failed. A missing
// copy_radius argument therefore reports twice: once as non-numeric, once because the default 0 is
// not positive.
bool checkPositive(const char* name, double value, bool zeroAllowed)
{
    if (value < 0.0 || (value == 0.0 && !zeroAllowed)) {
        std::fprintf(stderr, "Bad '%s' value.\n", name);
        return false;
    }
    return true;
}

// One of the keywords, by its index; a missing or other text reports.
bool parseKeyword(const char* name, const char* text, const std::vector<const char*>& words, int* index)
{
    // The null test sits in the loop condition, so a missing text skips the comparisons and ends
    // in the same report as an unknown word.
    for (size_t i = 0; text != nullptr && i < words.size(); ++i) {
        if (LocaleCompare(text, words[i]) == 0) {
            *index = static_cast<int>(i);
            return true;
        }
    }
    std::fprintf(stderr, "Invalid '%s' [%s]\n", name, text != nullptr ? text : "");
    return false;
}

// The word order gives the result: "off" is index 0 and "on" is index 1. On a rejected text `*on`
// keeps its value.
bool parseSwitch(const char* name, const char* text, bool* on)
{
    int index = 0;
    if (!parseKeyword(name, text, {"off", "on"}, &index)) {
        return false;
    }
    *on = index == 1;
    return true;
}

// Adding a half and truncating rounds halves up for values that are not negative: 2.5 gives 3 and
// 2.4 gives 2. A negative value would round wrongly, which the digit test in parseNumber rules out
// for the options.
int roundToInt(double value)
{
    return static_cast<int>(value + 0.5);
}

// Every option read and every problem reported; false when one was rejected.
bool parseOptions(FillHoleT* pfh, int argc, const char* const* argv)
{
    // The calls below stand to the left of "&& ok" on purpose: with `ok` first, one rejected
    // option would short-circuit the parsing and reporting of the later ones.
    bool ok = true;
    MatchT& match = pfh->Match;
    CompWindT& cw = pfh->CompWind;
    for (int i = 0; i < argc; ++i) {
        // A null entry is treated as an empty text, which matches no name and is reported as an
        // unknown option.
        const char* option = argv[i] != nullptr ? argv[i] : "";
        // An option that takes a value consumes the next text, also a rejected one.
        auto value = [&i, argc, argv]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        if (IsArg(option, "wr", "window_radius")) {
            ok = parseNumber("window_radius", value(), &pfh->windowRad, &pfh->windowRadRelative) && ok;
            ok = checkPositive("window_radius", pfh->windowRad, false) && ok;
        } else if (IsArg(option, "cr", "copy_radius")) {
            ok = parseNumber("copy_radius", value(), &pfh->copyRad, &pfh->copyRadRelative) && ok;
            ok = checkPositive("copy_radius", pfh->copyRad, false) && ok;
        } else if (IsArg(option, "lsr", "limit_search_radius")) {
            ok = parseNumber("limit_search_radius", value(), &pfh->limSrchRad, &pfh->limSrchRadRelative) && ok;
            ok = checkPositive("limit_search_radius", pfh->limSrchRad, true) && ok;
        } else if (IsArg(option, "als", "auto_limit_search")) {
            ok = parseSwitch("auto_limit_search", value(), &match.autoLimit) && ok;
        } else if (IsArg(option, "ref", "refine")) {
            ok = parseSwitch("refine", value(), &match.refine) && ok;
        } else if (IsArg(option, "s", "search")) {
            int mode = 0;
            if (parseKeyword("search", value(), {"entire", "random", "skip"}, &mode)) {
                // The index follows the order of the word list above, so the two must be changed
                // together.
                match.searchMode = mode == 0 ? SEARCH_ENTIRE : mode == 1 ? SEARCH_RANDOM : SEARCH_SKIP;
            } else {
                ok = false;
            }
        } else if (IsArg(option, "rs", "rand_searches")) {
            ok = parseNumber("rand_searches", value(), &pfh->randSearches, &match.randSearchesRelative) && ok;
            ok = checkPositive("rand_searches", pfh->randSearches, false) && ok;
        } else if (IsArg(option, "sn", "skip_num")) {
            ok = parseNumber("skip_num", value(), &pfh->skipNum, &match.skipNumRelative) && ok;
            ok = checkPositive("skip_num", pfh->skipNum, false) && ok;
        } else if (IsArg(option, "hc", "hom_chk")) {
            // Taken once into a variable because each call of value() moves on by one argument;
            // calling it in both tests would swallow the next option.
            const char* text = value();
            if (text != nullptr && LocaleCompare(text, "off") == 0) {
                // Switching the check off leaves homFactor alone; a later "hc" with a number turns
                // it on again and replaces the factor.
                cw.homChk = 0;
            } else if (text != nullptr && std::isdigit(static_cast<unsigned char>(text[0]))) {
                cw.homChk = 1;
                cw.homFactor = std::strtod(text, nullptr);
            } else {
                std::fprintf(stderr, "'hom_chk' argument must be number or 'off'.\n");
                ok = false;
            }
        } else if (IsArg(option, "e", "search_to_edges")) {
            ok = parseSwitch("search_to_edges", value(), &match.searchToEdges) && ok;
        } else if (IsArg(option, "a", "auto_repeat")) {
            pfh->autoRepeat = true;
        } else if (IsArg(option, "cp", "copy")) {
            int mode = 0;
            if (parseKeyword("copy", value(), {"onepixel", "window"}, &mode)) {
                pfh->copyWindow = mode == 1;
            } else {
                ok = false;
            }
        } else if (IsArg(option, "st", "similarity_threshold")) {
            const char* text = value();
            if (text != nullptr) {
                pfh->similarity = std::strtod(text, nullptr);
            } else {
                std::fprintf(stderr, "Non-numeric argument to 'similarity_threshold'.\n");
                ok = false;
            }
        } else if (IsArg(option, "dt", "dissimilarity_threshold")) {
            const char* text = value();
            if (text != nullptr) {
                pfh->dissimGiven = true;
                pfh->dissimilarity = std::strtod(text, nullptr);
            } else {
                std::fprintf(stderr, "Non-numeric argument to 'dissimilarity_threshold'.\n");
                ok = false;
            }
        } else if (IsArg(option, "w", "write") || IsArg(option, "w2", "write2")) {
            const bool everyCopy = IsArg(option, "w2", "write2");
            const char* text = value();
            if (text != nullptr && text[0] != '\0') {
                // "w" and "w2" share one mode and one file name, so the last of them given wins.
                // CopyMagickString cuts a name that is longer than the buffer.
                pfh->writeMode = everyCopy ? WRITE_COPIES : WRITE_PASSES;
                CopyMagickString(pfh->writeFilename, text, MaxTextExtent);
            } else {
                std::fprintf(stderr, "Invalid '%s' [%s]\n", everyCopy ? "write2" : "write", text != nullptr ? text : "");
                ok = false;
            }
        } else if (IsArg(option, "v", "verbose")) {
            pfh->verbose = true;
        } else if (IsArg(option, "d", "debug")) {
            pfh->debug = true;
        } else {
            std::fprintf(stderr, "fillhole: ERROR: unknown option [%s]\n", option);
            ok = false;
        }
    }
    // Squared once here so that the searches can compare squared scores without a root: a
    // threshold of 10 becomes 100.
    match.simThresholdSq = pfh->similarity * pfh->similarity;
    if (pfh->dissimGiven) {
        match.dissimThresholdSq = pfh->dissimilarity * pfh->dissimilarity;
    }
    match.RandSearchesPc = pfh->randSearches;
    // A relative count leaves the integer at 0 and travels only as the percentage in
    // RandSearchesPc; an absolute one is rounded, 7.5 to 8. The skip step below follows the same
    // scheme.
    match.RandSearchesI = match.randSearchesRelative ? 0 : roundToInt(pfh->randSearches);
    match.SkipNumPc = pfh->skipNum;
    match.SkipNumI = match.skipNumRelative ? 0 : roundToInt(pfh->skipNum);
    return ok;
}

// Shows the options as typed, before any image is known; the pixel sizes made from them are
// printed by deriveSizes. Both relative endings, "%" and "c", come out as "%".
void printOptions(const FillHoleT* pfh)
{
    const MatchT& match = pfh->Match;
    std::fprintf(stderr, "fillhole options: ");
    std::fprintf(stderr, "  window_radius %g%s", pfh->windowRad, pfh->windowRadRelative ? "%" : "");
    std::fprintf(stderr, "  limit_search_radius %g%s", pfh->limSrchRad, pfh->limSrchRadRelative ? "%" : "");
    std::fprintf(stderr, "  auto_lsr %s", match.autoLimit ? "on" : "off");
    std::fprintf(stderr, "  search");
    switch (match.searchMode) {
    case SEARCH_ENTIRE:
        std::fprintf(stderr, " entire");
        break;
    case SEARCH_RANDOM:
        std::fprintf(stderr, " random  rand_searches %g%s", pfh->randSearches, match.randSearchesRelative ? "%" : "");
        break;
    case SEARCH_SKIP:
        std::fprintf(stderr, " skip  skip_num %g%s", pfh->skipNum, match.skipNumRelative ? "%" : "");
        break;
    }
    if (pfh->CompWind.homChk) {
        std::fprintf(stderr, "  hom_chk %g", pfh->CompWind.homFactor);
    } else {
        std::fprintf(stderr, "  hom_chk off");
    }
    std::fprintf(stderr, "  refine %s", match.refine ? "on" : "off");
    if (!match.searchToEdges) {
        std::fprintf(stderr, "  search_to_edges off");
    }
    std::fprintf(stderr, "  similarity_threshold %g", pfh->similarity);
    if (pfh->dissimGiven) {
        std::fprintf(stderr, "  dissimilarity_threshold %g", pfh->dissimilarity);
    }
    if (pfh->autoRepeat) {
        std::fprintf(stderr, "  auto_repeat");
    }
    std::fprintf(stderr, "  copy %s", pfh->copyWindow ? "window" : "onepixel");
    // The raw numbers are compared, so a copy radius that was not given shows as 0, its marker for
    // "same as the window".
    if (pfh->copyRad != pfh->windowRad) {
        std::fprintf(stderr, "  copy_radius %g", pfh->copyRad);
    }
    if (pfh->debug) {
        std::fprintf(stderr, "  debug");
    }
    if (pfh->verbose) {
        std::fprintf(stderr, "  verbose");
    }
    std::fprintf(stderr, "\n");
}

// Rounded like roundToInt: 10 percent of 25 is 2.5 and gives 3, while 1 percent of 30 is 0.3 and
// gives 0, so callers must cope with a zero size.
int relativeToPixels(double percent, ssize_t size)
{
    return static_cast<int>(percent / 100.0 * static_cast<double>(size) + 0.5);
}

// The sizes of the options for an image of columns x rows.
void deriveSizes(FillHoleT* pfh, ssize_t columns, ssize_t rows)
{
    // Percentages refer to the shorter side: a 10 percent radius on a 200 x 50 image is 5 pixels,
    // not 20.
    const ssize_t m = std::min(columns, rows);
    pfh->WindowRadPix = pfh->windowRadRelative ? relativeToPixels(pfh->windowRad, m) : roundToInt(pfh->windowRad);
    // A typed 0.3 or a small percentage rounds to 0, which would leave a window of just the hole
    // pixel with no surroundings to compare; 1 is the smallest radius used.
    if (pfh->WindowRadPix <= 0) {
        pfh->WindowRadPix = 1;
    }
    // The side is always odd, so that a window has a centre pixel: radius 1 gives 3, radius 4
    // gives 9.
    pfh->sqDim = 2 * pfh->WindowRadPix + 1;
    const double w = static_cast<double>(columns);
    const double h = static_cast<double>(rows);
    const double range = QuantumRange;
    // Grows with the window area, the squared quantum range and the squared image diagonal. For
    // radius 1 on a 100 x 50 image it is 9 * 4 * 2 * 12500 = 900000 times the squared range. The
    // first factor is cast to double so the product is not computed in int.
    pfh->CompWind.WorstCompare =
        static_cast<double>(pfh->sqDim) * pfh->sqDim * 4.0 * range * range * 2.0 * (w * w + h * h);
    pfh->CompWind.width = pfh->sqDim;
    pfh->CompWind.height = pfh->sqDim;
    if (!pfh->copyWindow) {
        pfh->CopyRadPix = 0;
    } else if (pfh->copyRad == 0.0) {
        pfh->CopyRadPix = pfh->WindowRadPix;
    } else {
        pfh->CopyRadPix = pfh->copyRadRelative ? relativeToPixels(pfh->copyRad, m) : roundToInt(pfh->copyRad);
        // The block may not be larger than the compared window. copyFromBest starts the source
        // block at bestX + r - k, which would fall outside the matched window if k exceeded r.
        pfh->CopyRadPix = std::min(pfh->CopyRadPix, pfh->WindowRadPix);
    }
    pfh->CopyRadPix = std::max(pfh->CopyRadPix, 0);
    pfh->sqCopyDim = 2 * pfh->CopyRadPix + 1;
    const ssize_t limit =
        pfh->limSrchRadRelative ? relativeToPixels(pfh->limSrchRad, m) : roundToInt(pfh->limSrchRad);
    pfh->Match.limSrchRadX = limit;
    pfh->Match.limSrchRadY = limit;
    // Set for each image, because WorstCompare changes with its size; a typed threshold was
    // already stored by parseOptions and stays.
    if (!pfh->dissimGiven) {
        pfh->Match.dissimThresholdSq = pfh->CompWind.WorstCompare;
    }
    if (pfh->verbose) {
        std::fprintf(stderr, "pfh->WindowRadPix = %i\n", pfh->WindowRadPix);
        std::fprintf(stderr, "pfh->Match.limSrchRad = %lix%li\n", static_cast<long>(pfh->Match.limSrchRadX),
                     static_cast<long>(pfh->Match.limSrchRadY));
        std::fprintf(stderr, "pfh->CopyRadPix = %i\n", pfh->CopyRadPix);
        std::fprintf(stderr, "pfh->CompWind.WorstCompare = %g\n", pfh->CompWind.WorstCompare);
        std::fprintf(stderr, "pfh->sqDim = %i\n", pfh->sqDim);
        std::fprintf(stderr, "pfh->sqCopyDim = %i\n", pfh->sqCopyDim);
        std::fprintf(stderr, "pfh->Match.RandSearchesI = %i\n", pfh->Match.RandSearchesI);
        std::fprintf(stderr, "pfh->Match.SkipNumI = %i\n", pfh->Match.SkipNumI);
        std::fprintf(stderr, "pfh->Match.simThresholdSq = %g\n", pfh->Match.simThresholdSq);
        std::fprintf(stderr, "pfh->Match.dissimThresholdSq = %g\n", pfh->Match.dissimThresholdSq);
    }
}

// A copy of the image, its scene the frame number, to the write option's
// file name.
void WriteFrame(FillHoleT* pfh, const Image* image, ExceptionInfo* exception)
{
    // A clone is used because the scene number and file name set below must not leak into the
    // working image, which later becomes the source of the next pass.
    Image* frame = CloneImage(image, 0, 0, MagickTrue, exception);
    if (frame == nullptr) {
        return;
    }
    // ImageMagick fills a number pattern such as %d in the file name from the scene, which is how
    // the frames get separate files. A failed clone uses up no number.
    frame->scene = static_cast<size_t>(pfh->numFrames);
    ImageInfo* info = AcquireImageInfo();
    CopyMagickString(info->filename, pfh->writeFilename, MaxTextExtent);
    CopyMagickString(frame->filename, pfh->writeFilename, MaxTextExtent);
    WriteImage(info, frame);
    DestroyImageInfo(info);
    DestroyImage(frame);
    ++pfh->numFrames;
}

// The state of the passes over one image.
struct PassImagesT
{
    // `prev` is the picture at the start of the pass and is only read; `out` starts as its copy
    // and takes the writes. Keeping them apart stops a pass from building on its own fills.
    Image* prev = nullptr;
    Image* out = nullptr;
    CacheView* outView = nullptr;
    // Which pixels of `out` are holes, kept beside it for the scan.
    std::vector<unsigned char> outHoles;
    // Width and height shared by `prev`, `out` and the hole flags; the flag of (x, y) is at y *
    // columns + x.
    ssize_t columns = 0;
    ssize_t rows = 0;
};

// Copes with a half-built state, since each member is tested first, and keeps nothing dangling
// because the Destroy functions return null. The view goes before `out`, the image it works on.
void releasePassImages(PassImagesT* pass)
{
    if (pass->outView != nullptr) {
        pass->outView = DestroyCacheView(pass->outView);
    }
    if (pass->out != nullptr) {
        pass->out = DestroyImage(pass->out);
    }
    if (pass->prev != nullptr) {
        pass->prev = DestroyImage(pass->prev);
    }
}

// A detached direct-class copy, outside any list.
Image* cloneForPass(const Image* image, ExceptionInfo* exception)
{
    Image* copy = CloneImage(image, 0, 0, MagickTrue, exception);
    if (copy == nullptr) {
        return nullptr;
    }
    copy->next = nullptr;
    copy->previous = nullptr;
    // A palette image takes its colours from an index, so writing red, green and blue into its
    // pixels would not last. Direct class makes the pixel values themselves count.
    if (SetImageStorageClass(copy, DirectClass) == MagickFalse) {
        return DestroyImage(copy);
    }
    return copy;
}

// Whether a neighbour of (x, y) in the pass's starting image is known.
bool hasKnownNeighbour(CompWindT* cw, ssize_t x, ssize_t y, ExceptionInfo* exception)
{
    // Reads `targets`, not `out`. If fills of the current pass counted as known, a left-to-right
    // scan would run through a whole row of holes in one pass and favour the scan direction. A
    // failed read counts as no neighbour, so the pixel is passed over.
    size_t stride = 0;
    const PixelPacket* around = ReadWindow(&cw->targets, x - 1, y - 1, 3, 3, &stride, exception);
    if (around == nullptr) {
        return false;
    }
    for (size_t j = 0; j < 3; ++j) {
        for (size_t i = 0; i < 3; ++i) {
            if ((i != 1 || j != 1) && !IsHolePixel(around[j * stride + i])) {
                return true;
            }
        }
    }
    return false;
}

// The best source into `out` around the hole pixel (x, y): its centre pixel,
// or the block of side sqCopyDim clipped to the image, where `out` has holes
// and the source has not. The source is always the input as it was.
void copyFromBest(FillHoleT* pfh, PassImagesT* pass, ssize_t x, ssize_t y, ExceptionInfo* exception)
{
    const ssize_t r = pfh->WindowRadPix;
    const ssize_t k = pfh->CopyRadPix;
    // The block is centred on the hole pixel. bestX and bestY are the top left corner of the
    // matched window, so adding r reaches its centre and subtracting k the block's corner. With r
    // = 2, k = 1 and bestX = 10 the source starts at 11.
    ssize_t dstX = x - k;
    ssize_t dstY = y - k;
    ssize_t srcX = pfh->Match.bestX + r - k;
    ssize_t srcY = pfh->Match.bestY + r - k;
    ssize_t wi = pfh->sqCopyDim;
    ssize_t ht = pfh->sqCopyDim;
    if (pfh->debug) {
        std::printf(" MaC cpwh: %li,%li %lix%li+%li+%li\n", static_cast<long>(x), static_cast<long>(y),
                    static_cast<long>(wi), static_cast<long>(ht), static_cast<long>(dstX), static_cast<long>(dstY));
    }
    // A block hanging over the left edge loses those columns on both sides, so source and target
    // stay aligned. For x = 0 and k = 1, dstX is -1: the source moves right by 1, the width drops
    // from 3 to 2 and dstX becomes 0.
    if (dstX < 0) {
        srcX -= dstX;
        wi += dstX;
        dstX = 0;
    }
    if (dstY < 0) {
        srcY -= dstY;
        ht += dstY;
        dstY = 0;
    }
    // The far edges need only a shorter block, as its start does not move: in a 10 pixel wide
    // image, x = 9 with k = 1 starts at 8 and keeps 2 of its 3 columns.
    wi = std::min(wi, pass->columns - dstX);
    ht = std::min(ht, pass->rows - dstY);
    if (wi <= 0 || wi > pfh->sqCopyDim || ht <= 0 || ht > pfh->sqCopyDim) {
        return;
    }
    size_t stride = 0;
    const PixelPacket* src = ReadWindow(&pfh->CompWind.candidates, srcX, srcY, static_cast<size_t>(wi),
                                        static_cast<size_t>(ht), &stride, exception);
    if (src == nullptr) {
        std::printf("bad src\n");
        return;
    }
    PixelPacket* dst = GetCacheViewAuthenticPixels(pass->outView, dstX, dstY, static_cast<size_t>(wi),
                                                    static_cast<size_t>(ht), exception);
    if (dst == nullptr) {
        std::printf("bad dst\n");
        return;
    }
    if (pfh->debug) {
        if (k == 0) {
            std::printf("CopyOnePix %li,%li => %li,%li\n", static_cast<long>(srcX), static_cast<long>(srcY),
                        static_cast<long>(dstX), static_cast<long>(dstY));
        } else {
            std::printf("CW offsXY=%i,%i dstXY=%li,%li wi=%li ht=%li\n", static_cast<int>(srcX),
                        static_cast<int>(srcY), static_cast<long>(dstX), static_cast<long>(dstY),
                        static_cast<long>(wi), static_cast<long>(ht));
        }
    }
    for (ssize_t j = 0; j < ht; ++j) {
        for (ssize_t i = 0; i < wi; ++i) {
            const PixelPacket& s = src[static_cast<size_t>(j) * stride + static_cast<size_t>(i)];
            // The two buffers have different row lengths: the cache view hands out exactly the wi
            // x ht region, so rows are wi apart, while the source has the stride reported by
            // ReadWindow.
            PixelPacket& d = dst[j * wi + i];
            // Known pixels keep their colour even inside the block, and a hole in the source
            // leaves the target a hole for a later pass.
            if (IsHolePixel(d) && !IsHolePixel(s)) {
                d.red = s.red;
                d.green = s.green;
                d.blue = s.blue;
                // Set to opaque instead of copied, so a partly transparent source pixel does not
                // carry its transparency into the fill.
                d.opacity = OpaqueOpacity;
                // Must follow each filled pixel: the scan asks this table, not the image, whether
                // a search is still needed.
                pass->outHoles[static_cast<size_t>((dstY + j) * pass->columns + dstX + i)] = 0;
            }
        }
    }
    // Hands the changed pixels back to the pixel cache; the frames and the clone for the next pass
    // are taken from `out` after this.
    SyncCacheViewAuthenticPixels(pass->outView, exception);
    if (pfh->debug && k != 0) {
        std::printf("doneCW\n");
    }
}

// The passes over one image: the result, or null when the progress monitor
// stopped them or the library failed (the image stays as it was).
Image* fillImage(FillHoleT* pfh, Image* image, ExceptionInfo* exception)
{
    const ssize_t columns = static_cast<ssize_t>(image->columns);
    const ssize_t rows = static_cast<ssize_t>(image->rows);
    deriveSizes(pfh, columns, rows);
    MatchT& match = pfh->Match;
    CompWindT& cw = pfh->CompWind;
    // The box starts inside out, left and top at the far edges and right and bottom at 0, so it is
    // empty until the first pass finds sources. It is reset here because Match is shared by the
    // whole list.
    match.autoLeft = columns;
    match.autoTop = rows;
    match.autoRight = 0;
    match.autoBottom = 0;
    match.autoCollecting = true;
    match.autoLimiting = false;
    pfh->progress = 0;
    pfh->numFrames = 0;

    PassImagesT pass;
    pass.columns = columns;
    pass.rows = rows;
    pass.prev = cloneForPass(image, exception);
    pass.out = pass.prev != nullptr ? cloneForPass(pass.prev, exception) : nullptr;
    // `out` can only exist if `prev` does, so this one test covers both clones.
    if (pass.out == nullptr || !OpenWindowSource(&cw.candidates, image, exception)) {
        releasePassImages(&pass);
        return nullptr;
    }
    pass.outView = AcquireAuthenticCacheView(pass.out, exception);
    // From here on a failure must also close `candidates`, which the exit above did not have open.
    if (!OpenWindowSource(&cw.targets, pass.prev, exception)) {
        CloseWindowSource(&cw.candidates);
        releasePassImages(&pass);
        return nullptr;
    }
    pass.outHoles.assign(static_cast<size_t>(columns * rows), 0);
    // An image without an alpha channel has no holes. Its flags stay 0, the first pass changes
    // nothing, and the result is a plain copy.
    if (image->matte != MagickFalse) {
        for (size_t i = 0; i < pass.outHoles.size(); ++i) {
            pass.outHoles[i] = IsHolePixel(cw.candidates.pixels[i]) ? 1 : 0;
        }
    }
    // Frame 0 shows the picture before the first fill.
    if (pfh->writeMode != WRITE_NONE) {
        WriteFrame(pfh, pass.out, exception);
    }

    const std::string text = std::string("fillholes/") + image->filename;
    const MagickSizeType extent = static_cast<MagickSizeType>(columns + rows);
    // The monitor's last answer decides: "stop" leaves the image as it was.
    bool proceed = true;
    // Asked before each row and each pixel by the loops below. Without a monitor `proceed` stays
    // true.
    auto report = [&]() {
        if (image->progress_monitor != nullptr) {
            proceed = image->progress_monitor(text.c_str(), ++pfh->progress, extent, image->client_data) !=
                      MagickFalse;
        }
        return proceed;
    };
    bool failed = false;
    for (pfh->nIter = 0;;) {
        pfh->changed = false;
        pfh->notFilled = false;
        for (ssize_t y = 0; y < rows && report(); ++y) {
            for (ssize_t x = 0; x < columns && report(); ++x) {
                // Each pass fills one ring: the hole pixels next to a pixel
                // known at its start.
                if (pass.outHoles[static_cast<size_t>(y * columns + x)] == 0 ||
                    !hasKnownNeighbour(&cw, x, y, exception)) {
                    // With window copies, a pixel filled by a neighbour's block earlier in this
                    // pass has its flag cleared already and needs no search of its own.
                    continue;
                }
                if (pfh->debug) {
                    std::printf("MaC %li,%li \n", static_cast<long>(x), static_cast<long>(y));
                }
                SearchWindow(&match, &cw, x, y, pfh->WindowRadPix, pfh->random, exception);
                if (pfh->debug) {
                    std::printf("Mac Best ref xy=%li,%li %g  from sub xy %li,%li\n",
                                static_cast<long>(match.bestX + pfh->WindowRadPix),
                                static_cast<long>(match.bestY + pfh->WindowRadPix), match.bestScore,
                                static_cast<long>(cw.targX), static_cast<long>(cw.targY));
                }
                // The comparison is strict: with a typed threshold of 10 the limit is 100, so a
                // score of 99 is copied and one of 100 leaves the hole. Such a pixel is tried
                // again if another copy in this pass brings on a further one.
                if (match.bestScore < match.dissimThresholdSq) {
                    copyFromBest(pfh, &pass, x, y, exception);
                    pfh->changed = true;
                    if (pfh->writeMode == WRITE_COPIES) {
                        WriteFrame(pfh, pass.out, exception);
                    }
                } else {
                    pfh->notFilled = true;
                }
                if (pfh->debug) {
                    std::printf("doneMac\n");
                }
            }
        }
        ++pfh->nIter;
        // True only after the first pass. The box collected there is then frozen, and it limits
        // the later searches if auto_limit_search is on.
        if (match.autoCollecting) {
            match.autoCollecting = false;
            match.autoLimiting = match.autoLimit;
            if (pfh->debug && match.autoLimiting) {
                std::printf("UseAutoLimit: LTRB %li,%li %li,%li\n", static_cast<long>(match.autoLeft),
                            static_cast<long>(match.autoTop), static_cast<long>(match.autoRight),
                            static_cast<long>(match.autoBottom));
            }
        }
        // Tested before the clone below, so that a last pass without changes costs no copy and
        // writes no frame.
        if (!pfh->changed || !proceed) {
            break;
        }
        // The next pass compares against the image as this one left it.
        CloseWindowSource(&cw.targets);
        // Comes after closing `targets`, which reads from this image, and before the pointer is
        // overwritten with the new clone.
        DestroyImage(pass.prev);
        pass.prev = cloneForPass(pass.out, exception);
        if (pass.prev == nullptr || !OpenWindowSource(&cw.targets, pass.prev, exception)) {
            failed = true;
            break;
        }
        if (pfh->writeMode == WRITE_PASSES) {
            WriteFrame(pfh, pass.out, exception);
        }
    }
    // Both sources are closed before their images can go: `prev` is released or handed out below,
    // and the input is replaced by the caller.
    CloseWindowSource(&cw.targets);
    CloseWindowSource(&cw.candidates);
    if (pfh->verbose) {
        std::fprintf(stderr, "Finished fillholes nIter=%i\n", pfh->nIter);
        if (pfh->notFilled) {
            std::fprintf(stderr, "Warning: some pixels were not filled\n");
        }
        if (pfh->numFrames > 0) {
            std::fprintf(stderr, "  numFrames=%i\n", pfh->numFrames);
        }
    }
    Image* result = nullptr;
    if (proceed && !failed) {
        // Reaching this point means that the last pass copied nothing, so `prev` equals `out` and
        // has no view open on it. Clearing the pointer passes ownership to the caller and keeps
        // releasePassImages from destroying the result.
        result = pass.prev;
        pass.prev = nullptr;
    }
    releasePassImages(&pass);
    return result;
}

// The tests run in order, so each pointer is known to be non-null before it is followed. Only the
// first image's signature is looked at. Without an exception record the answer is the same, but
// nothing is reported.
bool validList(Image** images, ExceptionInfo* exception)
{
    const char* broken = nullptr;
    if (images == nullptr) {
        broken = "images != (Image **) NULL";
    } else if (*images == nullptr) {
        broken = "*images != (Image *) NULL";
    } else if ((*images)->signature != MagickCoreSignature) {
        broken = "(*images)->signature == MAGICK_CORE_SIG";
    }
    if (broken != nullptr && exception != nullptr) {
        ThrowMagickException(exception, GetMagickModule(), OptionError, "fillholes", "%s", broken);
    }
    return broken == nullptr;
}

} // namespace

// Returns -1 before touching an image if the list or an option is rejected. After that it returns
// FILLHOLES_DONE even when fillImage gave null for an image: that image stays in the list as it
// was, and the loop goes on with the next.
ssize_t fillholes(Image** images, int argc, const char* const* argv, ExceptionInfo* exception)
{
    // A caller's mistake is reported, never asserted: the module runs on
    // worker threads that must not end the program.
    if (!validList(images, exception)) {
        return -1;
    }
    FillHoleT pfh;
    if (!parseOptions(&pfh, argc, argv)) {
        std::printf("%s", usageText);
        return -1;
    }
    if (pfh.verbose) {
        printOptions(&pfh);
    }
    // One generator serves the whole list, so what an image draws depends on the images before it.
    // The first 20 values are thrown away, and the searches start with the 21st.
    pfh.random = AcquireRandomInfo();
    for (int i = 0; i < 20; ++i) {
        GetPseudoRandomValue(pfh.random);
    }

    Image* image = *images;
    while (image != nullptr) {
        if (image->debug != MagickFalse) {
            LogMagickEvent(TraceEvent, GetMagickModule(), "%s", image->filename);
        }
        if (pfh.verbose) {
            std::fprintf(stderr, "fillholes: Input image [%s] %ix%i depth is %i\n", image->filename,
                         static_cast<int>(image->columns), static_cast<int>(image->rows),
                         static_cast<int>(image->depth));
        }
        // Read before the replacement, which destroys the old image along with its link.
        Image* next = image->next;
        Image* result = fillImage(&pfh, image, exception);
        if (result != nullptr) {
            // Also decided beforehand, because ReplaceImageInList points `image` at the result.
            // Without the update below, the caller's list pointer would still name the destroyed
            // first image.
            const bool head = image == *images;
            ReplaceImageInList(&image, result);
            if (head) {
                *images = image;
            }
        }
        image = next;
    }
    pfh.random = DestroyRandomInfo(pfh.random);
    return FILLHOLES_DONE;
}
