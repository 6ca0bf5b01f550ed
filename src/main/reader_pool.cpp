// SPDX-License-Identifier: GPL-3.0-or-later
#include "main/reader_pool.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <dirent.h>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <mutex>
#include <pthread.h>
#include <spawn.h>
#include <sstream>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

#include "main/image.h"
#include "main/memory_budget.h"
#include "main/platform.h"
#include "main/utils.h"

extern char** environ;

// QUORIN_READERS_UNBOUNDED_MEMORY: the readers are built with a sanitizer,
// which reserves address space far beyond any limit a read could have; they
// are bound by time alone.

namespace {

using Clock = std::chrono::steady_clock;

std::atomic<long> readerPeakKb{0};

// Keeps the reader's peak of resident memory, while it still runs.
void notePeak(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.compare(0, 6, "VmHWM:") == 0) {
            const long kb = std::atol(line.c_str() + 6);
            long seen = readerPeakKb.load();
            while (kb > seen && !readerPeakKb.compare_exchange_weak(seen, kb)) {
            }
        }
    }
}

struct Reader
{
    pid_t pid = -1;
    int socket = -1;
    // The program's view of the memory the reader's images cross in: the
    // same memfd, image after image, mapped once.
    std::uint64_t viewInode = 0;
    const unsigned char* view = nullptr;
    size_t viewLength = 0;
    Clock::time_point lastUsed;

    ~Reader()
    {
        unmapView();
        if (socket >= 0) {
            close(socket);
        }
        if (pid > 0) {
            // Its socket closed, an idle reader ends by itself; a busy one
            // is ended.
            notePeak(pid);
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }

    void unmapView()
    {
        if (view != nullptr) {
            munmap(const_cast<unsigned char*>(view), viewLength);
        }
        view = nullptr;
        viewLength = 0;
        viewInode = 0;
    }

    // The memory behind the descriptor, seen whole; null where it is not
    // a memfd sealed against shrinking, which the reader could otherwise
    // cut short under the program's copy.
    const unsigned char* see(int fd, size_t& length)
    {
        struct stat status;
        const int seals = fd >= 0 ? fcntl(fd, F_GET_SEALS) : -1;
        if (seals < 0 || (seals & F_SEAL_SHRINK) == 0 || fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) ||
            status.st_size <= 0) {
            return nullptr;
        }
        length = static_cast<size_t>(status.st_size);
        if (view != nullptr && viewInode == status.st_ino && viewLength == length) {
            return view;
        }
        unmapView();
        void* mapped = mmap(nullptr, length, PROT_READ, MAP_SHARED | MAP_POPULATE, fd, 0);
        if (mapped == MAP_FAILED) {
            return nullptr;
        }
        view = static_cast<const unsigned char*>(mapped);
        viewLength = length;
        viewInode = status.st_ino;
        return view;
    }
};

// Whether the process holds the file (its device and inode) by no
// descriptor and no mapping: then it can never reach it again, as it can
// open nothing and be handed no descriptor but the program's.
bool holdsNothingOf(pid_t pid, dev_t device, ino_t inode)
{
    const std::string root = "/proc/" + std::to_string(pid);
    std::ifstream maps(root + "/maps");
    if (!maps) {
        return false;
    }
    char deviceText[32];
    std::snprintf(deviceText, sizeof deviceText, "%02x:%02x", major(device), minor(device));
    const std::string inodeText = std::to_string(inode);
    for (std::string line; std::getline(maps, line);) {
        std::istringstream fields(line);
        std::string range, permissions, offset, dev, node;
        fields >> range >> permissions >> offset >> dev >> node;
        if (node == inodeText && dev == deviceText) {
            return false;
        }
    }
    DIR* descriptors = opendir((root + "/fd").c_str());
    if (descriptors == nullptr) {
        return false;
    }
    bool none = true;
    while (const dirent* entry = readdir(descriptors)) {
        struct stat status;
        if (entry->d_name[0] != '.' && stat((root + "/fd/" + entry->d_name).c_str(), &status) == 0 &&
            status.st_dev == device && status.st_ino == inode) {
            none = false;
        }
    }
    closedir(descriptors);
    return none;
}

// The image whose pixels the reader decoded in the memfd it sent, its
// metadata after them. Once the reader holds nothing of it, the pixels
// become the image's own, without a copy; else they are copied from a view
// of the memfd, which cannot shrink.
reader::DecodedImage takeOverPixels(pid_t reader, int fd, const reader::Result& result)
{
    reader::DecodedImage malformed;
    malformed.error = "The reader's image is malformed";
    struct stat status;
    const int seals = fd >= 0 ? fcntl(fd, F_GET_SEALS) : -1;
    if (seals < 0 || (seals & F_SEAL_SHRINK) == 0 || fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) ||
        status.st_size <= 0) {
        return malformed;
    }
    const std::uint64_t length = static_cast<std::uint64_t>(status.st_size);
    const std::uint64_t page = static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
    if (result.pixelOffset != 0 || result.pixelBytes == 0 || result.metadataOffset % page != 0 ||
        result.pixelBytes > result.metadataOffset || result.metadataOffset > length ||
        result.metadataBytes > length - result.metadataOffset) {
        return malformed;
    }
    std::string metadata(static_cast<size_t>(result.metadataBytes), '\0');
    if (pread(fd, metadata.data(), metadata.size(), static_cast<off_t>(result.metadataOffset)) !=
        static_cast<ssize_t>(metadata.size())) {
        return malformed;
    }
    const auto* bytes = reinterpret_cast<const unsigned char*>(metadata.data());
    const size_t capacity = static_cast<size_t>(result.metadataOffset);
    const bool owned = holdsNothingOf(reader, status.st_dev, status.st_ino);
    void* mapped = mmap(nullptr, capacity, owned ? PROT_READ | PROT_WRITE : PROT_READ, MAP_SHARED | MAP_POPULATE, fd, 0);
    if (mapped == MAP_FAILED) {
        reader::DecodedImage failed;
        failed.error = "memory allocation failed";
        return failed;
    }
    const auto* pixels = static_cast<const unsigned char*>(mapped);
    const size_t pixelBytes = static_cast<size_t>(result.pixelBytes);
    if (owned) {
        return result.samples != 0 ? reader::decodeSamples(bytes, metadata.size(), pixels, pixelBytes, capacity)
                                   : reader::decodeImage(bytes, metadata.size(), pixels, pixelBytes, capacity);
    }
    reader::DecodedImage copied = result.samples != 0 ? reader::decodeSamples(bytes, metadata.size(), pixels, pixelBytes)
                                                      : reader::decodeImage(bytes, metadata.size(), pixels, pixelBytes);
    munmap(mapped, capacity);
    return copied;
}

// Closes a descriptor when it goes.
struct Descriptor
{
    int fd = -1;
    Descriptor() = default;
    explicit Descriptor(int value) : fd(value) {}
    ~Descriptor()
    {
        if (fd >= 0) {
            close(fd);
        }
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
};

thread_local int lastReaderPid = -1;
// How long a reader may stay idle before it is ended.
constexpr int idleSeconds = 60;
// The abort flag of the thread's reads (ReadAbortScope).
thread_local const std::atomic<bool>* threadAbort = nullptr;

std::string signalName(int signal)
{
    switch (signal) {
    case SIGSEGV:
        return "segmentation fault";
    case SIGABRT:
        return "aborted";
    case SIGBUS:
        return "bus error";
    case SIGFPE:
        return "arithmetic error";
    case SIGILL:
        return "illegal instruction";
    case SIGSYS:
        return "forbidden system call";
    default:
        return strsignal(signal);
    }
}

// The processor time the process has had, in seconds.
// The seconds the process's threads have waited for a processor while they
// could run (the scheduler's own count).
double waitingSecondsOf(pid_t pid)
{
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    DIR* folder = opendir(tasks.c_str());
    if (folder == nullptr) {
        return 0;
    }
    double waited = 0;
    while (const dirent* entry = readdir(folder)) {
        if (entry->d_name[0] == '.') {
            continue;
        }
        std::ifstream stat(tasks + "/" + entry->d_name + "/schedstat");
        double running = 0;
        double waiting = 0;
        if (stat >> running >> waiting) {
            waited += waiting / 1e9;
        }
    }
    closedir(folder);
    return waited;
}

double cpuSecondsOf(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The name in parentheses may hold spaces: the fields count from its end.
    const size_t end = text.rfind(')');
    if (end == std::string::npos) {
        return 0;
    }
    std::istringstream fields(text.substr(end + 2));
    std::string field;
    double ticks = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14 || i == 15) {
            ticks += std::atof(field.c_str());
        }
    }
    const long perSecond = sysconf(_SC_CLK_TCK);
    return perSecond > 0 ? ticks / static_cast<double>(perSecond) : 0;
}

// The address space the process has mapped (unused where readers run
// unbounded in memory).
[[maybe_unused]] std::uint64_t addressSpaceOf(pid_t pid)
{
    std::ifstream statm("/proc/" + std::to_string(pid) + "/statm");
    std::uint64_t pages = 0;
    statm >> pages;
    return pages * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
}

void setSoftLimit(pid_t pid, int resource, std::uint64_t value)
{
    rlimit old{};
    if (prlimit(pid, static_cast<__rlimit_resource>(resource), nullptr, &old) != 0) {
        return;
    }
    rlimit limit{static_cast<rlim_t>(std::min<std::uint64_t>(value, old.rlim_max)), old.rlim_max};
    prlimit(pid, static_cast<__rlimit_resource>(resource), &limit, nullptr);
}

} // namespace

struct ReaderPool::State
{
    std::mutex mutex;
    std::condition_variable freed;
    std::vector<std::unique_ptr<Reader>> idle;
    unsigned running = 0;
    unsigned most = 8;
    ReaderLimits limits;
    reader::Fault nextFault = reader::Fault::None;
    std::string faultArgument;
    std::string program;
    std::string policyFolder;
    // The process the readers are children of: a forked child (a test's)
    // has none of them, and starts its own.
    pid_t owner = getpid();

    // Under the lock: forgets the readers of the parent a child was forked from.
    void adoptAfterFork()
    {
        if (owner == getpid()) {
            return;
        }
        owner = getpid();
        readerPeakKb = 0;
        for (std::unique_ptr<Reader>& reader : idle) {
            reader->pid = -1;
        }
        idle.clear();
        running = 0;
    }
};

ReadAbortScope::ReadAbortScope(const std::atomic<bool>* flag) : m_previous(threadAbort)
{
    threadAbort = flag;
}

ReadAbortScope::~ReadAbortScope()
{
    threadAbort = m_previous;
}

ReaderPool& ReaderPool::instance()
{
    // Never destroyed: readers end by themselves when the program's end
    // closes their sockets.
    static ReaderPool* pool = new ReaderPool;
    return *pool;
}

namespace {

// The pool's lock is held across a fork, so that a child (a test's) never
// starts with it held by a thread it does not have.
std::mutex* forkGuard = nullptr;

void lockForFork()
{
    forkGuard->lock();
}

void unlockAfterFork()
{
    forkGuard->unlock();
}

} // namespace

ReaderPool::ReaderPool() : m_state(new State)
{
    const unsigned cores = usableCores();
    m_state->most = std::max(4u, 2 * cores);
    m_state->program = readerProgram();
    ensureMagickInitialized();
    m_state->policyFolder = magickPolicyFolder();
    forkGuard = &m_state->mutex;
    pthread_atfork(lockForFork, unlockAfterFork, unlockAfterFork);
    // An idle reader keeps what its last image took, for the next read:
    // one left idle for a minute gives it back to the machine.
    State* state = m_state.get();
    std::thread([state] {
        for (;;) {
            std::this_thread::sleep_for(std::chrono::seconds(10));
            std::vector<std::unique_ptr<Reader>> retired;
            std::lock_guard<std::mutex> lock(state->mutex);
            const Clock::time_point stale = Clock::now() - std::chrono::seconds(idleSeconds);
            for (auto it = state->idle.begin(); it != state->idle.end();) {
                if ((*it)->lastUsed < stale) {
                    retired.push_back(std::move(*it));
                    it = state->idle.erase(it);
                    --state->running;
                } else {
                    ++it;
                }
            }
            state->freed.notify_all();
        }
    }).detach();
}

ReaderPool::~ReaderPool() = default;

std::string ReaderPool::readerProgram()
{
    const std::string here = executableDir();
    for (const std::string& candidate : {here + "/quorin-reader", here + "/../libexec/quorin/quorin-reader"}) {
        if (access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
    }
    return std::string();
}

void ReaderPool::setLimits(const ReaderLimits& limits)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->limits = limits;
}

unsigned ReaderLimits::secondsFor(std::uint64_t columns, std::uint64_t rows) const
{
    const double megapixels = static_cast<double>(columns) * static_cast<double>(rows) / 1e6;
    const double beyond = std::max(0.0, megapixels - largeMegapixels) / std::max(1u, megapixelsPerSecond);
    return seconds + static_cast<unsigned>(std::min(beyond, 3600.0));
}

ReaderLimits ReaderPool::limits() const
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->limits;
}

void ReaderPool::retireIdle()
{
    std::vector<std::unique_ptr<Reader>> retired;
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        m_state->adoptAfterFork();
        retired.swap(m_state->idle);
        m_state->running -= static_cast<unsigned>(retired.size());
        m_state->freed.notify_all();
    }
}

void ReaderPool::trimIdle()
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->adoptAfterFork();
    const reader::Kind trim = reader::Kind::Trim;
    for (const std::unique_ptr<Reader>& reader : m_state->idle) {
        // The memory its images crossed in goes once neither side maps it.
        reader->unmapView();
        reader::sendMessage(reader->socket, &trim, sizeof trim);
    }
}

unsigned ReaderPool::running() const
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->running;
}

unsigned ReaderPool::busy() const
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->running - static_cast<unsigned>(m_state->idle.size());
}

void ReaderPool::setNextFault(reader::Fault fault, const std::string& argument)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->nextFault = fault;
    m_state->faultArgument = argument;
}

int ReaderPool::lastReader()
{
    return lastReaderPid;
}

long ReaderPool::largestPeakKb()
{
    return readerPeakKb.load();
}

namespace {

// Starts a reader: its socket is its descriptor 3, and the program it runs
// closes every other one but the standard three before it reads anything.
std::unique_ptr<Reader> startReader(const std::string& program, const std::string& policyFolder, unsigned startSeconds,
                                    std::string& error)
{
    if (program.empty()) {
        error = "the reader program quorin-reader is not installed beside the program";
        return nullptr;
    }
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair) != 0) {
        error = std::string("no socket for a reader: ") + std::strerror(errno);
        return nullptr;
    }
    // Its end must not be 3 already, where a dup2 onto itself would keep it
    // closed on exec.
    if (pair[1] == reader::socketDescriptor) {
        const int moved = fcntl(pair[1], F_DUPFD_CLOEXEC, 10);
        close(pair[1]);
        pair[1] = moved;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pair[1], reader::socketDescriptor);
    const std::string policyArgument = "--policy=" + policyFolder;
    char* arguments[] = {const_cast<char*>(program.c_str()), const_cast<char*>(policyArgument.c_str()), nullptr};
    pid_t pid = -1;
    const int failed = posix_spawn(&pid, program.c_str(), &actions, nullptr, arguments, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pair[1]);
    if (failed != 0) {
        close(pair[0]);
        error = program + ": " + std::strerror(failed);
        return nullptr;
    }
    auto started = std::make_unique<Reader>();
    started->pid = pid;
    started->socket = pair[0];
    // It loads and tries out the library before it says it is ready: only
    // then do its limits apply.
    reader::Kind ready = reader::Kind::Result;
    int fd = -1;
    const long got = reader::receiveMessage(started->socket, &ready, sizeof ready, &fd,
                                            static_cast<int>(startSeconds * 1000));
    if (fd >= 0) {
        close(fd);
    }
    if (got != static_cast<long>(sizeof ready) || ready != reader::Kind::Ready) {
        error = got == -2 ? "the reader did not start within " + std::to_string(startSeconds) + " s"
                          : "the reader could not start";
        return nullptr;
    }
    return started;
}

// What a reader's end says of the read.
std::string endOf(Reader& gone, bool timedOut, unsigned seconds)
{
    int status = 0;
    const pid_t pid = gone.pid;
    if (timedOut) {
        notePeak(pid);
        kill(pid, SIGKILL);
    }
    gone.pid = -1;
    if (waitpid(pid, &status, 0) != pid) {
        return "the reader ended";
    }
    if (timedOut || (WIFSIGNALED(status) && WTERMSIG(status) == SIGXCPU)) {
        return "the reader took longer than " + std::to_string(seconds) + " s";
    }
    if (WIFSIGNALED(status)) {
        return "the reader crashed (" + signalName(WTERMSIG(status)) + ")";
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 3) {
        return "the reader could not start";
    }
    return "the reader ended (status " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) + ")";
}

} // namespace

void ReaderPool::prestart(unsigned count)
{
    unsigned starting = 0;
    unsigned seconds = 0;
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        m_state->adoptAfterFork();
        const unsigned wanted = std::min(count, m_state->most);
        if (m_state->running < wanted && !m_state->program.empty()) {
            starting = wanted - m_state->running;
            m_state->running += starting;
        }
        seconds = std::max(m_state->limits.seconds, 30u);
    }
    // The pool's state is never destroyed: a start still going on when the
    // program ends is no harm.
    State* state = m_state.get();
    const pid_t owner = getpid();
    for (unsigned i = 0; i < starting; ++i) {
        const auto start = [state, seconds, owner] {
            std::string error;
            std::unique_ptr<Reader> reader = startReader(state->program, state->policyFolder, seconds, error);
            std::lock_guard<std::mutex> lock(state->mutex);
            // A child forked meanwhile forgot the parent's readers.
            if (state->owner != owner) {
                return;
            }
            if (reader) {
                reader->lastUsed = Clock::now();
                state->idle.push_back(std::move(reader));
            } else {
                --state->running;
            }
            state->freed.notify_one();
        };
        try {
            std::thread(start).detach();
        } catch (const std::system_error&) {
            std::lock_guard<std::mutex> lock(m_state->mutex);
            --m_state->running;
        }
    }
}

ReadOutcome ReaderPool::read(const std::string& path, const ReadOrder& asked)
{
    ReadOrder order = asked;
    if (order.abort == nullptr) {
        order.abort = threadAbort;
    }
    ReadOutcome outcome;
    reader::Result& result = outcome.result;
    const auto fail = [&outcome](const std::string& error) {
        outcome.result.status = reader::Status::Failed;
        outcome.failure = error;
        return std::move(outcome);
    };
    if (order.abort != nullptr && order.abort->load()) {
        outcome.aborted = true;
        return fail("Aborted");
    }
    // Only an absolute, normalised path of a regular file is opened: a
    // FIFO would block the open, and a reader never sees a name.
    if (path.empty() || path[0] != '/' || normalizePath(path) != path) {
        return fail("Cannot find image");
    }
    const Descriptor file(open(path.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    outcome.identity = descriptorIdentity(file.fd);
    if (file.fd < 0 || outcome.identity.empty()) {
        return fail("Cannot find image");
    }
    const std::uint64_t fileBytes = static_cast<std::uint64_t>(std::max<std::int64_t>(0, outcome.identity.size));

    reader::Request request;
    request.kind = order.kind;
    request.reduction = order.reduction;
    request.leastColumns = order.leastColumns;
    request.leastRows = order.leastRows;
    request.upright = order.upright ? 1 : 0;
    request.samples = order.samples ? 1 : 0;
    request.threads = std::max(1u, magickThreads());
    request.wantDigest = outcome.identity.hasBirthTime ? 0 : 1;
    request.widthLimit = MagickCore::GetMagickResourceLimit(MagickCore::WidthResource);
    request.heightLimit = MagickCore::GetMagickResourceLimit(MagickCore::HeightResource);
    request.areaLimit = MagickCore::GetMagickResourceLimit(MagickCore::AreaResource);
    // A run's reader keeps what it took for the next input, which the run's
    // admission counts (until the run retires it); others keep a little.
    request.keepBytes = MemoryBudget::isCovered() ? MemoryBudget::instance().total() : std::uint64_t(64) << 20;
    std::strncpy(request.geometry, order.geometry.c_str(), sizeof request.geometry - 1);
    const size_t dot = path.rfind('.');
    if (dot != std::string::npos && dot > path.rfind('/')) {
        const std::string extension = path.substr(dot + 1);
        if (extension.size() < sizeof request.extension &&
            std::all_of(extension.begin(), extension.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); })) {
            std::strncpy(request.extension, extension.c_str(), sizeof request.extension - 1);
        }
    }

    // A reader of our own for the whole request.
    std::unique_ptr<Reader> served;
    ReaderLimits limits;
    {
        std::unique_lock<std::mutex> lock(m_state->mutex);
        m_state->adoptAfterFork();
        m_state->freed.wait(lock, [this] { return !m_state->idle.empty() || m_state->running < m_state->most; });
        limits = m_state->limits;
        if (m_state->nextFault != reader::Fault::None) {
            request.fault = m_state->nextFault;
            std::strncpy(request.geometry, m_state->faultArgument.c_str(), sizeof request.geometry - 1);
            m_state->nextFault = reader::Fault::None;
        }
        if (!m_state->idle.empty()) {
            served = std::move(m_state->idle.back());
            m_state->idle.pop_back();
        } else {
            ++m_state->running;
        }
    }
    // Gives the reader back, or lets it go when it is gone.
    const auto giveBack = [this, &served] {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        if (served && served->pid > 0) {
            served->lastUsed = Clock::now();
            m_state->idle.push_back(std::move(served));
        } else {
            --m_state->running;
        }
        served.reset();
        m_state->freed.notify_one();
    };
    std::string error;
    if (!served) {
        // Its start (loading the library and its coders) is no file's cost:
        // a busy machine may take seconds over it.
        served = startReader(m_state->program, m_state->policyFolder, std::max(limits.seconds, 30u), error);
        if (!served) {
            giveBack();
            return fail(error);
        }
    }
    lastReaderPid = served->pid;
    const unsigned threads = request.threads;
    // The time of the whole request, from now: the header's part, then what
    // the image's size allows (the wait for its memory not counted). A
    // reader is held to it in processor time by the kernel; by the clock it
    // is ended at its end unless it is working and the machine kept it
    // waiting for a processor, so that on a busy machine a valid photo is
    // not ended for the processor it was not given; at ten times the time
    // at last.
    unsigned seconds = limits.seconds;
    Clock::time_point deadline;
    Clock::time_point lastResort;
    double cpuAtCheck = 0;
    double waitedAtCheck = 0;
    // The request's time counts from its start, but for its wait for memory.
    Clock::time_point started = Clock::now();
    const double cpuAtStart = cpuSecondsOf(served->pid);
    const auto bound = [&](std::uint64_t bytes, unsigned cpuSeconds) {
        setSoftLimit(served->pid, RLIMIT_CPU,
                     static_cast<std::uint64_t>(std::floor(cpuAtStart + double(cpuSeconds) * threads)));
#ifndef QUORIN_READERS_UNBOUNDED_MEMORY
        setSoftLimit(served->pid, RLIMIT_AS, addressSpaceOf(served->pid) + bytes);
#else
        (void)bytes;
#endif
        deadline = started + std::chrono::seconds(cpuSeconds);
        lastResort = started + std::chrono::seconds(10 * cpuSeconds);
        cpuAtCheck = cpuSecondsOf(served->pid);
        waitedAtCheck = waitingSecondsOf(served->pid);
    };
    // Waits for the reader's next message; on its end or when the time is
    // up, the read fails with why.
    const auto receive = [&](void* message, size_t capacity, int* fd) -> long {
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            const long got = reader::receiveMessage(served->socket, message, capacity, fd,
                                                    static_cast<int>(std::clamp<long long>(left, 0, 100)));
            if (got == -2 && order.abort != nullptr && order.abort->load()) {
                outcome.aborted = true;
                kill(served->pid, SIGKILL);
                endOf(*served, false, 0);
                return -1;
            }
            if (got == -2 && left <= 0 && Clock::now() < lastResort) {
                // Still working, and kept waiting for a processor a tenth
                // of the time at least: another second.
                const double used = cpuSecondsOf(served->pid);
                const double waited = waitingSecondsOf(served->pid);
                if (used - cpuAtCheck >= 0.1 && waited - waitedAtCheck >= 0.1) {
                    cpuAtCheck = used;
                    waitedAtCheck = waited;
                    deadline = Clock::now() + std::chrono::seconds(1);
                    continue;
                }
            }
            if (got == -2 && left > 0) {
                continue;
            }
            if (got <= 0) {
                error = endOf(*served, got == -2, seconds);
            }
            return got;
        }
    };

    // Whatever the file declares, reading its header and holding it whole
    // takes what a file of its size may bring besides pixels.
    const std::uint64_t fileRoom = readMemoryLimit(0, 0, fileBytes) + fileBytes;
    bound(fileRoom, seconds);
    if (!reader::sendMessage(served->socket, &request, sizeof request, file.fd)) {
        error = endOf(*served, false, seconds);
        giveBack();
        return fail(error);
    }
    union {
        reader::Header header;
        reader::Result result;
        reader::Kind kind;
    } message{};
    int fd = -1;
    long got = receive(&message, sizeof message, &fd);
    MemoryBudget::Hold hold;
    if (got > 0 && message.kind == reader::Kind::Header && got == static_cast<long>(sizeof(reader::Header))) {
        const reader::Header header = message.header;
        if (fd >= 0) {
            close(fd);
            fd = -1;
        }
        // What the decode may take: what the image justifies, and what a
        // layered file's reader holds for its layers, never beyond what an
        // image may take at all.
        const std::uint64_t layers = std::min(header.layerBytes, imageMemoryBudget());
        const std::uint64_t cost =
            std::min(readMemoryLimit(header.columns, header.rows, fileBytes), UINT64_MAX / 4) + layers + fileBytes;
        if (!MemoryBudget::isCovered()) {
            const Clock::time_point waiting = Clock::now();
            hold = MemoryBudget::instance().acquire(
                cost, [&order] { return order.abort != nullptr && order.abort->load(); });
            started += Clock::now() - waiting;
        }
        reader::Go go;
        go.proceed = MemoryBudget::isCovered() || hold.bytes() > 0 ? 1 : 0;
        if (go.proceed != 0) {
            seconds = limits.secondsFor(header.columns, header.rows);
            bound(cost, seconds);
        }
        if (!reader::sendMessage(served->socket, &go, sizeof go)) {
            error = endOf(*served, false, seconds);
            giveBack();
            return fail(error);
        }
        if (go.proceed == 0) {
            outcome.aborted = true;
        }
        got = receive(&message, sizeof message, &fd);
    }
    const Descriptor transfer(fd);
    if (outcome.aborted) {
        // A reader told not to decode answered and is kept; one ended
        // under way is gone.
        giveBack();
        return fail("Aborted");
    }
    // A message that is not the one expected ends the read; a reader that
    // says what no reader says is not one to keep.
    const auto unexpected = [&](long received) {
        if (received > 0) {
            kill(served->pid, SIGKILL);
            endOf(*served, false, seconds);
            error = "the reader's answer is malformed";
        }
        giveBack();
        return fail(error);
    };
    if (got <= 0 || message.kind != reader::Kind::Result || got != static_cast<long>(sizeof(reader::Result))) {
        return unexpected(got);
    }
    result = message.result;
    result.error[sizeof result.error - 1] = '\0';
    result.format[sizeof result.format - 1] = '\0';
    if (result.status == reader::Status::Loaded && result.metadataOffset > 0 && result.samples != 0 &&
        request.samples == 0) {
        // Only where they were asked for.
        outcome.decoded.error = "The reader's image is malformed";
    } else if (result.status == reader::Status::Loaded && result.metadataOffset > 0) {
        // Its memfd is looked at once the reader has let go of it.
        reader::Kind released = reader::Kind::Result;
        int extra = -1;
        const long told = receive(&released, sizeof released, &extra);
        const Descriptor stray(extra);
        if (told != static_cast<long>(sizeof released) || released != reader::Kind::Released) {
            return unexpected(told);
        }
        outcome.decoded = takeOverPixels(served->pid, transfer.fd, result);
    } else if (result.status == reader::Status::Loaded) {
        size_t length = 0;
        const unsigned char* view = served->see(transfer.fd, length);
        if (view == nullptr || result.metadataBytes > length || result.pixelOffset < result.metadataBytes ||
            result.pixelOffset > length || result.pixelBytes > length - result.pixelOffset) {
            outcome.decoded.error = "The reader's image is malformed";
        } else if (result.samples != 0 && request.samples == 0) {
            // Only where they were asked for.
            outcome.decoded.error = "The reader's image is malformed";
        } else if (result.samples != 0) {
            outcome.decoded = reader::decodeSamples(view, static_cast<size_t>(result.metadataBytes),
                                                    view + result.pixelOffset, static_cast<size_t>(result.pixelBytes));
        } else {
            outcome.decoded = reader::decodeImage(view, static_cast<size_t>(result.metadataBytes),
                                                  view + result.pixelOffset, static_cast<size_t>(result.pixelBytes));
        }
        // Memory the reader will not keep is not kept here either: the
        // mapping would hold it.
        if (length > request.keepBytes) {
            served->unmapView();
        }
    }
    if (result.status == reader::Status::Loaded) {
        const reader::Kind done = reader::Kind::Done;
        if (!reader::sendMessage(served->socket, &done, sizeof done)) {
            endOf(*served, false, seconds);
        }
        if (!outcome.decoded.error.empty()) {
            result.status = reader::Status::Failed;
            outcome.failure = outcome.decoded.error;
        }
    } else if (result.status == reader::Status::Failed) {
        outcome.failure = result.error[0] != '\0' ? result.error : "Unable to read image";
        // The library names the file by the name the reader gave it.
        const std::string given = std::string("`file.") + request.extension + "'";
        const size_t at = outcome.failure.find(given);
        if (request.extension[0] != '\0' && at != std::string::npos) {
            outcome.failure.replace(at, given.size(), "`" + path + "'");
        }
    }
    giveBack();
    hold.release();

    // What was read is the file as it was, or the read tells nothing.
    const FileIdentity after = descriptorIdentity(file.fd);
    if (!after.sameStatus(outcome.identity) || after.changedNanoseconds != outcome.identity.changedNanoseconds ||
        (result.status == reader::Status::Loaded && result.bytesRead != fileBytes)) {
        outcome.decoded = reader::DecodedImage();
        result.status = reader::Status::Failed;
        outcome.failure = "the file changed while it was read";
        return outcome;
    }
    if (result.digestTaken != 0) {
        outcome.identity.contentRead = true;
        outcome.identity.contentDigest = result.digest;
    }
    return outcome;
}
