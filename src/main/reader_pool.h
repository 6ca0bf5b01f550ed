// SPDX-License-Identifier: GPL-3.0-or-later
// The reader processes that decode every image file the program did not
// write itself: a small pool, started on demand by fork and exec of the
// helper program beside the program, each held by the kernel to the memory
// and processor time its read may take and watched by the clock. Whatever
// happens in a reader (a crash, an abort, a limit, a hang) is that file's
// failure, with its reason; the reader is replaced, and the next read goes
// on. A reader gets the open file and nothing else: it can open no file and
// write none (see src/reader/sandbox.h).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "main/platform.h"
#include "main/reader_protocol.h"

// What is asked of a reader.
struct ReadOrder
{
    // A header (Ping) or the image (Read).
    reader::Kind kind = reader::Kind::Read;
    // Only a picture of the geometry's size is wanted (the reader decodes
    // reduced where it can, and reduces the rest).
    reader::Reduction reduction = reader::Reduction::None;
    std::string geometry;
    // Readers that decode reduced stop at this size at the least.
    std::uint64_t leastColumns = 0;
    std::uint64_t leastRows = 0;
    // The picture is for a view: upright by its orientation.
    bool upright = false;
    // An image of 8-bit samples may come back as such (decoded.samples).
    bool samples = false;
    // Polled while the read waits or runs: a read no longer wanted ends its
    // reader at once.
    const std::atomic<bool>* abort = nullptr;
};

// How a read ended.
struct ReadOutcome
{
    // What the reader said; its status is Failed when it said nothing.
    reader::Result result;
    // The image, when result.status is Loaded.
    reader::DecodedImage decoded;
    // The file that was read, as it was (its digest where its file system
    // keeps no birth time).
    FileIdentity identity;
    // Why there is no image, in the library's words or the reader's end's
    // ("the reader crashed (segmentation fault)"); empty when there is one.
    std::string failure;
    // The read was aborted.
    bool aborted = false;
};

// The bounds of one read: its time by the clock, and as much processor time
// for each of the library's threads it may use. An image of more than
// largeMegapixels (by its header) has a second more for each further
// megapixelsPerSecond, so that a valid large photo is still read.
struct ReaderLimits
{
    unsigned seconds = 10;
    unsigned largeMegapixels = 40;
    unsigned megapixelsPerSecond = 20;

    unsigned secondsFor(std::uint64_t columns, std::uint64_t rows) const;
};

// While one lives, the reads of its thread that name no abort flag of their
// own end when this one is set: a run's reads, and the overlays its jobs
// read, stop with the run.
class ReadAbortScope
{
public:
    explicit ReadAbortScope(const std::atomic<bool>* flag);
    ~ReadAbortScope();
    ReadAbortScope(const ReadAbortScope&) = delete;
    ReadAbortScope& operator=(const ReadAbortScope&) = delete;

private:
    const std::atomic<bool>* m_previous;
};

class ReaderPool
{
public:
    static ReaderPool& instance();
    ~ReaderPool();

    // Reads the file at the path, an absolute, normalised path of a regular
    // file (anything else fails without a reader).
    ReadOutcome read(const std::string& path, const ReadOrder& order);

    // The program a reader runs: quorin-reader beside the executable, or in
    // ../libexec/quorin from it; empty when neither exists.
    static std::string readerProgram();

    void setLimits(const ReaderLimits& limits);
    ReaderLimits limits() const;
    // Starts readers in the background until as many as count run (at most
    // the pool's): the reads of a run about to begin find them started.
    void prestart(unsigned count);
    // Ends every idle reader, giving back what they keep.
    void retireIdle();
    // Tells every idle reader to give back the memory it keeps for the
    // next read (a run's, the size of its largest input), and stays.
    void trimIdle();
    // Readers running now, and of them those serving a read.
    unsigned running() const;
    unsigned busy() const;
    // For tests: what the next read's reader does instead of its work.
    void setNextFault(reader::Fault fault, const std::string& argument = std::string());
    // The process id of the reader that served the last read on this thread.
    static int lastReader();
    // The largest peak of resident memory of the readers that ended (or
    // were ended) while they ran, in KiB: what one read cost at most.
    static long largestPeakKb();

private:
    ReaderPool();
    struct State;
    std::unique_ptr<State> m_state;
};
