// SPDX-License-Identifier: GPL-3.0-or-later
#include "main/magick_memory.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <map>
#include <mutex>
#include <pthread.h>
#include <set>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <unordered_map>
#include <vector>

#include <Magick++.h>

#if defined(__SANITIZE_ADDRESS__)
#define QUORIN_POISON_KEPT_BLOCKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUORIN_POISON_KEPT_BLOCKS 1
#endif
#endif
#ifdef QUORIN_POISON_KEPT_BLOCKS
#include <sanitizer/asan_interface.h>
#endif

// The sanitizers take the C heap's functions themselves: there the blocks
// that other libraries take from it are not counted.
#if defined(QUORIN_POISON_KEPT_BLOCKS) || defined(__SANITIZE_THREAD__)
#define QUORIN_HEAP_UNCOUNTED 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define QUORIN_HEAP_UNCOUNTED 1
#endif
#endif

#ifndef QUORIN_HEAP_UNCOUNTED
// The C library's own allocator, under the names it keeps for a program
// that provides the heap's functions itself.
extern "C" {
void* __libc_malloc(size_t bytes);
void* __libc_calloc(size_t count, size_t bytes);
void* __libc_realloc(void* block, size_t bytes);
void* __libc_memalign(size_t alignment, size_t bytes);
void* __libc_valloc(size_t bytes);
void* __libc_pvalloc(size_t bytes);
void __libc_free(void* block);
}
#endif

namespace {

// Read by every call of the heap's functions: kept where a thread's own
// variables are found at once.
thread_local MagickMemoryLimit* innermostLimit __attribute__((tls_model("initial-exec"))) = nullptr;

// Whether the thread is inside our handlers, whose own bookkeeping is no
// part of what they hand out.
thread_local int inHandlers __attribute__((tls_model("initial-exec"))) = 0;

struct InHandlers
{
    InHandlers() { ++inHandlers; }
    ~InHandlers() { --inHandlers; }
    InHandlers(const InHandlers&) = delete;
    InHandlers& operator=(const InHandlers&) = delete;
};

// The heap's functions as our handlers use them: not counted a second time
// by our own.
void* heapMalloc(size_t bytes)
{
#ifdef QUORIN_HEAP_UNCOUNTED
    return std::malloc(bytes);
#else
    return __libc_malloc(bytes);
#endif
}

void* heapRealloc(void* block, size_t bytes)
{
#ifdef QUORIN_HEAP_UNCOUNTED
    return std::realloc(block, bytes);
#else
    return __libc_realloc(block, bytes);
#endif
}

void* heapAligned(size_t alignment, size_t bytes)
{
#ifdef QUORIN_HEAP_UNCOUNTED
    void* block = nullptr;
    return posix_memalign(&block, alignment, bytes) == 0 ? block : nullptr;
#else
    return __libc_memalign(alignment, bytes);
#endif
}

// The system's mappings as our own large blocks take them: not counted a
// second time by our mmap.
void* mapMemory(size_t bytes)
{
#ifdef QUORIN_HEAP_UNCOUNTED
    return mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
#else
    const long mapped = syscall(SYS_mmap, nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return mapped == -1 ? MAP_FAILED : reinterpret_cast<void*>(mapped);
#endif
}

void unmapMemory(void* block, size_t bytes)
{
#ifdef QUORIN_HEAP_UNCOUNTED
    munmap(block, bytes);
#else
    syscall(SYS_munmap, block, bytes);
#endif
}

void heapFree(void* block)
{
#ifdef QUORIN_HEAP_UNCOUNTED
    std::free(block);
#else
    __libc_free(block);
#endif
}

// Blocks under this are never refused: the library keeps its own structures
// (an image, its cache's description) and the texts of its errors in them,
// and ends the process where one of those cannot be had. Every buffer of
// pixels, rows, tiles or strips of a large image is larger.
constexpr std::int64_t smallestRefused = 64 << 10;

constexpr size_t hugePage = size_t(2) << 20;
// From this size on a block is mapped by us and kept for reuse: an image's
// pixels, its copies and the large buffers of its coders. Smaller blocks the
// C library's heap keeps well enough itself.
constexpr size_t largeBlock = size_t(4) << 20;
// What stays kept outside a run: a few of the preview's images.
constexpr std::uint64_t restingKeep = std::uint64_t(256) << 20;

size_t roundedUp(size_t bytes, size_t unit)
{
    return (bytes + unit - 1) / unit * unit;
}

// A fresh mapping of bytes (a multiple of the huge page) at a huge page's
// boundary, so that it can be backed by huge pages from end to end. Counted
// by the system as the heap's mappings are, so that a request the machine
// cannot hold fails here as it would there.
void* mapBlock(size_t bytes)
{
    const size_t padded = bytes + hugePage;
    void* mapped = mapMemory(padded);
    if (mapped == MAP_FAILED) {
        return nullptr;
    }
    const auto start = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t aligned = roundedUp(start, hugePage);
    if (aligned > start) {
        unmapMemory(mapped, aligned - start);
    }
    const size_t tail = padded - (aligned - start) - bytes;
    if (tail > 0) {
        unmapMemory(reinterpret_cast<void*>(aligned + bytes), tail);
    }
    void* block = reinterpret_cast<void*>(aligned);
    madvise(block, bytes, MADV_HUGEPAGE);
    return block;
}

// What the limits count for a large block asked for with bytes.
size_t countedSize(size_t bytes)
{
    return roundedUp(bytes, 4096);
}

void poison(void* block, size_t from, size_t to)
{
#ifdef QUORIN_POISON_KEPT_BLOCKS
    if (to > from) {
        ASAN_POISON_MEMORY_REGION(static_cast<char*>(block) + from, to - from);
    }
#else
    (void)block, (void)from, (void)to;
#endif
}

void unpoison(void* block, size_t bytes)
{
#ifdef QUORIN_POISON_KEPT_BLOCKS
    ASAN_UNPOISON_MEMORY_REGION(block, bytes);
#else
    (void)block, (void)bytes;
#endif
}

// The large blocks: those handed out, and those given back and kept.
class LargeBlocks
{
public:
    struct Held
    {
        size_t capacity = 0;
        // What was asked for.
        size_t bytes = 0;
    };

    // A block of at least bytes, kept or freshly mapped; null when the
    // system has no memory for it.
    void* take(size_t bytes)
    {
        if (bytes > SIZE_MAX / 2) {
            return nullptr;
        }
        const size_t capacity = roundedUp(bytes, hugePage);
        Dropped dropped;
        void* block = nullptr;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            // A kept block a little larger serves as well: an image's
            // copies and the next image of a batch are of one size.
            const auto fit = m_kept.lower_bound(capacity);
            if (fit != m_kept.end() && fit->first <= capacity + capacity / 4) {
                block = fit->second.block;
                const size_t keptCapacity = fit->first;
                forget(fit);
                hand(block, Held{keptCapacity, bytes});
            } else if (!m_budgets.empty()) {
                // Within a run, what is kept gives way to what is needed.
                while (!m_kept.empty() && m_keptBytes > keptLimit(capacity)) {
                    dropOldest(dropped);
                }
            }
        }
        unmap(dropped);
        if (block != nullptr) {
            unpoison(block, bytes);
            return block;
        }
        block = mapBlock(capacity);
        if (block == nullptr) {
            // What is kept may be what the system lacks.
            {
                std::lock_guard<std::mutex> lock(m_lock);
                while (!m_kept.empty()) {
                    dropOldest(dropped);
                }
            }
            unmap(dropped);
            block = mapBlock(capacity);
            if (block == nullptr) {
                return nullptr;
            }
        }
        poison(block, bytes, capacity);
        std::lock_guard<std::mutex> lock(m_lock);
        hand(block, Held{capacity, bytes});
        m_mappedBytes += capacity;
        return block;
    }

    // Whether the block is one of ours, and what it holds.
    bool find(void* block, Held& held)
    {
        if (!mayBeOurs(block)) {
            return false;
        }
        std::lock_guard<std::mutex> lock(m_lock);
        const auto found = m_inUse.find(block);
        if (found == m_inUse.end()) {
            return false;
        }
        held = found->second;
        return true;
    }

    // One of our blocks, resized within its capacity.
    void resized(void* block, size_t bytes)
    {
        size_t capacity = 0;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            Held& held = m_inUse[block];
            held.bytes = bytes;
            capacity = held.capacity;
        }
        unpoison(block, bytes);
        poison(block, bytes, capacity);
    }

    // Takes back a block of ours (false for any other), kept while the
    // limit allows, the longest kept giving way to it, else unmapped; what
    // was asked for it in bytes.
    bool give(void* block, size_t& bytes)
    {
        if (!mayBeOurs(block)) {
            return false;
        }
        Dropped dropped;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            const auto found = m_inUse.find(block);
            if (found == m_inUse.end()) {
                return false;
            }
            const size_t capacity = found->second.capacity;
            bytes = found->second.bytes;
            m_inUse.erase(found);
            m_inUseBytes -= capacity;
            while (!m_kept.empty() && m_keptBytes + capacity > keptLimit()) {
                dropOldest(dropped);
            }
            if (m_keptBytes + capacity <= keptLimit()) {
                poison(block, 0, capacity);
                keep(block, capacity);
            } else {
                dropped.emplace_back(block, capacity);
            }
        }
        unmap(dropped);
        return true;
    }

    void beginScope(std::uint64_t budget)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (m_budgets.empty()) {
            m_highWater = m_inUseBytes;
        }
        m_budgets.insert(budget);
    }

    void endScope(std::uint64_t budget)
    {
        Dropped dropped;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            const auto scope = m_budgets.find(budget);
            if (scope != m_budgets.end()) {
                m_budgets.erase(scope);
            }
            while (!m_kept.empty() && m_keptBytes > keptLimit()) {
                dropOldest(dropped);
            }
        }
        unmap(dropped);
    }

    void lockForFork() { m_lock.lock(); }
    void unlockAfterFork() { m_lock.unlock(); }

    MagickLargeBlocks held()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return MagickLargeBlocks{m_inUseBytes, m_keptBytes, m_mappedBytes};
    }

private:
    struct Kept
    {
        void* block;
        // Blocks kept longest give way first.
        std::uint64_t age;
    };
    using KeptBySize = std::multimap<size_t, Kept>;
    using Dropped = std::vector<std::pair<void*, size_t>>;

    // Our blocks begin at a huge page's boundary; the heap's begin at a
    // page's only for a rare aligned request, which the look-up tells apart.
    static bool mayBeOurs(void* block)
    {
        return block != nullptr && reinterpret_cast<std::uintptr_t>(block) % 4096 == 0;
    }

    // Under the lock, as is all below: what may be kept beside what is in
    // use, and beside a block of more bytes about to be. Within a run the
    // two together stay within what the run has needed at once, which its
    // admission holds within its budget, so that nothing is held for
    // blocks of sizes that no longer come.
    std::uint64_t keptLimit(std::uint64_t more = 0) const
    {
        if (m_budgets.empty()) {
            return restingKeep;
        }
        const std::uint64_t inUse = m_inUseBytes + more;
        const std::uint64_t cap = std::min(*m_budgets.rbegin(), std::max(m_highWater, inUse));
        return cap > inUse ? cap - inUse : 0;
    }

    void hand(void* block, const Held& held)
    {
        m_inUse[block] = held;
        m_inUseBytes += held.capacity;
        m_highWater = std::max(m_highWater, m_inUseBytes);
    }

    void keep(void* block, size_t capacity)
    {
        const std::uint64_t age = m_nextAge++;
        m_byAge[age] = m_kept.emplace(capacity, Kept{block, age});
        m_keptBytes += capacity;
    }

    void forget(KeptBySize::iterator kept)
    {
        m_keptBytes -= kept->first;
        m_byAge.erase(kept->second.age);
        m_kept.erase(kept);
    }

    void dropOldest(Dropped& dropped)
    {
        const KeptBySize::iterator oldest = m_byAge.begin()->second;
        dropped.emplace_back(oldest->second.block, oldest->first);
        forget(oldest);
    }

    static void unmap(const Dropped& blocks)
    {
        for (const auto& [block, capacity] : blocks) {
            unpoison(block, capacity);
            unmapMemory(block, capacity);
        }
    }

    std::mutex m_lock;
    std::unordered_map<void*, Held> m_inUse;
    KeptBySize m_kept;
    std::map<std::uint64_t, KeptBySize::iterator> m_byAge;
    std::uint64_t m_nextAge = 0;
    std::uint64_t m_inUseBytes = 0;
    std::uint64_t m_keptBytes = 0;
    // The most in use at once since the first of the present runs began.
    std::uint64_t m_highWater = 0;
    std::uint64_t m_mappedBytes = 0;
    std::multiset<std::uint64_t> m_budgets;
};

// Never destroyed: the library gives blocks back while the process ends.
LargeBlocks& largeBlocks()
{
    static LargeBlocks* blocks = [] {
        auto* made = new LargeBlocks;
        // A child forked while another thread holds the lock would wait for
        // it for ever: the fork waits for the lock instead.
        pthread_atfork([] { largeBlocks().lockForFork(); }, [] { largeBlocks().unlockAfterFork(); },
                       [] { largeBlocks().unlockAfterFork(); });
        return made;
    }();
    return *blocks;
}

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

    static std::int64_t wanted(size_t bytes)
    {
        return static_cast<std::int64_t>(std::min<size_t>(bytes, INT64_MAX));
    }

    // A heap block at its size as the heap tells it, so that nothing is
    // kept beside it.
    static std::int64_t heapSize(void* block)
    {
        return block != nullptr ? static_cast<std::int64_t>(malloc_usable_size(block)) : 0;
    }

    // A block of bytes at the alignment asked for (0: the heap's own).
    static void* obtain(size_t bytes, size_t alignment)
    {
        const InHandlers inside;
        if (innermostLimit != nullptr && !fits(wanted(bytes), wanted(bytes))) {
            errno = ENOMEM;
            return nullptr;
        }
        void* block = nullptr;
        std::int64_t counted = 0;
        if (bytes >= largeBlock && alignment <= hugePage) {
            block = largeBlocks().take(bytes);
            counted = static_cast<std::int64_t>(countedSize(bytes));
        } else if (alignment == 0) {
            block = heapMalloc(bytes);
            counted = heapSize(block);
        } else {
            block = heapAligned(std::max(alignment, sizeof(void*)), bytes);
            counted = heapSize(block);
        }
        if (block == nullptr) {
            errno = ENOMEM;
            return nullptr;
        }
        if (innermostLimit != nullptr) {
            add(counted);
        }
        return block;
    }

    static void* acquire(size_t bytes) { return obtain(bytes, 0); }

    static void* acquireAligned(size_t bytes, size_t alignment) { return obtain(bytes, alignment); }

    static void* resize(void* block, size_t bytes)
    {
        const InHandlers inside;
        LargeBlocks::Held held;
        if (!largeBlocks().find(block, held)) {
            return resizeHeap(block, bytes);
        }
        const std::int64_t before = static_cast<std::int64_t>(countedSize(held.bytes));
        const std::int64_t after = static_cast<std::int64_t>(countedSize(bytes));
        if (innermostLimit != nullptr && after > before && !fits(wanted(bytes), after - before)) {
            errno = ENOMEM;
            return nullptr;
        }
        if (bytes >= largeBlock && bytes <= held.capacity) {
            largeBlocks().resized(block, bytes);
            if (innermostLimit != nullptr) {
                add(after - before);
            }
            return block;
        }
        void* moved = bytes >= largeBlock ? largeBlocks().take(bytes) : heapMalloc(bytes);
        if (moved == nullptr) {
            errno = ENOMEM;
            return nullptr;
        }
        std::memcpy(moved, block, std::min(bytes, held.bytes));
        size_t given = 0;
        largeBlocks().give(block, given);
        if (innermostLimit != nullptr) {
            add((bytes >= largeBlock ? after : heapSize(moved)) - before);
        }
        return moved;
    }

    static void* resizeHeap(void* block, size_t bytes)
    {
        if (innermostLimit == nullptr) {
            return heapRealloc(block, bytes);
        }
        const std::int64_t before = heapSize(block);
        if (wanted(bytes) > before && !fits(wanted(bytes), wanted(bytes) - before)) {
            errno = ENOMEM;
            return nullptr;
        }
        void* resized = heapRealloc(block, bytes);
        if (resized != nullptr) {
            add(heapSize(resized) - before);
        }
        return resized;
    }

    static void destroy(void* block)
    {
        const InHandlers inside;
        size_t bytes = 0;
        if (largeBlocks().give(block, bytes)) {
            if (innermostLimit != nullptr) {
                add(-static_cast<std::int64_t>(countedSize(bytes)));
            }
            return;
        }
        if (innermostLimit != nullptr) {
            add(-heapSize(block));
        }
        heapFree(block);
    }

    // The heap's functions as every other library calls them: within a
    // limit, a block is counted and refused as the handlers' are.
    static void* counted(void* block)
    {
        add(heapSize(block));
        return block;
    }

    static bool refusedHeap(size_t bytes, std::int64_t more)
    {
        if (fits(wanted(bytes), more)) {
            return false;
        }
        errno = ENOMEM;
        return true;
    }

#ifndef QUORIN_HEAP_UNCOUNTED
    // Outside a limit, and for the handlers' own bookkeeping.
    static bool uncounted() { return innermostLimit == nullptr || inHandlers > 0; }

    static void* malloc(size_t bytes)
    {
        if (uncounted()) {
            return __libc_malloc(bytes);
        }
        return refusedHeap(bytes, wanted(bytes)) ? nullptr : counted(__libc_malloc(bytes));
    }

    static void* calloc(size_t count, size_t bytes)
    {
        if (uncounted()) {
            return __libc_calloc(count, bytes);
        }
        const size_t total = count != 0 && bytes > SIZE_MAX / count ? SIZE_MAX : count * bytes;
        return refusedHeap(total, wanted(total)) ? nullptr : counted(__libc_calloc(count, bytes));
    }

    static void* realloc(void* block, size_t bytes)
    {
        if (uncounted()) {
            return __libc_realloc(block, bytes);
        }
        const std::int64_t before = heapSize(block);
        if (wanted(bytes) > before && refusedHeap(bytes, wanted(bytes) - before)) {
            return nullptr;
        }
        void* resized = __libc_realloc(block, bytes);
        // Null also where a block was freed by a request of no bytes.
        if (resized != nullptr || bytes == 0) {
            add(heapSize(resized) - before);
        }
        return resized;
    }

    static void* aligned(size_t alignment, size_t bytes)
    {
        if (uncounted()) {
            return __libc_memalign(alignment, bytes);
        }
        return refusedHeap(bytes, wanted(bytes)) ? nullptr : counted(__libc_memalign(alignment, bytes));
    }

    static void* paged(size_t bytes, bool whole)
    {
        if (uncounted()) {
            return whole ? __libc_pvalloc(bytes) : __libc_valloc(bytes);
        }
        if (refusedHeap(bytes, wanted(bytes))) {
            return nullptr;
        }
        return counted(whole ? __libc_pvalloc(bytes) : __libc_valloc(bytes));
    }

    static bool refusedMapping(std::int64_t bytes) { return !fits(bytes, bytes); }

    static void addMapping(std::int64_t bytes) { add(bytes); }

    static void free(void* block)
    {
        if (!uncounted() && block != nullptr) {
            add(-heapSize(block));
        }
        __libc_free(block);
    }
#endif
};

#ifndef QUORIN_HEAP_UNCOUNTED
// The heap's functions of the whole process, which the C library lets a
// program provide: the libraries that the image library's readers call
// (the JPEG 2000, TIFF and compression libraries, the JPEG library's small
// pools) take their memory from the heap directly, past the handlers, so a
// read's limit counts and refuses those blocks too. Outside a limit each
// costs the one look at the thread's limit.
namespace {
bool isPowerOfTwo(size_t value)
{
    return value != 0 && (value & (value - 1)) == 0;
}
} // namespace

extern "C" void* malloc(size_t bytes) noexcept
{
    return MagickMemoryAccount::malloc(bytes);
}

extern "C" void* calloc(size_t count, size_t bytes) noexcept
{
    return MagickMemoryAccount::calloc(count, bytes);
}

extern "C" void* realloc(void* block, size_t bytes) noexcept
{
    return MagickMemoryAccount::realloc(block, bytes);
}

extern "C" void free(void* block) noexcept
{
    MagickMemoryAccount::free(block);
}

extern "C" void* memalign(size_t alignment, size_t bytes) noexcept
{
    return MagickMemoryAccount::aligned(alignment, bytes);
}

extern "C" int posix_memalign(void** block, size_t alignment, size_t bytes) noexcept
{
    if (!isPowerOfTwo(alignment) || alignment % sizeof(void*) != 0) {
        return EINVAL;
    }
    void* taken = MagickMemoryAccount::aligned(alignment, bytes);
    if (taken == nullptr) {
        return ENOMEM;
    }
    *block = taken;
    return 0;
}

extern "C" void* aligned_alloc(size_t alignment, size_t bytes) noexcept
{
    if (!isPowerOfTwo(alignment)) {
        errno = EINVAL;
        return nullptr;
    }
    return MagickMemoryAccount::aligned(alignment, bytes);
}

namespace {

// The mappings counted towards a limit, by their start: the image library
// maps its virtual memory afresh, or in a file of its own, where the heap
// refused it.
struct CountedMappings
{
    std::mutex lock;
    std::map<std::uintptr_t, size_t> lengths;
};

CountedMappings& countedMappings()
{
    static CountedMappings* mappings = [] {
        auto* made = new CountedMappings;
        pthread_atfork([] { countedMappings().lock.lock(); }, [] { countedMappings().lock.unlock(); },
                       [] { countedMappings().lock.unlock(); });
        return made;
    }();
    return *mappings;
}

void* countedMap(void* address, size_t length, int protection, int flags, int fd, off_t offset)
{
    // A file mapped to be read holds the file's bytes, read as they are
    // touched; one mapped to be written is memory as well, kept on the disk
    // (the image library's last resort for its virtual memory).
    const bool fresh = (flags & MAP_FIXED) == 0 && ((flags & MAP_ANONYMOUS) != 0 || (protection & PROT_WRITE) != 0);
    const std::int64_t bytes = MagickMemoryAccount::wanted(length);
    if (innermostLimit != nullptr && fresh && MagickMemoryAccount::refusedMapping(bytes)) {
        errno = ENOMEM;
        return MAP_FAILED;
    }
    const long mapped = syscall(SYS_mmap, address, length, protection, flags, fd, offset);
    if (mapped == -1) {
        return MAP_FAILED;
    }
    if (innermostLimit != nullptr && fresh) {
        MagickMemoryAccount::addMapping(bytes);
        CountedMappings& mappings = countedMappings();
        std::lock_guard<std::mutex> lock(mappings.lock);
        mappings.lengths[static_cast<std::uintptr_t>(mapped)] = length;
    }
    return reinterpret_cast<void*>(mapped);
}

} // namespace

// By their symbols: the headers give mmap the name of mmap64 where files
// have 64-bit offsets, and the libraries call either.
extern "C" void* countedMmap(void* address, size_t length, int protection, int flags, int fd,
                             off_t offset) noexcept __asm__("mmap");
extern "C" void* countedMmap64(void* address, size_t length, int protection, int flags, int fd,
                               off_t offset) noexcept __asm__("mmap64");

extern "C" void* countedMmap(void* address, size_t length, int protection, int flags, int fd, off_t offset) noexcept
{
    return countedMap(address, length, protection, flags, fd, offset);
}

extern "C" void* countedMmap64(void* address, size_t length, int protection, int flags, int fd, off_t offset) noexcept
{
    return countedMap(address, length, protection, flags, fd, offset);
}

extern "C" int munmap(void* address, size_t length) noexcept
{
    CountedMappings& mappings = countedMappings();
    {
        std::lock_guard<std::mutex> lock(mappings.lock);
        const auto found = mappings.lengths.find(reinterpret_cast<std::uintptr_t>(address));
        if (found != mappings.lengths.end()) {
            const size_t unmapped = std::min(length, found->second);
            if (innermostLimit != nullptr) {
                MagickMemoryAccount::addMapping(-MagickMemoryAccount::wanted(unmapped));
            }
            if (unmapped < found->second) {
                mappings.lengths[found->first + unmapped] = found->second - unmapped;
            }
            mappings.lengths.erase(found);
        }
    }
    return static_cast<int>(syscall(SYS_munmap, address, length));
}

extern "C" void* valloc(size_t bytes) noexcept
{
    return MagickMemoryAccount::paged(bytes, false);
}

extern "C" void* pvalloc(size_t bytes) noexcept
{
    return MagickMemoryAccount::paged(bytes, true);
}
#endif

// The JPEG library's large buffers (the coefficients of a whole image, which
// a progressive read and a write with optimised coding hold) come from the
// same blocks and count towards the same limits. Its memory manager asks the
// system for them through these two functions, which a program may provide
// in place of the library's own; the link exports them for it.
struct jpeg_common_struct;

extern "C" void* jpeg_get_large(jpeg_common_struct*, size_t bytes)
{
    return MagickMemoryAccount::acquire(bytes);
}

extern "C" void jpeg_free_large(jpeg_common_struct*, void* block, size_t)
{
    MagickMemoryAccount::destroy(block);
}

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

MagickMemoryReuse::MagickMemoryReuse(std::uint64_t budget) : m_budget(budget)
{
    largeBlocks().beginScope(m_budget);
}

MagickMemoryReuse::~MagickMemoryReuse()
{
    largeBlocks().endScope(m_budget);
}

bool magickLimitsCountTheHeap()
{
#ifdef QUORIN_HEAP_UNCOUNTED
    return false;
#else
    return true;
#endif
}

MagickLargeBlocks magickLargeBlocks()
{
    return largeBlocks().held();
}
