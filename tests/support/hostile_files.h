// SPDX-License-Identifier: GPL-3.0-or-later
// Broken and hostile image files, written by the tests themselves: headers
// declaring huge sizes or more pixels than the file can hold, files cut
// short, empty files, text named as an image, a FIFO, a symbolic link loop
// and a folder named like an image. Every path that reads an image must take
// each of them without crashing or blocking.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "main/reader_pool.h"

struct HostileFile
{
    std::string path;
    // What a run shows for it: "Error: Unable to read image",
    // "Error: Image too large (W x H)", "Error: File too small for an image
    // of W x H" or "Error: Format not supported (PPM)".
    std::string runText;
    // A regular file that exists (the delete job must leave it in place).
    bool isFile = true;
};

// A small good file of the format (png, gif, tif or jpg) with the size its
// header declares replaced; the pixel data stays that of the small image.
std::string writeHugeDeclaration(const std::string& path, const std::string& format, uint32_t columns,
                                 uint32_t rows);

// A valid PNG of columns x rows black pixels, one bit each: a few tens of
// kilobytes that would take gigabytes once read. Cut, its pixel data holds
// 64 rows of noise, more bytes than the whole bomb, and then the file ends.
std::string writeDecompressionBomb(const std::string& path, uint32_t columns, uint32_t rows, bool cut = false);

// A valid PNG of columns x rows pixels of one colour, 8 bits a channel: a
// real image of any size, compressed as far as deflate goes.
std::string writeFlatPng(const std::string& path, uint32_t columns, uint32_t rows);

// A small good PNG (64 x 48) that carries one more chunk before its pixels:
// "zTXt" or "iTXt" a comment, "iCCP" a colour profile, whose compressed
// content inflates to inflatedBytes (a kilobyte of file for each megabyte).
std::string writeMetadataBomb(const std::string& path, const std::string& chunk, uint64_t inflatedBytes);

// The same with the comment's stream laid out so that its first 64 KiB
// inflate to exactly 128 KiB, then the rest to inflatedBytes more: a count
// that reads the stream in pieces of 64 KiB fills its output just as the
// first piece ends.
std::string writeLateMetadataBomb(const std::string& path, uint64_t inflatedBytes);

// An icon (ICO) whose one entry is the PNG file given, as an icon holds it.
std::string writeIconOf(const std::string& path, const std::string& pngPath);

// An 8-bit run-length BMP of columns x rows with a palette and ten runs of
// 255 pixels. Ended, the end-of-bitmap code follows, which leaves every
// other pixel at the first colour: a valid file. Otherwise the file ends
// after the runs.
std::string writeRunLengthBmp(const std::string& path, uint32_t columns, uint32_t rows, bool ended);

// A grey 8-bit PSD of columns x rows packed by runs, with no layers. Whole,
// every row is runs of 128 pixels; otherwise each row holds a single run
// (too short for its pixels) and the file ends after a few thousand rows.
std::string writeRunLengthPsd(const std::string& path, uint32_t columns, uint32_t rows, bool whole);

// A grey baseline JPEG of columns x rows pixels of one grey, two bits a
// block (Huffman tables of a single code each). Cut, it ends after 60% of
// its blocks: still more bytes than any JPEG of that size needs.
std::string writeFlatJpeg(const std::string& path, uint32_t columns, uint32_t rows, bool cut = false);

// A grey 8-bit PSD of canvasColumns x canvasRows whose resources say that it
// holds no merged image (its composite is a blank grey of 0x40), so that its
// reader builds one from its layers, with one layer of 0x80 of layerColumns x
// layerRows at the origin and, when maskColumns is not 0, the layer's own
// opaque mask of maskColumns x maskRows. Each channel is stored as it is, or
// packed by runs: whole, every pixel is there; otherwise (stored only) the
// file ends after the first row of the largest, which its reader fills in
// full before it reads it.
std::string writeLayeredPsd(const std::string& path, uint32_t layerColumns, uint32_t layerRows,
                            uint32_t maskColumns, uint32_t maskRows, bool whole, uint32_t canvasColumns = 64,
                            uint32_t canvasRows = 48, bool packed = false);

// An uncompressed TIFF of columns x rows, RGB of 16 bits a sample, in
// tiles of tileColumns x tileRows, or in strips of stripRows rows when
// tileColumns is 0. Whole, the file holds every tile's or strip's bytes;
// otherwise only their first 64, each declared at its full size.
std::string writeStoredTiff(const std::string& path, uint32_t columns, uint32_t rows, uint32_t tileColumns,
                            uint32_t tileRows, uint32_t stripRows, bool whole);

// A white page of columns x rows, one bit a pixel, coded Group 4 in one
// strip: a bit a row, as a fax coder gives a blank page.
std::string writeBlankFaxTiff(const std::string& path, uint32_t columns, uint32_t rows);

// A GIF of columns x rows pixels of one colour, coded as LZW codes it: each
// code one pixel longer than the one before, to a table of 4096 codes.
std::string writeFlatGif(const std::string& path, uint32_t columns, uint32_t rows);

// A progressive JPEG of columns x rows in three full-size components whose
// one scan (the first coefficients of all) holds scanBytes bytes and then
// the file ends; comments of padBytes in all stand before its frame.
std::string writeCutProgressiveJpeg(const std::string& path, uint32_t columns, uint32_t rows, size_t scanBytes,
                                    size_t padBytes);

// A JPEG 2000 code stream of 16 x 16 pixels in components channels of 8
// bits, in tiles of one pixel each, every tile present and empty: its
// decoder keeps the coding parameters of every component for each tile it
// meets, a kilobyte for each, which the pixels do not weigh.
std::string writeManyChannelJpeg2000(const std::string& path, uint32_t components);

// An XMP packet of about bytes bytes: a description that long.
std::string xmpPacket(size_t bytes);

// A small good file of the format (tif, psd, png or jpg) that carries the
// XMP packet, as its format holds a large one: a TIFF tag and the Photoshop
// resources beside it, a PSD's resources, a PNG text of the packet in hex,
// or a JPEG's extended XMP (a short packet that names the extension, then
// the packet in segments of the largest size).
std::string writeXmpFile(const std::string& path, const std::string& format, const std::string& xmp);

// A TIFF of 16 x 16 whose one strip is coded in JBIG, whose own header
// declares declared x declared pixels.
std::string writeJbigTiff(const std::string& path, uint32_t declared);

// A grey PSD of side x side without a merged image, of layers layers over
// the whole canvas, each channel an empty zlib stream.
std::string writeEmptyLayersPsd(const std::string& path, uint32_t side, uint32_t layers);

// A progressive JPEG of a flat side x side image whose last refinement scan
// is repeated repeats times.
std::string writeRefinementSpamJpeg(const std::string& path, uint32_t side, size_t repeats);

// A valid JPEG 2000 code stream of a flat grey side x side image in about a
// hundred bytes.
std::string writeFlatJpeg2000(const std::string& path, uint32_t side);

// The whole corpus in the folder, each file with the text a run must show.
// A small good PNG (64 x 48) whose text chunks (tEXt) hold these keywords
// and texts, before its pixels.
std::string writeTextChunksPng(const std::string& path, const std::vector<std::pair<std::string, std::string>>& texts);

std::vector<HostileFile> writeHostileFiles(const std::string& folder);

// A file that keeps growing while the object lives, up to a bound: the first
// half of a JPEG, then zeros appended in small pieces.
class GrowingFile
{
public:
    GrowingFile(const std::string& path, size_t maxBytes);
    ~GrowingFile();
    GrowingFile(const GrowingFile&) = delete;
    GrowingFile& operator=(const GrowingFile&) = delete;
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
    std::atomic<bool> m_stop{false};
    std::thread m_writer;
};

// The reader pool with a bound in seconds of a test's own, restored after
// the test.
class ReaderLimitsScope
{
public:
    explicit ReaderLimitsScope(unsigned seconds) : m_saved(ReaderPool::instance().limits())
    {
        ReaderLimits limits = m_saved;
        limits.seconds = seconds;
        ReaderPool::instance().setLimits(limits);
    }
    ~ReaderLimitsScope() { ReaderPool::instance().setLimits(m_saved); }
    ReaderLimitsScope(const ReaderLimitsScope&) = delete;
    ReaderLimitsScope& operator=(const ReaderLimitsScope&) = delete;

private:
    ReaderLimits m_saved;
};

// What a piece of work cost, run in a child process of its own: its time,
// its peak memory and that of the readers it started, and the text it
// returned. A child that runs past the deadline is killed.
// The address checks' builds leave a reader's memory unbounded (they
// reserve terabytes of address space), and their shadow memory weighs on
// every peak: what a reader may cost is measured without them.
#ifdef QUORIN_READERS_UNBOUNDED_MEMORY
constexpr bool readersBoundInMemory = false;
#else
constexpr bool readersBoundInMemory = true;
#endif

struct ChildCost
{
    bool finished = false;
    double seconds = 0.0;
    long peakKb = 0;
    // What the child shared with this process when it began (this process's
    // resident memory): peakKb - sharedKb is the work's own.
    long sharedKb = 0;
    // The largest peak of the child's reader processes.
    long readersPeakKb = 0;
    std::string text;
    // The work's own peak and its largest reader's: what it cost the machine
    // with one read at a time.
    long totalKb() const { return std::max(0L, peakKb - sharedKb) + readersPeakKb; }
};
ChildCost costInChild(const std::function<std::string()>& work, int deadlineSeconds);
