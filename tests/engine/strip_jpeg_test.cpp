// SPDX-License-Identifier: GPL-3.0-or-later
// A JPEG coded in bands and joined must be the JPEG library's own file with
// optimised coding, byte for byte: every size against the coded units, every
// sampling, transform and quality, however many bands.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "main/strip_jpeg.h"
#include "support/fixtures.h"

namespace {

// Noise over a gradient, with flat fields (long runs of zeros) and hard
// edges of full range (the largest coefficients).
std::vector<JSAMPLE> photo(JDIMENSION width, JDIMENSION height, unsigned seed)
{
    // The generator's sequence is fixed by the C++ standard, so a seed gives the same samples on
    // every run and a failing case can be repeated.
    std::mt19937 random(seed);
    std::vector<JSAMPLE> samples(static_cast<size_t>(width) * height * 3);
    for (JDIMENSION y = 0; y < height; ++y) {
        for (JDIMENSION x = 0; x < width; ++x) {
            JSAMPLE* p = &samples[(static_cast<size_t>(y) * width + x) * 3];
            // Fields of 40 by 24 pixels, one in three along a row, go without noise. Patches of 7
            // by 5 become hard edges, and the edge wins where both hold, as at pixel 0,0.
            const bool flat = (x / 40 + y / 24) % 3 == 0;
            const bool edge = (x / 7 + y / 5) % 11 == 0;
            for (int c = 0; c < 3; ++c) {
                // Each channel climbs at its own slope and wraps at 256: pixel 100,50 gives 250 in
                // the first channel and 350 - 256 = 94 in the third.
                int v = static_cast<int>((x * (c + 1) + y * (3 - c)) % 256);
                if (edge) {
                    // Neighbouring pixels, and neighbouring channels of one pixel, take opposite
                    // extremes: pixel 0 is 0, 255, 0 and pixel 1 is 255, 0, 255.
                    v = (x + c) % 2 ? 255 : 0;
                } else if (!flat) {
                    // Noise from -30 to 30; the cast comes before the subtraction so that it is
                    // done on signed numbers.
                    v += static_cast<int>(random() % 61) - 30;
                }
                // Clamped before it is narrowed: 250 with 30 of noise is 280, which would wrap to
                // 24 in eight bits and make a false edge.
                p[c] = static_cast<JSAMPLE>(std::max(0, std::min(255, v)));
            }
        }
    }
    return samples;
}

// The tables below fill this by position, so the order of the fields matters; a row that stops at
// the threads gets none lent.
struct Case
{
    JDIMENSION width;
    JDIMENSION height;
    // Sampling factors of the first component alone. The other two keep the library's default of 1
    // by 1, so 2 and 2 halve the colour in both directions.
    int horizontal;
    int vertical;
    J_DCT_METHOD dct;
    int quality;
    unsigned threads;
    // Threads lent between bands.
    int lent = 0;
};

const unsigned char comment[] = "a comment";

// Both coders are set through this one function, so a difference between their files can't come
// from their settings. It writes into the component table, which has to exist by then.
void settings(jpeg_compress_struct& jpeg, const Case& test)
{
    jpeg.dct_method = test.dct;
    jpeg_set_quality(&jpeg, test.quality, TRUE);
    jpeg.comp_info[0].h_samp_factor = test.horizontal;
    jpeg.comp_info[0].v_samp_factor = test.vertical;
}

void markers(jpeg_compress_struct& jpeg)
{
    // The size leaves out the string's terminating zero: 9 bytes go into the marker. The library
    // takes a marker only after compression has started and before the first scanline.
    jpeg_write_marker(&jpeg, JPEG_COM, comment, sizeof comment - 1);
}

// The library's file of the samples, coded in one with optimised tables.
std::string libraryFile(const std::vector<JSAMPLE>& samples, const Case& test, const std::string& path)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    jpeg_compress_struct jpeg{};
    jpeg_error_mgr errors{};
    // The error manager goes in before the compressor is created, since creating it can already
    // report an error.
    jpeg.err = jpeg_std_error(&errors);
    jpeg_create_compress(&jpeg);
    jpeg_stdio_dest(&jpeg, file);
    jpeg.image_width = test.width;
    jpeg.image_height = test.height;
    jpeg.input_components = 3;
    // The defaults are derived from the input colour space, so it is set before them, and the
    // case's settings come after them or they would be overwritten.
    jpeg.in_color_space = JCS_RGB;
    jpeg_set_defaults(&jpeg);
    settings(jpeg, test);
    // With this the library collects the symbol statistics of the whole picture first and writes
    // the coded data in jpeg_finish_compress.
    jpeg.optimize_coding = TRUE;
    jpeg_start_compress(&jpeg, TRUE);
    markers(jpeg);
    while (jpeg.next_scanline < jpeg.image_height) {
        // The library's interface asks for a pointer to non-const samples but only reads them;
        // next_scanline is advanced by the write itself, which ends the loop.
        JSAMPROW row = const_cast<JSAMPROW>(&samples[static_cast<size_t>(jpeg.next_scanline) * test.width * 3]);
        jpeg_write_scanlines(&jpeg, &row, 1);
    }
    jpeg_finish_compress(&jpeg);
    jpeg_destroy_compress(&jpeg);
    // Closed before it is read back, so that no byte is still in the stream's buffer.
    std::fclose(file);
    return readFile(path);
}

// Codes the same samples through stripjpeg::write. The optional function runs after the common
// settings and can therefore overrule them; the outcome is handed back for the caller to judge,
// while an error message fails the test here, for a declined coding too.
stripjpeg::Outcome bandedFile(const std::vector<JSAMPLE>& samples, const Case& test, const std::string& path,
                              const std::function<void(jpeg_compress_struct&)>& more = {})
{
    stripjpeg::Coding coding;
    coding.width = test.width;
    coding.height = test.height;
    coding.setUp = [&](jpeg_compress_struct& jpeg) {
        settings(jpeg, test);
        if (more) {
            more(jpeg);
        }
    };
    coding.markers = markers;
    // Every other row made in the scratch row, as a job's map makes it.
    coding.rows = [&](size_t y, JSAMPLE* scratch) -> const JSAMPLE* {
        const JSAMPLE* row = &samples[y * test.width * 3];
        if (y % 2 == 0) {
            return row;
        }
        // Odd rows go back through the scratch row and even ones straight from the samples, so
        // both ways of supplying a row are used within one picture.
        std::copy(row, row + test.width * 3, scratch);
        return scratch;
    };
    coding.threads = test.threads;
    auto lendable = std::make_shared<std::atomic<int>>(test.lent);
    // Each call takes one from the counter and gets a token while the result is not negative: with
    // 5 lent, the sixth call reaches -1 and gets null. Dropping a token does not add to the
    // counter, so no thread is lent twice.
    coding.lend = [lendable]() -> std::shared_ptr<void> { return --*lendable >= 0 ? lendable : nullptr; };
    std::FILE* file = std::fopen(path.c_str(), "wb");
    std::string message;
    const stripjpeg::Outcome outcome = stripjpeg::write(coding, file, message);
    std::fclose(file);
    EXPECT_EQ(message, "");
    return outcome;
}

} // namespace

TEST(StripJpeg, BandsJoinedAreTheLibrarysOptimisedFile)
{
    TempDir dir;
    const Case cases[] = {
        // Sizes against the units: one pixel, less than a unit, a unit's
        // edge, partial units right and below, a tall strip.
        {1, 1, 2, 2, JDCT_ISLOW, 92, 4},
        {17, 9, 2, 2, JDCT_ISLOW, 92, 4},
        {16, 16, 2, 2, JDCT_IFAST, 85, 2},
        {203, 141, 2, 2, JDCT_IFAST, 85, 3},
        {203, 141, 1, 1, JDCT_ISLOW, 95, 8},
        {640, 481, 2, 1, JDCT_ISLOW, 92, 5},
        {333, 250, 1, 2, JDCT_FLOAT, 75, 7},
        {37, 1000, 2, 2, JDCT_ISLOW, 100, 16},
        {640, 480, 2, 2, JDCT_IFAST, 50, 1},
        {1024, 768, 2, 2, JDCT_ISLOW, 92, 6},
        // Threads joining as they are lent.
        {1024, 768, 2, 2, JDCT_ISLOW, 92, 1, 5},
        {203, 141, 1, 1, JDCT_IFAST, 85, 2, 30},
    };
    int n = 0;
    for (const Case& test : cases) {
        SCOPED_TRACE(std::to_string(test.width) + "x" + std::to_string(test.height) + " sampled " +
                     std::to_string(test.horizontal) + "x" + std::to_string(test.vertical) + " q" +
                     std::to_string(test.quality) + " on " + std::to_string(test.threads) + " threads, " +
                     std::to_string(test.lent) + " lent");
        // Each case has its own seed, counted from 1.
        const std::vector<JSAMPLE> samples = photo(test.width, test.height, static_cast<unsigned>(++n));
        const std::string theirs = libraryFile(samples, test, dir.path() + "/library.jpg");
        const std::string path = dir.path() + "/banded.jpg";
        ASSERT_EQ(bandedFile(samples, test, path), stripjpeg::Outcome::Written);
        const std::string ours = readFile(path);
        // Finds the first byte that differs, for the message only. If one file is the beginning of
        // the other, this ends at the shorter one's length.
        size_t at = 0;
        while (at < ours.size() && at < theirs.size() && ours[at] == theirs[at]) {
            ++at;
        }
        EXPECT_TRUE(ours == theirs) << ours.size() << " bytes against the library's " << theirs.size()
                                    << ", apart from byte " << at;
    }
}

// Each entry changes one thing about a coding of three components with plain Huffman tables. The
// answer must be Declined with the file still empty, so that a caller can have the library write
// into it from the start.
TEST(StripJpeg, ACodingItDoesNotJoinIsLeftToTheLibrary)
{
    TempDir dir;
    const Case test{64, 64, 2, 2, JDCT_ISLOW, 90, 4};
    const std::vector<JSAMPLE> samples = photo(test.width, test.height, 1);
    const struct
    {
        const char* name;
        std::function<void(jpeg_compress_struct&)> set;
    } codings[] = {
        {"progressive", [](jpeg_compress_struct& jpeg) { jpeg_simple_progression(&jpeg); }},
        {"restarts", [](jpeg_compress_struct& jpeg) { jpeg.restart_interval = 4; }},
        {"restarts by rows", [](jpeg_compress_struct& jpeg) { jpeg.restart_in_rows = 1; }},
        {"arithmetic", [](jpeg_compress_struct& jpeg) { jpeg.arith_code = TRUE; }},
        {"grey", [](jpeg_compress_struct& jpeg) { jpeg_set_colorspace(&jpeg, JCS_GRAYSCALE); }},
    };
    for (const auto& coding : codings) {
        SCOPED_TRACE(coding.name);
        const std::string path = dir.path() + "/declined.jpg";
        EXPECT_EQ(bandedFile(samples, test, path, coding.set), stripjpeg::Outcome::Declined);
        EXPECT_EQ(readFile(path), "");
    }
}
