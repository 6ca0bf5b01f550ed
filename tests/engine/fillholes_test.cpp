// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "processors/fillholes/fillholes.h"
#include "processors/fillholes/fillholescommon.h"
#include "support/fixtures.h"

namespace {

using MagickCore::PixelPacket;

// Tests the filling of transparent pixels at three levels: the whole module called with an option
// list, the comparison of two windows, and the choice and scan of candidate windows. Pictures are
// built from rows of characters, so that expected pass counts, scores and corners can be worked
// out from the text. The module tests clone a picture into a raw image, let fillholes work on it
// and take ownership of what comes back. The lower tests set up a CompWindT or MatchT by hand and
// read the answer from the same record, so values left by one call carry into the next unless
// reset.
const double quantum = 65535.0;

// Pictures drawn as text, a character a pixel: '#' a hole (fully
// transparent, its colour magenta so that a hole left shows), '+' a known
// pixel at half opacity, digits greys from 0 (black) to 9 (90 %), 'w'
// white, 'r' red.
Magick::Image drawn(const std::vector<std::string>& rows)
{
    // The first row sets the width for all, so there must be at least one row and all must be
    // equally long: the pixel pointer below runs on from row to row without looking at x.
    const size_t width = rows[0].size();
    const size_t height = rows.size();
    Magick::Image image(Magick::Geometry(width, height), Magick::Color("black"));
    // Opacity only counts as part of the picture once the matte channel is on; without it the '#'
    // pixels would not be holes.
    image.matte(true);
    // Magick++ images share their data between copies, so the image is made the sole owner before
    // its pixels are written directly.
    image.modifyImage();
    Magick::Pixels view(image);
    PixelPacket* p = view.get(0, 0, width, height);
    for (const std::string& row : rows) {
        for (char c : row) {
            double r = 0, g = 0, b = 0, opacity = 0;
            if (c == '#') {
                // Opacity runs the opposite way to alpha: 0 is opaque and the full quantum is
                // wholly transparent.
                r = b = quantum;
                opacity = quantum;
            } else if (c == '+') {
                r = g = b = 0.5 * quantum;
                opacity = 0.5 * quantum;
            } else if (c == 'w') {
                r = g = b = quantum;
            } else if (c == 'r') {
                r = quantum;
            } else {
                // Whatever is not matched above is taken as a digit. '2' gives 0.2 x 65535 =
                // 13107, and digits one apart differ by 0.1 of the full range in each of the three
                // channels, which the expected scores build on.
                r = g = b = (c - '0') / 10.0 * quantum;
            }
            p->red = static_cast<Magick::Quantum>(r);
            p->green = static_cast<Magick::Quantum>(g);
            p->blue = static_cast<Magick::Quantum>(b);
            p->opacity = static_cast<Magick::Quantum>(opacity);
            ++p;
        }
    }
    // The pixels were changed in the view's buffer; sync carries them back to the image, and must
    // come before the image is returned.
    view.sync();
    return image;
}

// Vertical stripes, period 4, over the whole picture, with a block of holes.
Magick::Image stripesWithHole(size_t width, size_t height, size_t holeX, size_t holeY, size_t holeSize)
{
    // The '0' is only a filler, since the loops below overwrite every character.
    std::vector<std::string> rows(height, std::string(width, '0'));
    for (size_t y = 0; y < height; ++y) {
        for (size_t x = 0; x < width; ++x) {
            // The block is half open, so a holeSize of 0 makes no hole at all; the tests use that
            // to draw the complete picture they compare a filled one against.
            const bool hole = x >= holeX && x < holeX + holeSize && y >= holeY && y < holeY + holeSize;
            // The column alone picks the grey: x = 0 to 3 give 1, 2, 8, 7, and x = 4 starts again
            // with 1. A correct fill therefore has one right value per column, whatever the row.
            rows[y][x] = hole ? '#' : "1287"[x % 4];
        }
    }
    return drawn(rows);
}

// Counts with the module's own IsHolePixel, so the tests and the code under test agree on what a
// hole is. The const_cast is there because the view wants a mutable image; getConst only reads.
size_t holeCount(const Magick::Image& image)
{
    Magick::Pixels view(const_cast<Magick::Image&>(image));
    const PixelPacket* p = view.getConst(0, 0, image.columns(), image.rows());
    size_t holes = 0;
    for (size_t i = 0; i < image.columns() * image.rows(); ++i) {
        holes += IsHolePixel(p[i]) ? 1 : 0;
    }
    return holes;
}

// Passing true forces the digest to be computed from the pixels as they are now, not taken from
// one stored with the image earlier. Comparing two signatures thus compares whole pictures.
std::string signatureOf(const Magick::Image& image)
{
    return Magick::Image(image).signature(true);
}

// What one call of the module gave back: its return value and everything it printed on the two
// streams.
struct Outcome
{
    ssize_t result = 0;
    std::string out;
    std::string err;
};

// The module over a clone of the image, the result wrapped back into it, as
// the operation hands images over; its streams captured.
Outcome runModule(Magick::Image& image, const std::vector<const char*>& options)
{
    Outcome outcome;
    MagickCore::ExceptionInfo* exception = MagickCore::AcquireExceptionInfo();
    // A size of 0 x 0 asks for a clone with the same dimensions, and the true flag detaches it
    // from any list. The module gets an image of its own and may replace it through the pointer.
    MagickCore::Image* raw = MagickCore::CloneImage(image.constImage(), 0, 0, MagickCore::MagickTrue, exception);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    outcome.result = fillholes(&raw, static_cast<int>(options.size()), options.data(), exception);
    // Both C streams are flushed while the capture is still on, since text left in a stdio buffer
    // would be missing from the captured strings.
    std::fflush(stdout);
    std::fflush(stderr);
    outcome.out = testing::internal::GetCapturedStdout();
    outcome.err = testing::internal::GetCapturedStderr();
    // The wrapper takes over the raw image and frees it later, so raw must not be destroyed here.
    // It is read only after the call, as fillholes may have pointed it at another image.
    image = Magick::Image(raw);
    MagickCore::DestroyExceptionInfo(exception);
    return outcome;
}

// One option list and the answer it must get. The result also decides how err is compared: exactly
// for -1, as a part of the stream otherwise.
struct OptionCase
{
    std::vector<const char*> options;
    ssize_t result;
    // The whole error stream for a rejection, else a line it must hold.
    const char* err;
};

// Short and long names reach one setting: a bad 'wr' is reported as 'window_radius'. The verbose
// rows show how values are derived: 10% of a side of 100 is 10, 2.5 rounds to 3, and a threshold
// of 0.1 is kept squared as 0.01. A copy radius of 5 beside a window radius of 2 is cut to 2, a
// copy radius of 1 gives blocks of 2 x 1 + 1 = 3, and without window copying the copy radius stays
// 0.
const OptionCase optionCases[] = {
    {{}, FILLHOLES_DONE, ""},
    {{"window_radius", "abc"}, -1, "Non-numeric argument to 'window_radius'.\n"},
    {{"window_radius", "-2"}, -1, "Non-numeric argument to 'window_radius'.\n"},
    {{"window_radius", "0"}, -1, "Bad 'window_radius' value.\n"},
    {{"window_radius"}, -1, "Non-numeric argument to 'window_radius'.\n"},
    // The range check then meets the default copy radius, 0.
    {{"copy_radius", "abc"}, -1, "Non-numeric argument to 'copy_radius'.\nBad 'copy_radius' value.\n"},
    {{"rand_searches", "0"}, -1, "Bad 'rand_searches' value.\n"},
    {{"skip_num", "x"}, -1, "Non-numeric argument to 'skip_num'.\nBad 'skip_num' value.\n"},
    {{"limit_search_radius", "0"}, FILLHOLES_DONE, ""},
    {{"limit_search_radius", "x"}, -1, "Non-numeric argument to 'limit_search_radius'.\n"},
    {{"bogus"}, -1, "fillhole: ERROR: unknown option [bogus]\n"},
    {{"search", "sideways"}, -1, "Invalid 'search' [sideways]\n"},
    {{"copy", "block"}, -1, "Invalid 'copy' [block]\n"},
    {{"auto_limit_search", "maybe"}, -1, "Invalid 'auto_limit_search' [maybe]\n"},
    {{"refine", "1"}, -1, "Invalid 'refine' [1]\n"},
    {{"search_to_edges", ""}, -1, "Invalid 'search_to_edges' []\n"},
    {{"hom_chk", "x"}, -1, "'hom_chk' argument must be number or 'off'.\n"},
    {{"write", ""}, -1, "Invalid 'write' []\n"},
    {{"w2", ""}, -1, "Invalid 'write2' []\n"},
    // A rejected value is consumed all the same.
    {{"search", "verbose"}, -1, "Invalid 'search' [verbose]\n"},
    // Every option is read and every problem told.
    {{"wr", "abc", "bogus", "s", "x"},
     -1,
     "Non-numeric argument to 'window_radius'.\nfillhole: ERROR: unknown option [bogus]\nInvalid 'search' [x]\n"},
    {{"WINDOW_RADIUS", "2", "Verbose"}, FILLHOLES_DONE, "pfh->WindowRadPix = 2\n"},
    {{"wr", "10%", "v"}, FILLHOLES_DONE, "pfh->WindowRadPix = 10\n"},
    {{"wr", "2.5", "v"}, FILLHOLES_DONE, "pfh->WindowRadPix = 3\n"},
    {{"lsr", "5c", "v"}, FILLHOLES_DONE, "pfh->Match.limSrchRad = 5x5\n"},
    {{"copy", "window", "wr", "3", "v"}, FILLHOLES_DONE, "pfh->CopyRadPix = 3\n"},
    {{"cp", "WINDOW", "cr", "5", "wr", "2", "v"}, FILLHOLES_DONE, "pfh->CopyRadPix = 2\n"},
    {{"cp", "window", "cr", "1", "wr", "2", "v"}, FILLHOLES_DONE, "pfh->sqCopyDim = 3\n"},
    {{"copy_radius", "2", "v"}, FILLHOLES_DONE, "pfh->CopyRadPix = 0\n"},
    {{"sn", "2.6", "v"}, FILLHOLES_DONE, "pfh->Match.SkipNumI = 3\n"},
    {{"st", "0.1", "v"}, FILLHOLES_DONE, "pfh->Match.simThresholdSq = 0.01\n"},
    {{"dt", "0.5", "v"}, FILLHOLES_DONE, "pfh->Match.dissimThresholdSq = 0.25\n"},
    {{"hc", "off", "a", "v"}, FILLHOLES_DONE, "  hom_chk off  refine on"},
};

class FillHolesOptionTest : public testing::TestWithParam<OptionCase>
{
};

// GoogleTest finds this by argument lookup and prints the quoted options for a failing case
// instead of the raw bytes of the struct.
void PrintTo(const OptionCase& c, std::ostream* out)
{
    for (const char* option : c.options) {
        *out << '"' << option << "\" ";
    }
}

} // namespace

// On a 200 x 100 image, so that relative sizes are a percentage of 100.
TEST_P(FillHolesOptionTest, AnswersAsItsOptionTableSays)
{
    const OptionCase& c = GetParam();
    Magick::Image image = drawn(std::vector<std::string>(100, std::string(200, '5')));
    // A single hole in an even grey: enough for an accepted call to have something to fill, while
    // any surrounding window matches it exactly.
    image.pixelColor(100, 50, Magick::Color(0, 0, 0, 65535));
    // Taken before the call, because runModule replaces the image with the result.
    const std::string before = signatureOf(image);
    const Outcome outcome = runModule(image, c.options);
    EXPECT_EQ(outcome.result, c.result);
    if (c.result == -1) {
        EXPECT_EQ(outcome.err, c.err);
        // Searching backwards from position 0 can match only at the start, so this checks that the
        // usage text opens the output; what follows it is left free.
        EXPECT_EQ(outcome.out.rfind("Usage: -process 'fillhole [OPTION]...'\nPopulates transparent pixels, InFill.\n", 0),
                  0u)
            << outcome.out;
        EXPECT_EQ(signatureOf(image), before) << "a rejected call touched the image";
    } else {
        // Verbose output holds many lines, so only the one that tells of the option is looked for.
        EXPECT_NE(outcome.err.find(c.err), std::string::npos) << outcome.err;
        EXPECT_EQ(outcome.out, "");
        EXPECT_EQ(holeCount(image), 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(Options, FillHolesOptionTest, testing::ValuesIn(optionCases));

// Both ways of having no image are tried: no list pointer at all, and a pointer to an empty list.
// Each must be refused with -1, the second leaving the pointer null, and an error must be recorded
// in the exception.
TEST(FillHoles, AnInvalidListIsRefusedWithoutTouchingAnything)
{
    MagickCore::ExceptionInfo* exception = MagickCore::AcquireExceptionInfo();
    EXPECT_EQ(fillholes(nullptr, 0, nullptr, exception), -1);
    MagickCore::Image* none = nullptr;
    EXPECT_EQ(fillholes(&none, 0, nullptr, exception), -1);
    EXPECT_EQ(none, nullptr);
    EXPECT_GE(exception->severity, MagickCore::ErrorException);
    MagickCore::DestroyExceptionInfo(exception);
}

TEST(FillHoles, AnImageWithoutHolesComesBackEqualAfterOnePass)
{
    // The half transparent '+' is in the picture on purpose: it counts as known, so it must be
    // neither filled nor altered.
    Magick::Image image = drawn({"1234", "5678", "9+w0"});
    const std::string before = signatureOf(image);
    const Outcome outcome = runModule(image, {"verbose"});
    EXPECT_EQ(outcome.result, FILLHOLES_DONE);
    // The pass that finds nothing to do is counted too, hence 1 and not 0.
    EXPECT_NE(outcome.err.find("Finished fillholes nIter=1\n"), std::string::npos) << outcome.err;
    EXPECT_EQ(signatureOf(image), before);
}

// Copying single pixels fills one ring of a hole per pass: a 5 x 5 hole
// takes three passes and a fourth that finds nothing left.
TEST(FillHoles, FillsAHoleRingByRingWithThePatternAroundIt)
{
    // The hole covers columns 9 to 13 and rows 7 to 11. Its rings hold 16, 8 and 1 pixels, which
    // makes the three filling passes.
    Magick::Image image = stripesWithHole(24, 20, 9, 7, 5);
    const Magick::Image whole = stripesWithHole(24, 20, 0, 0, 0);
    // The check of homogeneity would turn down the stripes' own continuation
    // where a window sees only two of them.
    const Outcome outcome = runModule(image, {"window_radius", "2", "hom_chk", "off", "verbose"});
    EXPECT_EQ(outcome.result, FILLHOLES_DONE);
    EXPECT_NE(outcome.err.find("Finished fillholes nIter=4\n"), std::string::npos) << outcome.err;
    // The warning about leftover pixels must be absent, since it is printed without changing the
    // return value.
    EXPECT_EQ(outcome.err.find("not filled"), std::string::npos);
    EXPECT_EQ(holeCount(image), 0u);
    EXPECT_EQ(signatureOf(image), signatureOf(whole)) << "the stripes were not continued through the hole";
}

TEST(FillHoles, WritesAFrameAtTheStartAndAfterEveryPassThatChangedSomething)
{
    TempDir dir;
    Magick::Image image = stripesWithHole(24, 20, 9, 7, 5);
    // The module puts the frame number in place of %d, counting from 0. The string has to outlive
    // the call, as the option list holds only its character pointer.
    const std::string pattern = dir.file("frame-%d.png");
    const Outcome outcome =
        runModule(image, {"window_radius", "2", "hom_chk", "off", "write", pattern.c_str(), "verbose"});
    // One frame for the start and one for each of the three filling passes; the fourth pass
    // changes nothing and so writes none.
    EXPECT_NE(outcome.err.find("  numFrames=4\n"), std::string::npos) << outcome.err;
    std::vector<std::string> frames = folderEntries(dir.path());
    // A folder listing comes in no promised order, so it is sorted before the comparison.
    std::sort(frames.begin(), frames.end());
    EXPECT_EQ(frames, (std::vector<std::string>{"frame-0.png", "frame-1.png", "frame-2.png", "frame-3.png"}));
    // The first frame shows the untouched hole, 5 x 5 = 25 pixels, and the last one the finished
    // picture.
    EXPECT_EQ(holeCount(Magick::Image(dir.file("frame-0.png"))), 25u);
    EXPECT_EQ(holeCount(Magick::Image(dir.file("frame-3.png"))), 0u);
}

// The 6 x 6 hole is three rings deep, yet three passes suffice with the last finding nothing:
// copying 3 x 3 blocks gets further in than one ring per pass. The result must still equal the
// full stripes pixel for pixel.
TEST(FillHoles, CopyingWindowsFillsBlocksAndStillContinuesThePattern)
{
    Magick::Image image = stripesWithHole(31, 23, 12, 9, 6);
    const Magick::Image whole = stripesWithHole(31, 23, 0, 0, 0);
    const Outcome outcome = runModule(
        image, {"copy", "window", "search", "skip", "skip_num", "2", "wr", "2", "cr", "1", "lsr", "8", "hc", "off", "v"});
    EXPECT_EQ(outcome.result, FILLHOLES_DONE);
    EXPECT_NE(outcome.err.find("Finished fillholes nIter=3\n"), std::string::npos) << outcome.err;
    EXPECT_EQ(signatureOf(image), signatureOf(whole));
}

TEST(FillHoles, NoWindowCloseEnoughLeavesTheHoleAndSaysSo)
{
    Magick::Image image = drawn({"0000000", "0009000", "00#9000", "0009000", "0000000"});
    const Outcome outcome = runModule(image, {"dissimilarity_threshold", "0.01", "verbose"});
    // A hole that stays is no failure of the call: the result is still FILLHOLES_DONE and only the
    // warning tells of it.
    EXPECT_EQ(outcome.result, FILLHOLES_DONE);
    EXPECT_NE(outcome.err.find("Warning: some pixels were not filled\n"), std::string::npos) << outcome.err;
    EXPECT_EQ(holeCount(image), 1u);
}

namespace {

// Shared between a test and logMonitor, which gets it as its client data. A negative stopFrom
// means never stop; otherwise reports from that offset on are answered with a stop. The extent is
// that of the latest report, the text that of the first.
struct MonitorLog
{
    long stopFrom = -1;
    std::vector<MagickCore::MagickOffsetType> offsets;
    MagickCore::MagickSizeType extent = 0;
    std::string text;
};

MagickCore::MagickBooleanType logMonitor(const char* text, MagickCore::MagickOffsetType offset,
                                         MagickCore::MagickSizeType extent, void* data)
{
    MonitorLog* log = static_cast<MonitorLog*>(data);
    // The offset is recorded before the answer is decided, so the report that causes a stop is in
    // the log as well.
    log->offsets.push_back(offset);
    log->extent = extent;
    if (log->offsets.size() == 1) {
        log->text = text;
    }
    return log->stopFrom >= 0 && offset >= log->stopFrom ? MagickCore::MagickFalse : MagickCore::MagickTrue;
}

// The module run with a monitor on the list's two images.
std::vector<Magick::Image> runWithMonitor(MonitorLog* log, Magick::Image first, Magick::Image second)
{
    // Both images are cloned as loose ones and then joined, so the list belongs to this function
    // and the caller's pictures stay as references to compare with.
    MagickCore::ExceptionInfo* exception = MagickCore::AcquireExceptionInfo();
    MagickCore::Image* list = MagickCore::CloneImage(first.constImage(), 0, 0, MagickCore::MagickTrue, exception);
    MagickCore::Image* tail = MagickCore::CloneImage(second.constImage(), 0, 0, MagickCore::MagickTrue, exception);
    MagickCore::AppendImageToList(&list, tail);
    // Only the head gets this name, and the test expects to find it in the text of the first
    // report.
    MagickCore::CopyMagickString(list->filename, "scan.png", MaxTextExtent);
    // A progress monitor belongs to a single image, not to the list, so it is set on each.
    for (MagickCore::Image* p = list; p != nullptr; p = p->next) {
        MagickCore::SetImageProgressMonitor(p, &logMonitor, log);
    }
    // Kept only to compare addresses: a stopped run must leave the very same image object at the
    // head, not an equal copy.
    const MagickCore::Image* const originalHead = list;
    const char* options[] = {"wr", "1"};
    EXPECT_EQ(fillholes(&list, 2, options, exception), FILLHOLES_DONE);
    // Replacing an image inside a list can break its links, so the length and the pointers in both
    // directions are checked.
    EXPECT_EQ(MagickCore::GetImageListLength(list), 2u);
    EXPECT_EQ(list->previous, nullptr);
    EXPECT_EQ(list->next->previous, list);
    if (log->stopFrom >= 0) {
        EXPECT_EQ(list, originalHead) << "a stopped image was replaced";
    }
    // The monitors are taken off before the images are handed out, as later library calls on them
    // could otherwise add reports to the log or reach it after its end.
    for (MagickCore::Image* p = list; p != nullptr; p = p->next) {
        MagickCore::SetImageProgressMonitor(p, nullptr, nullptr);
    }
    std::vector<Magick::Image> results;
    // Cuts the list after its head and returns the remainder, so that each wrapper below owns
    // exactly one image and neither frees the other's.
    MagickCore::Image* rest = MagickCore::SplitImageList(list);
    results.emplace_back(list);
    results.emplace_back(rest);
    MagickCore::DestroyExceptionInfo(exception);
    return results;
}

} // namespace

TEST(FillHoles, EveryImageOfTheListIsFilledAndTheMonitorCountsRowsAndPixelsFromOne)
{
    MonitorLog log;
    const Magick::Image first = stripesWithHole(12, 8, 4, 3, 2);
    const Magick::Image second = stripesWithHole(9, 9, 3, 3, 3);
    const std::vector<Magick::Image> results = runWithMonitor(&log, first, second);
    EXPECT_EQ(holeCount(results[0]), 0u);
    EXPECT_EQ(holeCount(results[1]), 0u);
    ASSERT_FALSE(log.offsets.empty());
    EXPECT_EQ(log.text, "fillholes/scan.png");
    // The extent is the one of the second image, 9 columns plus 9 rows, since each report
    // overwrites the last.
    EXPECT_EQ(log.extent, 9u + 9u);
    // The first image: a report per row and per pixel in each of its passes
    // (a 2 x 2 hole fills in one pass, a second finds nothing).
    EXPECT_EQ(log.offsets[0], 1);
    // A pass over 12 x 8 gives 8 row reports and 96 pixel reports, 104 together, and two passes
    // give 208. The count runs on across passes, so the last report of the first image carries the
    // offset 208.
    const size_t firstCalls = 2 * (8 + 12 * 8);
    ASSERT_GT(log.offsets.size(), firstCalls);
    EXPECT_EQ(log.offsets[firstCalls - 1], static_cast<MagickCore::MagickOffsetType>(firstCalls));
    EXPECT_EQ(log.offsets[firstCalls], 1) << "the count did not start again for the second image";
}

TEST(FillHoles, AMonitorThatStopsLeavesEachImageExactlyAsItWas)
{
    MonitorLog log;
    // Report 40 falls inside the first pass of either image, which has 104 reports for 12 x 8 and
    // 90 for 9 x 9, so a stop there comes before a pass is complete.
    log.stopFrom = 40;
    const Magick::Image first = stripesWithHole(12, 8, 4, 3, 2);
    const Magick::Image second = stripesWithHole(9, 9, 3, 3, 3);
    const std::vector<Magick::Image> results = runWithMonitor(&log, first, second);
    EXPECT_EQ(signatureOf(results[0]), signatureOf(first));
    EXPECT_EQ(signatureOf(results[1]), signatureOf(second));
}

namespace {

// The comparison's windows in one picture: the target's corner at the
// left, the candidate's where the case puts it.
struct CompareCase
{
    const char* name;
    std::vector<std::string> picture;
    ssize_t candX, candY;
    int homChk;
    int result;
    double score;
};

const CompareCase compareCases[] = {
    {"both windows known", {"222444", "222444", "222444"}, 3, 0, 1, COMPARE_OK, 0.04},
    {"same corner", {"222444", "222444", "222444"}, 0, 0, 1, COMPARE_SAME_POSITION, -1},
    {"candidate centre a hole", {"222444", "2224#4", "222444"}, 3, 0, 1, COMPARE_CENTRE_HOLE, -1},
    {"candidate hole over a known target pixel", {"222#44", "222444", "222444"}, 3, 0, 1, COMPARE_HOLE_OVER_KNOWN, -1},
    // Holes in both windows at the same place are passed over.
    {"holes over holes", {"#22#44", "222444", "222444"}, 3, 0, 1, COMPARE_OK, 0.04},
    {"nothing known in both", {"###444", "###444", "###444"}, 3, 0, 1, COMPARE_NOTHING_IN_COMMON, -1},
    // The candidate would fill the target's hole with white, far above the
    // target's greys 2 to 4: the check rejects it, without it the known
    // pixels match exactly.
    {"fill outside the target's range", {"234234", "2#42w4", "234234"}, 3, 0, 1, COMPARE_NOT_HOMOGENEOUS, -1},
    {"fill outside the range, no check", {"234234", "2#42w4", "234234"}, 3, 0, 0, COMPARE_OK, 0.0},
    {"fill inside the widened range", {"234234", "2#4244", "234234"}, 3, 0, 1, COMPARE_OK, 0.0},
    // Partly transparent pixels count as known.
    {"half transparent pixels are known", {"+22+44", "222444", "222444"}, 3, 0, 1, COMPARE_OK, 0.04 * 8 / 9},
    // A corner before the image reads the replicated edge.
    {"candidate past the left edge", {"2224", "2224", "2224"}, -1, 0, 1, COMPARE_OK, 0.0},
};

void PrintTo(const CompareCase& c, std::ostream* out)
{
    *out << c.name;
}

class CompareWindowTest : public testing::TestWithParam<CompareCase>
{
};

// A comparison record over one picture as both the sources and the targets.
struct CompareFixture
{
    explicit CompareFixture(const std::vector<std::string>& picture) : image(drawn(picture))
    {
        exception = MagickCore::AcquireExceptionInfo();
        // Sources and targets are opened separately on one image, so each has to be closed on its
        // own.
        EXPECT_TRUE(OpenWindowSource(&cw.candidates, image.constImage(), exception));
        EXPECT_TRUE(OpenWindowSource(&cw.targets, image.constImage(), exception));
        cw.width = 3;
        cw.height = 3;
        // The value CompareWindow returns for any rejected candidate. It lies far above real
        // scores, so a rejection can never be taken for a good match.
        cw.WorstCompare = 1e30;
    }
    // The sources were opened on the image's pixels. The body of the destructor runs before the
    // members are destroyed, so they are closed while the image still exists.
    ~CompareFixture()
    {
        CloseWindowSource(&cw.candidates);
        CloseWindowSource(&cw.targets);
        MagickCore::DestroyExceptionInfo(exception);
    }

    Magick::Image image;
    MagickCore::ExceptionInfo* exception;
    CompWindT cw;
};

} // namespace

TEST_P(CompareWindowTest, GivesTheResultCodeAndScoreOfTheCase)
{
    const CompareCase& c = GetParam();
    CompareFixture fixture(c.picture);
    fixture.cw.homChk = c.homChk;
    fixture.cw.homFactor = 0.5;
    fixture.cw.candX = c.candX;
    fixture.cw.candY = c.candY;
    const double score = CompareWindow(&fixture.cw, fixture.exception);
    EXPECT_EQ(fixture.cw.result, c.result);
    // The counter goes up for rejected candidates too, which the search tests rely on when they
    // count windows.
    EXPECT_EQ(fixture.cw.calls, 1u);
    if (c.result == COMPARE_OK) {
        EXPECT_NEAR(score, c.score, 1e-9);
    } else {
        // An exact comparison is right here, as the rejection value is handed back unchanged and
        // not calculated.
        EXPECT_EQ(score, 1e30);
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, CompareWindowTest, testing::ValuesIn(compareCases));

// Rows of 0.4 against rows of 0.2 add 0.04 x 3 per pixel to the sum: after
// the first row a bound of 0.01 can no longer be met, even if every other
// pixel were the same.
TEST(CompareWindow, GivesUpACandidateOnceItCannotBeatTheBound)
{
    CompareFixture fixture({"222444", "222444", "222444"});
    fixture.cw.candX = 3;
    // The first row adds 3 x 0.12 = 0.36. Spread over all 27 channel values that is already
    // 0.0133, above the bound, so the remaining rows need not be read.
    fixture.cw.bound = 0.01;
    EXPECT_EQ(CompareWindow(&fixture.cw, fixture.exception), 1e30);
    EXPECT_EQ(fixture.cw.result, COMPARE_ABOVE_BOUND);
    // A bound equal to the final score does not reject: the sum ends at 1.08, and 1.08 / 27 = 0.04
    // is not above 0.04.
    fixture.cw.bound = 0.04;
    EXPECT_NEAR(CompareWindow(&fixture.cw, fixture.exception), 0.04, 1e-9);
    EXPECT_EQ(fixture.cw.result, COMPARE_OK);
}

TEST(CompareWindow, AWindowThatCannotBeReadIsRejectedAsSuch)
{
    CompareFixture fixture({"222444", "222444", "222444"});
    fixture.cw.candX = 3;
    // A window of 2^20 by 2^20 is 2^40 pixels, far more than can be read at once, which forces the
    // failure without a damaged image.
    fixture.cw.width = 1L << 20;
    fixture.cw.height = 1L << 20;
    testing::internal::CaptureStdout();
    EXPECT_EQ(CompareWindow(&fixture.cw, fixture.exception), 1e30);
    std::fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "bad refxy\n");
    EXPECT_EQ(fixture.cw.result, COMPARE_READ_FAILED);
}

namespace {

// One setting of the search limits and the corners it must allow. A limit of 0 means no limit, and
// the box is looked at only when limiting is set.
struct RangeCase
{
    const char* name;
    bool edges;
    ssize_t limit;
    bool limiting;
    // Left, top, right and bottom of the automatic box, the last two included in it.
    ssize_t box[4];
    // In the order x0, x1, y0, y1, with the ends excluded. To the edges, a centre may lie on
    // columns 0 to 19, so corners run from -2 to 17 and x1 is 18.
    SearchRangeT range;
};

// A 20 x 10 image, window radius 2, hole pixel (10, 5).
const RangeCase rangeCases[] = {
    {"to the edges", true, 0, false, {0, 0, 0, 0}, {-2, 18, -2, 8}},
    {"inside, the last corner left out", false, 0, false, {0, 0, 0, 0}, {0, 15, 0, 5}},
    {"limited", true, 3, false, {0, 0, 0, 0}, {5, 11, 0, 6}},
    {"limited at the edge", true, 9, false, {0, 0, 0, 0}, {-1, 17, -2, 8}},
    {"automatic box inside", true, 0, true, {4, 1, 6, 3}, {4, 7, 1, 4}},
    {"automatic box clipped by the limit", true, 3, true, {2, 1, 6, 3}, {5, 7, 1, 4}},
    {"automatic box apart from the range", true, 3, true, {15, 1, 17, 3}, {5, 11, 0, 6}},
    {"automatic box empty", true, 0, true, {20, 10, 0, 0}, {-2, 18, -2, 8}},
};

void PrintTo(const RangeCase& c, std::ostream* out)
{
    *out << c.name;
}

class SearchRangeTest : public testing::TestWithParam<RangeCase>
{
};

} // namespace

TEST_P(SearchRangeTest, CoversTheCornersOfTheCase)
{
    const RangeCase& c = GetParam();
    MatchT match;
    match.searchToEdges = c.edges;
    match.limSrchRadX = match.limSrchRadY = c.limit;
    match.autoLimiting = c.limiting;
    match.autoLeft = c.box[0];
    match.autoTop = c.box[1];
    match.autoRight = c.box[2];
    match.autoBottom = c.box[3];
    // The hole at (10, 5) has its window corner at (8, 3), and the limit counts from there: 3
    // gives 5 to 11 across and 0 to 6 down. An automatic box from 2 to 6 is cut to 5 to 7 within
    // that. A box that is inverted or does not meet the range is ignored, and the full range comes
    // back.
    const SearchRangeT range = SearchRange(&match, 10, 5, 2, 20, 10);
    EXPECT_EQ(range.x0, c.range.x0);
    EXPECT_EQ(range.x1, c.range.x1);
    EXPECT_EQ(range.y0, c.range.y0);
    EXPECT_EQ(range.y1, c.range.y1);
}

INSTANTIATE_TEST_SUITE_P(Ranges, SearchRangeTest, testing::ValuesIn(rangeCases));

namespace {

// Columns of period 4 with a hole at (5, 1). Inside the picture (edges
// off), a window of radius 1 has twelve corners, all in row 0; the two at
// x = 0 and x = 8 match the hole's window exactly.
class SearchWindowTest : public testing::Test
{
protected:
    SearchWindowTest() : m_fixture({"531053105310531", "53105#105310531", "531053105310531", "531053105310531"})
    {
        // Without the homogeneity check only the known pixels decide, so the windows at x = 0 and
        // x = 8 score exactly 0.
        m_fixture.cw.homChk = 0;
        m_match.searchToEdges = false;
    }
    ~SearchWindowTest() override { MagickCore::DestroyRandomInfo(m_random); }

    // The number of windows the search compared.
    size_t search()
    {
        // The counter only ever grows inside the comparison, so it is reset to make the return
        // value that of this search alone.
        m_fixture.cw.calls = 0;
        SearchWindow(&m_match, &m_fixture.cw, 5, 1, 1, m_random, m_fixture.exception);
        return m_fixture.cw.calls;
    }

    CompareFixture m_fixture;
    MatchT m_match;
    MagickCore::RandomInfo* m_random = MagickCore::AcquireRandomInfo();
};

} // namespace

TEST_F(SearchWindowTest, AmongEqualScoresTheFirstFoundWinsAndAnExactMatchEndsTheSearch)
{
    // The very first corner, 0, matches exactly and meets the default threshold, so a single
    // comparison is enough.
    EXPECT_EQ(search(), 1u) << "the search went on past an exact match";
    EXPECT_EQ(m_match.bestX, 0);
    EXPECT_EQ(m_match.bestY, 0);
    EXPECT_EQ(m_match.bestScore, 0.0);

    // With a threshold no score reaches, every corner is tried and the first
    // of the two best stays.
    m_match.simThresholdSq = -1.0;
    // The twelve corners include 4, the hole's own window: it is turned down as the same position
    // but counted like the others.
    EXPECT_EQ(search(), 12u);
    EXPECT_EQ(m_match.bestX, 0);
}

TEST_F(SearchWindowTest, SkipSearchStepsAndRefinesOnlyWithAStepAboveOne)
{
    m_match.searchMode = SEARCH_SKIP;
    m_match.simThresholdSq = -1.0;
    // With a step of 1 the scan has already visited each corner, so refining would only repeat
    // comparisons and push the count above 12.
    m_match.SkipNumI = 1;
    EXPECT_EQ(search(), 12u) << "a step of 1 refined";

    // Step 4 tries corners 0, 4 and 8, then those from 0 - 3 up to 0 + 4
    // (excluded) within the range around the best.
    m_match.SkipNumI = 4;
    // The scan compares 3 corners; the refinement around 0 would start at -3 but is cut to the
    // range, leaving 0 to 3, another 4.
    EXPECT_EQ(search(), 3u + 4u);
    EXPECT_EQ(m_match.bestX, 0);
}

TEST_F(SearchWindowTest, RandomSearchDrawsItsCountAndNeverRefinesARadiusOfOne)
{
    m_match.searchMode = SEARCH_RANDOM;
    m_match.simThresholdSq = -1.0;
    m_match.RandSearchesI = 5;
    // Exactly as many comparisons as draws means that nothing was added by a refinement. The
    // corners drawn are random, so the test says nothing about which one was best.
    EXPECT_EQ(search(), 5u);
}

TEST_F(SearchWindowTest, CollectsTheCornersThatServedIntoTheAutomaticBox)
{
    m_match.autoCollecting = true;
    // The box is widened by taking minima on the left and top, so these start beyond the corner to
    // be found; right and bottom keep their initial values.
    m_match.autoLeft = 9;
    m_match.autoTop = 3;
    m_match.dissimThresholdSq = 1.0;
    search();
    EXPECT_EQ(m_match.autoLeft, 0);
    EXPECT_EQ(m_match.autoTop, 0);
    EXPECT_EQ(m_match.autoRight, 0);
    EXPECT_EQ(m_match.autoBottom, 0);

    // A best that is not good enough to copy from widens nothing.
    m_match.autoLeft = 9;
    // The best score here is exactly 0, and a threshold of 0 still refuses it: a score has to lie
    // strictly below the threshold to serve, so the left side stays at 9.
    m_match.dissimThresholdSq = 0.0;
    search();
    EXPECT_EQ(m_match.autoLeft, 9);
}
