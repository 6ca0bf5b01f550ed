#include "main/magick_memory.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <malloc.h>

#include <Magick++.h>

namespace {

thread_local MagickMemoryLimit* innermostLimit = nullptr;

// Blocks under this are never refused: the library keeps its own structures
// (an image, its cache's description) and the texts of its errors in them,
// and ends the process where one of those cannot be had. Every buffer of
// pixels, rows, tiles or strips of a large image is larger.
constexpr std::int64_t smallestRefused = 64 << 10;

} // namespace

// What the handlers do with the limits of the calling thread. A block is
// counted at the size the heap gives it, which the heap also tells when the
// block is given back, so that nothing is kept beside a block.
struct MagickMemoryAccount
{
    // Whether a block of size bytes, which brings more bytes than before,
    // may be had.
    static bool fits(std::int64_t size, std::int64_t more)
    {
        if (size < smallestRefused) {
            return true;
        }
        for (MagickMemoryLimit* limit = innermostLimit; limit != nullptr; limit = limit->m_outer) {
            if (limit->m_held + more > limit->m_limit) {
                limit->m_refused = true;
                return false;
            }
        }
        return true;
    }

    static void add(std::int64_t bytes)
    {
        for (MagickMemoryLimit* limit = innermostLimit; limit != nullptr; limit = limit->m_outer) {
            limit->m_held += bytes;
            limit->m_peak = std::max(limit->m_peak, limit->m_held);
        }
    }

    static std::int64_t size(void* block)
    {
        return block != nullptr ? static_cast<std::int64_t>(malloc_usable_size(block)) : 0;
    }

    static void* acquire(size_t bytes)
    {
        const std::int64_t wanted = static_cast<std::int64_t>(std::min<size_t>(bytes, INT64_MAX));
        if (innermostLimit != nullptr && !fits(wanted, wanted)) {
            errno = ENOMEM;
            return nullptr;
        }
        void* block = std::malloc(bytes);
        if (innermostLimit != nullptr) {
            add(size(block));
        }
        return block;
    }

    static void* resize(void* block, size_t bytes)
    {
        if (innermostLimit == nullptr) {
            return std::realloc(block, bytes);
        }
        const std::int64_t before = size(block);
        const std::int64_t wanted = static_cast<std::int64_t>(std::min<size_t>(bytes, INT64_MAX));
        if (wanted > before && !fits(wanted, wanted - before)) {
            errno = ENOMEM;
            return nullptr;
        }
        void* resized = std::realloc(block, bytes);
        if (resized != nullptr) {
            add(size(resized) - before);
        }
        return resized;
    }

    static void destroy(void* block)
    {
        if (innermostLimit != nullptr) {
            add(-size(block));
        }
        std::free(block);
    }

    static void* acquireAligned(size_t bytes, size_t alignment)
    {
        const std::int64_t wanted = static_cast<std::int64_t>(std::min<size_t>(bytes, INT64_MAX));
        if (innermostLimit != nullptr && !fits(wanted, wanted)) {
            errno = ENOMEM;
            return nullptr;
        }
        void* block = nullptr;
        if (posix_memalign(&block, std::max(alignment, sizeof(void*)), bytes) != 0) {
            errno = ENOMEM;
            return nullptr;
        }
        if (innermostLimit != nullptr) {
            add(size(block));
        }
        return block;
    }
};

void installMagickMemoryHandlers()
{
    MagickCore::SetMagickMemoryMethods(&MagickMemoryAccount::acquire, &MagickMemoryAccount::resize,
                                       &MagickMemoryAccount::destroy);
    MagickCore::SetMagickAlignedMemoryMethods(&MagickMemoryAccount::acquireAligned, &MagickMemoryAccount::destroy);
}

MagickMemoryLimit::MagickMemoryLimit(std::uint64_t bytes)
    : m_limit(static_cast<std::int64_t>(std::min<std::uint64_t>(bytes, INT64_MAX))), m_outer(innermostLimit)
{
    innermostLimit = this;
}

MagickMemoryLimit::~MagickMemoryLimit()
{
    innermostLimit = m_outer;
}
