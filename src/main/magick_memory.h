// SPDX-License-Identifier: GPL-3.0-or-later
// The image library's heap memory, taken through handlers of our own: every
// block its code and its coders ask for (the pixel cache, a reader's rows,
// tiles, layers, masks, profiles and the PNG library's buffers) passes here,
// so that a piece of work can be held to what it may take, and so that the
// large blocks of pixels are used again instead of being asked of the system
// afresh for every image: the first touch of each fresh page costs more than
// most operations do with it.
#pragma once

#include <cstdint>

// Hands the library our handlers; once, before its first allocation.
void installMagickMemoryHandlers();

// While it lives, the library's blocks that the calling thread takes and
// gives back are counted, and a request that would bring what they hold at
// once beyond the limit is refused: the library then fails the work in hand
// with its own error ("memory allocation failed", "cache resources
// exhausted") at once, before any byte of the block is touched; so does
// the library a reader calls, where it takes its blocks from the C heap (see
// magickLimitsCountTheHeap). Blocks
// under 64 KiB are counted but never refused (the library ends the process
// where it cannot have one of those). Limits on one thread nest: a request
// must fit every one in force.
class MagickMemoryLimit
{
public:
    explicit MagickMemoryLimit(std::uint64_t bytes);
    ~MagickMemoryLimit();
    MagickMemoryLimit(const MagickMemoryLimit&) = delete;
    MagickMemoryLimit& operator=(const MagickMemoryLimit&) = delete;

    // Whether a request was refused.
    bool refused() const { return m_refused; }
    // The most that the counted blocks held at once.
    std::uint64_t peak() const { return m_peak > 0 ? static_cast<std::uint64_t>(m_peak) : 0; }

private:
    friend struct MagickMemoryAccount;
    std::int64_t m_limit;
    std::int64_t m_held = 0;
    std::int64_t m_peak = 0;
    bool m_refused = false;
    MagickMemoryLimit* m_outer;
};

// Whether the limits also count and refuse the blocks that other libraries
// take from the C heap on the thread (the image library's delegates: the
// JPEG 2000, TIFF and compression libraries), and the memory that any code
// maps (the image library's virtual memory, mapped afresh or in a file of
// its own where the heap refused it): everywhere but in the sanitizers'
// builds, which provide the heap's functions and the mappings themselves.
bool magickLimitsCountTheHeap();

// Large blocks (of pixels, mostly) are mapped in huge pages where the system
// has them and kept when given back, to be handed out again for a request of
// about their size. Outside a reuse scope at most a little is kept (the
// preview's images); while one lives, what is kept and what is in use stay
// together within the most that was in use at once since it began, and
// within its budget: what waits for reuse never takes the process beyond
// what its runs needed. Scopes may overlap (runs beside each other); the
// largest budget holds until the last ends, which gives back what is kept
// beyond the little.
class MagickMemoryReuse
{
public:
    explicit MagickMemoryReuse(std::uint64_t budget);
    ~MagickMemoryReuse();
    MagickMemoryReuse(const MagickMemoryReuse&) = delete;
    MagickMemoryReuse& operator=(const MagickMemoryReuse&) = delete;

private:
    std::uint64_t m_budget;
};

// What the large blocks hold: handed out, and kept for reuse; and all that
// was ever mapped afresh for them.
struct MagickLargeBlocks
{
    std::uint64_t inUse = 0;
    std::uint64_t kept = 0;
    std::uint64_t mapped = 0;
};
MagickLargeBlocks magickLargeBlocks();
