// SPDX-License-Identifier: GPL-3.0-or-later
#include "main/magick_memory.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <pthread.h>
#include <set>
#include <sstream>
#include <string>
#include <sys/mman.h>
#include <thread>
#include <unistd.h>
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
#if defined(__SANITIZE_THREAD__)
#define QUORIN_UNWATCHED_LIBRARY_FREES 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define QUORIN_UNWATCHED_LIBRARY_FREES 1
#endif
#endif
#ifdef QUORIN_UNWATCHED_LIBRARY_FREES
// Declared by the sanitizer's runtime, not by every compiler's header.
extern "C" void __tsan_ignore_thread_begin();
extern "C" void __tsan_ignore_thread_end();
#endif

namespace {

constexpr size_t hugePage = size_t(2) << 20;
// From this size on a block is mapped by us and kept for reuse: an image's
// pixels, its copies and the large buffers of its coders. Smaller blocks the
// C library's heap keeps well enough itself.
constexpr size_t largeBlock = size_t(4) << 20;

// What stays kept outside a run: a few of the preview's images.
std::atomic<std::uint64_t> restingKeep{std::uint64_t(256) << 20};

// The size of the large blocks that are mapped from memfds of their own: a
// reader's decoded image, whose pixels cross to the program in the memory
// they were decoded in. 0 for none; other blocks stay anonymous memory,
// which the system backs with huge pages.
std::atomic<size_t> sharedBlockBytes{0};

using Clock = std::chrono::steady_clock;
// How long after the last run its blocks stay kept for the next.
std::atomic<long long> lingerSeconds{180};

std::string fileText(const char* path)
{
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

size_t roundedUp(size_t bytes, size_t unit)
{
    return (bytes + unit - 1) / unit * unit;
}

// A fresh mapping of bytes (a multiple of the huge page), placed at a huge
// page's boundary, so that it can be backed by huge pages from end to end;
// in a memfd of its own (fd) when blocks are shared.
void* mapBlock(size_t bytes, bool shared, int& fd)
{
    fd = -1;
    const size_t padded = bytes + hugePage;
    void* mapped = mmap(nullptr, padded, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) {
        return nullptr;
    }
    const auto start = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t aligned = roundedUp(start, hugePage);
    if (aligned > start) {
        munmap(mapped, aligned - start);
    }
    const size_t tail = padded - (aligned - start) - bytes;
    if (tail > 0) {
        munmap(reinterpret_cast<void*>(aligned + bytes), tail);
    }
    void* block = reinterpret_cast<void*>(aligned);
    if (shared) {
        // Sealed against shrinking, so that the program's view of it never
        // loses pages.
        fd = memfd_create("quorin-pixels", MFD_CLOEXEC | MFD_ALLOW_SEALING);
        if (fd < 0 || ftruncate(fd, static_cast<off_t>(bytes)) != 0 || fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK) != 0 ||
            mmap(block, bytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_FIXED, fd, 0) == MAP_FAILED) {
            if (fd >= 0) {
                close(fd);
            }
            fd = -1;
            munmap(block, bytes);
            return nullptr;
        }
        return block;
    }
    madvise(block, bytes, MADV_HUGEPAGE);
    return block;
}

// The mapping that this thread's next large block of its size is to be: an
// image's pixels, handed over in memory that already holds them.
struct Adoption
{
    void* block = nullptr;
    size_t capacity = 0;
    size_t bytes = 0;
};
thread_local Adoption adoption;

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
        void* block = nullptr;
        size_t capacity = 0;
        // What was asked for.
        size_t bytes = 0;
        // The memfd it is mapped from, where blocks are shared.
        int fd = -1;
        // Handed over to the program, or taken over from a reader: never
        // kept for another use.
        bool handedOver = false;
    };

    // A block of at least bytes, kept or freshly mapped; null when the
    // system has no memory for it.
    void* take(size_t bytes)
    {
        if (bytes > SIZE_MAX / 2) {
            return nullptr;
        }
        if (adoption.block != nullptr && adoption.bytes == bytes) {
            const Adoption adopted = adoption;
            adoption = Adoption();
            std::lock_guard<std::mutex> lock(m_lock);
            hand(Held{adopted.block, adopted.capacity, bytes, -1, true});
            return adopted.block;
        }
        const size_t capacity = roundedUp(bytes, hugePage);
        // One such block a read: the first is the decoded image, mostly; a
        // layered file's further images of its size stay anonymous memory
        // (a memfd's pages come four kilobytes at a time).
        size_t sharedBytes = bytes;
        const bool shared = bytes != 0 && sharedBlockBytes.compare_exchange_strong(sharedBytes, 0);
        Dropped dropped;
        void* block = nullptr;
        int fd = -1;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            // A kept block a little larger serves as well: an image's
            // copies and the next image of a batch are of one size.
            auto fit = m_kept.lower_bound(capacity);
            while (shared && fit != m_kept.end() && fit->first <= capacity + capacity / 4 && fit->second.held.fd < 0) {
                ++fit;
            }
            if (fit != m_kept.end() && fit->first <= capacity + capacity / 4) {
                block = fit->second.held.block;
                const int keptFd = fit->second.held.fd;
                const size_t keptCapacity = fit->first;
                forget(fit);
                hand(Held{block, keptCapacity, bytes, keptFd});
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
        block = mapBlock(capacity, shared, fd);
        if (block == nullptr) {
            // What is kept may be what the system lacks.
            {
                std::lock_guard<std::mutex> lock(m_lock);
                while (!m_kept.empty()) {
                    dropOldest(dropped);
                }
            }
            unmap(dropped);
            block = mapBlock(capacity, shared, fd);
            if (block == nullptr) {
                return nullptr;
            }
        }
        poison(block, bytes, capacity);
        std::lock_guard<std::mutex> lock(m_lock);
        hand(Held{block, capacity, bytes, fd});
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
    // limit allows, the longest kept giving way to it, else unmapped.
    bool give(void* block)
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
            const Held held = found->second;
            m_inUse.erase(found);
            m_inUseBytes -= held.capacity;
            while (!held.handedOver && !m_kept.empty() && m_keptBytes + held.capacity > keptLimit()) {
                dropOldest(dropped);
            }
            if (!held.handedOver && m_keptBytes + held.capacity <= keptLimit()) {
                poison(block, 0, held.capacity);
                keep(held);
            } else {
                dropped.emplace_back(held);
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
        {
            std::lock_guard<std::mutex> lock(m_lock);
            const auto scope = m_budgets.find(budget);
            if (scope != m_budgets.end()) {
                // The last run's blocks stay for the next one while the
                // program is busy and the system has memory to spare.
                if (m_budgets.size() == 1 && lingerSeconds.load() > 0) {
                    m_lingering = true;
                    m_lingerKeep = std::min(*m_budgets.rbegin(), m_highWater);
                    m_lingerEnd = Clock::now() + std::chrono::seconds(lingerSeconds.load());
                    watch();
                }
                m_budgets.erase(scope);
            }
        }
        shrink(false);
    }

    // Ends the wait for the next run now, or once it has been as long as
    // told since the last one ended.
    void endLinger(bool now)
    {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            if (!m_lingering || (!now && Clock::now() < m_lingerEnd)) {
                return;
            }
            m_lingering = false;
        }
        shrink(false);
    }

    // Gives back what is kept beyond the limit, or all of it.
    void shrink(bool all)
    {
        Dropped dropped;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            while (!m_kept.empty() && (all || m_keptBytes > keptLimit())) {
                dropOldest(dropped);
            }
        }
        unmap(dropped);
    }

    // The memfd of the block, from now on the program's: a duplicate of its
    // descriptor, -1 where the block is none of ours or not shared.
    int handOver(void* block, size_t& capacity)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        const auto found = m_inUse.find(block);
        if (found == m_inUse.end() || found->second.fd < 0 || found->second.handedOver) {
            return -1;
        }
        const int fd = fcntl(found->second.fd, F_DUPFD_CLOEXEC, 0);
        if (fd < 0) {
            return -1;
        }
        // The library wipes a pixel cache it lets go of: the program's
        // pixels must not be what it wipes, nor fresh pages. Its range
        // shows one small memfd over and over instead, so that nothing here
        // maps the handed memfd any longer.
        static const int sink = [] {
            const int made = memfd_create("quorin-sink", MFD_CLOEXEC);
            return made >= 0 && ftruncate(made, static_cast<off_t>(hugePage)) == 0 ? made : -1;
        }();
        char* const start = static_cast<char*>(block);
        bool covered = sink >= 0;
        for (size_t at = 0; covered && at < found->second.capacity; at += hugePage) {
            covered = mmap(start + at, hugePage, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_FIXED, sink, 0) != MAP_FAILED;
        }
        if (!covered) {
            close(fd);
            return -1;
        }
        close(found->second.fd);
        found->second.fd = -1;
        found->second.handedOver = true;
        capacity = found->second.capacity;
        return fd;
    }

    // Under the lock: a watch of the system's memory and the clock, started
    // with the first run's end, ends a wait that either says is over.
    void watch()
    {
        if (m_watching) {
            return;
        }
        m_watching = true;
        std::thread([this] {
            for (;;) {
                std::this_thread::sleep_for(std::chrono::seconds(2));
                bool lingering = false;
                {
                    std::lock_guard<std::mutex> lock(m_lock);
                    lingering = m_lingering;
                }
                if (lingering) {
                    endLinger(systemMemoryShort(fileText("/proc/pressure/memory"), fileText("/proc/meminfo")));
                }
            }
        }).detach();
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
        Held held;
        // Blocks kept longest give way first.
        std::uint64_t age;
    };
    using KeptBySize = std::multimap<size_t, Kept>;
    using Dropped = std::vector<Held>;

    // Our blocks begin at a page's boundary; the heap's only for a rare
    // aligned request, which the look-up tells apart.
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
            return m_lingering ? std::max(restingKeep.load(), m_lingerKeep) : restingKeep.load();
        }
        const std::uint64_t inUse = m_inUseBytes + more;
        const std::uint64_t cap = std::min(*m_budgets.rbegin(), std::max(m_highWater, inUse));
        return cap > inUse ? cap - inUse : 0;
    }

    void hand(const Held& held)
    {
        m_inUse[held.block] = held;
        m_inUseBytes += held.capacity;
        m_highWater = std::max(m_highWater, m_inUseBytes);
    }

    void keep(const Held& held)
    {
        const std::uint64_t age = m_nextAge++;
        m_byAge[age] = m_kept.emplace(held.capacity, Kept{held, age});
        m_keptBytes += held.capacity;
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
        dropped.emplace_back(oldest->second.held);
        forget(oldest);
    }

    static void unmap(const Dropped& blocks)
    {
        for (const Held& held : blocks) {
            unpoison(held.block, held.capacity);
            munmap(held.block, held.capacity);
            if (held.fd >= 0) {
                close(held.fd);
            }
        }
    }

    std::mutex m_lock;
    std::map<void*, Held> m_inUse;
    KeptBySize m_kept;
    std::map<std::uint64_t, KeptBySize::iterator> m_byAge;
    std::uint64_t m_nextAge = 0;
    std::uint64_t m_inUseBytes = 0;
    std::uint64_t m_keptBytes = 0;
    // The most in use at once since the first of the present runs began.
    std::uint64_t m_highWater = 0;
    std::uint64_t m_mappedBytes = 0;
    std::multiset<std::uint64_t> m_budgets;
    // After the last run: its blocks, up to what it needed at once, kept
    // for the next until the end of the wait.
    bool m_lingering = false;
    std::uint64_t m_lingerKeep = 0;
    Clock::time_point m_lingerEnd;
    bool m_watching = false;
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

// The library hands its memory from thread to thread under locks that
// ThreadSanitizer does not see: its own, and those of its C++ layer, whose
// calls the suppressions leave unwatched. A block it gives back on one
// thread would seem to race with our reads of it on another, where the
// same free made by the library itself goes unwatched: the checker does not
// watch it here either. Only the C library's free and realloc are hidden;
// the blocks kept here stay watched.
class LibraryFree
{
public:
#ifdef QUORIN_UNWATCHED_LIBRARY_FREES
    LibraryFree() { __tsan_ignore_thread_begin(); }
    ~LibraryFree() { __tsan_ignore_thread_end(); }
#else
    // Does nothing, but the compilers take it for a guard all the same.
    LibraryFree() {}
#endif
    LibraryFree(const LibraryFree&) = delete;
    LibraryFree& operator=(const LibraryFree&) = delete;
};

// The library's handlers: large blocks from ours, the rest from the heap.
void* acquireBlock(size_t bytes, size_t alignment)
{
    void* block = nullptr;
    if (bytes >= largeBlock && alignment <= hugePage) {
        block = largeBlocks().take(bytes);
    } else if (alignment == 0) {
        block = std::malloc(bytes);
    } else if (posix_memalign(&block, std::max(alignment, sizeof(void*)), bytes) != 0) {
        block = nullptr;
    }
    if (block == nullptr) {
        errno = ENOMEM;
    }
    return block;
}

void* acquire(size_t bytes)
{
    return acquireBlock(bytes, 0);
}

void* acquireAligned(size_t bytes, size_t alignment)
{
    return acquireBlock(bytes, alignment);
}

void* resize(void* block, size_t bytes)
{
    LargeBlocks::Held held;
    if (!largeBlocks().find(block, held)) {
        const LibraryFree unwatched;
        return std::realloc(block, bytes);
    }
    if (bytes >= largeBlock && bytes <= held.capacity) {
        largeBlocks().resized(block, bytes);
        return block;
    }
    void* moved = bytes >= largeBlock ? largeBlocks().take(bytes) : std::malloc(bytes);
    if (moved == nullptr) {
        errno = ENOMEM;
        return nullptr;
    }
    std::memcpy(moved, block, std::min(bytes, held.bytes));
    largeBlocks().give(block);
    return moved;
}

void destroy(void* block)
{
    if (!largeBlocks().give(block)) {
        const LibraryFree unwatched;
        std::free(block);
    }
}

} // namespace

// The JPEG library's large buffers (the coefficients of a whole image, which
// a progressive read and a write with optimised coding hold) come from the
// same blocks. Its memory manager asks the system for them through these two
// functions, which a program may provide in place of the library's own; the
// link exports them for it.
struct jpeg_common_struct;

extern "C" void* jpeg_get_large(jpeg_common_struct*, size_t bytes)
{
    return acquire(bytes);
}

extern "C" void jpeg_free_large(jpeg_common_struct*, void* block, size_t)
{
    destroy(block);
}

int handOverMagickBlock(void* block, std::uint64_t& capacity)
{
    size_t held = 0;
    const int fd = largeBlocks().handOver(block, held);
    capacity = held;
    return fd;
}

void shareMagickBlocksOf(std::uint64_t bytes)
{
    sharedBlockBytes = static_cast<size_t>(bytes);
}

MagickBlockAdoption::MagickBlockAdoption(void* mapping, size_t capacity, size_t bytes) : m_mapping(mapping), m_capacity(capacity)
{
    adoption = Adoption{mapping, capacity, bytes};
}

MagickBlockAdoption::~MagickBlockAdoption()
{
    if (adoption.block == m_mapping) {
        // Not taken: the mapping is no block of ours.
        adoption = Adoption();
        munmap(m_mapping, m_capacity);
    }
}

bool MagickBlockAdoption::taken() const
{
    return adoption.block != m_mapping;
}

void installMagickMemoryHandlers()
{
    MagickCore::SetMagickMemoryMethods(&acquire, &resize, &destroy);
    MagickCore::SetMagickAlignedMemoryMethods(&acquireAligned, &destroy);
}

MagickMemoryReuse::MagickMemoryReuse(std::uint64_t budget) : m_budget(budget)
{
    largeBlocks().beginScope(m_budget);
}

MagickMemoryReuse::~MagickMemoryReuse()
{
    largeBlocks().endScope(m_budget);
}

void setMagickRestingKeep(std::uint64_t bytes)
{
    restingKeep = bytes;
    largeBlocks().shrink(false);
}

void setMagickLinger(std::chrono::seconds idle)
{
    lingerSeconds = idle.count();
    largeBlocks().endLinger(idle.count() <= 0);
}

bool systemMemoryShort(const std::string& pressure, const std::string& meminfo)
{
    // Tasks stalled for memory a tenth of the last ten seconds.
    std::istringstream stalls(pressure);
    std::string word;
    while (stalls >> word) {
        if (word.compare(0, 6, "avg10=") == 0) {
            if (std::atof(word.c_str() + 6) >= 10.0) {
                return true;
            }
            break;
        }
    }
    // Less available than a tenth of the memory, or 512 MiB.
    std::uint64_t total = 0;
    std::uint64_t available = 0;
    bool told = false;
    std::istringstream lines(meminfo);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string name;
        std::uint64_t kib = 0;
        if (!(fields >> name >> kib)) {
            continue;
        }
        if (name == "MemTotal:") {
            total = kib << 10;
        } else if (name == "MemAvailable:") {
            available = kib << 10;
            told = true;
        }
    }
    return told && available < std::max<std::uint64_t>(total / 10, std::uint64_t(512) << 20);
}

void trimMagickMemory()
{
    largeBlocks().shrink(true);
}

MagickLargeBlocks magickLargeBlocks()
{
    return largeBlocks().held();
}
