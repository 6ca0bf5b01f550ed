// SPDX-License-Identifier: GPL-3.0-or-later
// The image library's heap memory, taken through handlers of our own: the
// large blocks of pixels (an image's pixel cache, its copies, a coder's
// buffers, the JPEG library's coefficients) are used again instead of being
// asked of the system afresh for every image: the first touch of each fresh
// page costs more than most operations do with it.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Hands the library our handlers; once, before its first allocation.
void installMagickMemoryHandlers();

// Large blocks (of pixels, mostly) are mapped in huge pages where the system
// has them and kept when given back, to be handed out again for a request of
// about their size. Outside a reuse scope at most a little is kept (the
// preview's images, see setMagickRestingKeep); while one lives, what is kept
// and what is in use stay together within the most that was in use at once
// since it began, and within its budget: what waits for reuse never takes the
// process beyond what its runs needed. Scopes may overlap (runs beside each
// other); the largest budget holds until the last ends, which gives back
// what is kept beyond the little.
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

// What may stay kept outside a reuse scope (256 MiB at first); what is kept
// beyond a smaller one is given back at once.
void setMagickRestingKeep(std::uint64_t bytes);

// In a reader: the large blocks of this many bytes (the pixels of the image
// a read decodes) are mapped from memfds of their own, so that the image can
// cross to the program in the memory it was decoded in; 0 for none.
void shareMagickBlocksOf(std::uint64_t bytes);

// The memfd of the large block at block (a descriptor the caller closes),
// which the program takes over: from now on nothing here maps it (the
// block's range shows other memory, which the library may still write and
// then gives back). -1 for a block that is not of a memfd; capacity is its
// mapped size.
int handOverMagickBlock(void* block, std::uint64_t& capacity);

// While one lives, this thread's next large block of bytes is the mapping
// given (capacity bytes long, page-aligned): the pixels of an image taken
// over without a copy. A mapping the library did not take is unmapped when
// it ends; one it took is unmapped when the library gives the block back.
class MagickBlockAdoption
{
public:
    MagickBlockAdoption(void* mapping, size_t capacity, size_t bytes);
    ~MagickBlockAdoption();
    MagickBlockAdoption(const MagickBlockAdoption&) = delete;
    MagickBlockAdoption& operator=(const MagickBlockAdoption&) = delete;
    bool taken() const;

private:
    void* m_mapping;
    size_t m_capacity;
};

// When the last reuse scope ends, what it kept, up to the most it had in use
// at once, stays kept for the next run, so that a batch after a batch finds
// its pages warm; given back once the program has been idle that long after
// it (3 minutes at first), or at once when the system's memory runs short
// (systemMemoryShort of /proc/pressure/memory and /proc/meminfo, looked at
// every few seconds). 0 gives back at once and keeps nothing after a run.
void setMagickLinger(std::chrono::seconds idle);

// Whether the system's memory is short, from the texts of
// /proc/pressure/memory (tasks stalled for memory a tenth of the last ten
// seconds) and /proc/meminfo (less available than a tenth of the memory or
// 512 MiB). Texts that tell nothing say no.
bool systemMemoryShort(const std::string& pressure, const std::string& meminfo);

// Gives back every kept block.
void trimMagickMemory();

// What the large blocks hold: handed out, and kept for reuse; and all that
// was ever mapped afresh for them.
struct MagickLargeBlocks
{
    std::uint64_t inUse = 0;
    std::uint64_t kept = 0;
    std::uint64_t mapped = 0;
};
MagickLargeBlocks magickLargeBlocks();
