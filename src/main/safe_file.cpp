// SPDX-License-Identifier: GPL-3.0-or-later
#include "main/safe_file.h"

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <mutex>
#include <random>
#include <set>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

#include <wx/stream.h>

#include "main/path_claims.h"
#include "main/platform.h"
#include "main/utils.h"

namespace {

const char* const temporaryPrefix = ".quorin-";
// A temporary name is the prefix, random letters, a check of them and the
// target's extension when it has one.
const size_t randomLength = 8;
const size_t checkLength = 8;
const char* const randomLetters = "abcdefghijklmnopqrstuvwxyz0123456789";

// Set while the program loads, before any file of ours is written.
const timespec processStart = [] {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return now;
}();

// What makes a name one of ours: a user's file that merely looks like a
// temporary file (".quorin-summer.jpg") has it by a chance of one in four
// thousand million.
std::string checkOf(const std::string& random)
{
    return sha256Hex(std::string("quorin temporary file ") + random).substr(0, checkLength);
}

std::string newTemporaryName(const std::string& suffix)
{
    thread_local std::mt19937_64 generator = [] {
        std::random_device device;
        std::seed_seq seed{device(), device(), static_cast<unsigned>(::getpid()),
                           static_cast<unsigned>(std::hash<std::thread::id>()(std::this_thread::get_id()))};
        return std::mt19937_64(seed);
    }();
    const size_t letters = std::char_traits<char>::length(randomLetters);
    std::string random;
    for (size_t i = 0; i < randomLength; ++i) {
        random += randomLetters[generator() % letters];
    }
    return temporaryPrefix + random + checkOf(random) + suffix;
}

bool isTemporaryName(const std::string& name)
{
    const size_t prefix = std::char_traits<char>::length(temporaryPrefix);
    const size_t stem = prefix + randomLength + checkLength;
    if (name.size() < stem || name.compare(0, prefix, temporaryPrefix) != 0) {
        return false;
    }
    const std::string random = name.substr(prefix, randomLength);
    if (random.find_first_not_of(randomLetters) != std::string::npos ||
        name.compare(prefix + randomLength, checkLength, checkOf(random)) != 0) {
        return false;
    }
    const std::string suffix = name.substr(stem);
    return suffix.empty() || (suffix[0] == '.' && suffix.find('.', 1) == std::string::npos);
}

bool olderThanProcess(const timespec& time)
{
    return time.tv_sec < processStart.tv_sec ||
           (time.tv_sec == processStart.tv_sec && time.tv_nsec < processStart.tv_nsec);
}

// Folders whose leftovers this process has removed: a temporary file made
// after that is newer than the process and stays in any case.
void removeStaleTemporaryFilesOnce(const std::string& folder)
{
    static std::mutex mutex;
    static std::set<std::string> cleaned;
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (!cleaned.insert(folder).second) {
            return;
        }
    }
    removeStaleTemporaryFiles(folder);
}

// An output stream over a file descriptor that remembers why a write failed.
class DescriptorOutputStream : public wxOutputStream
{
public:
    explicit DescriptorOutputStream(int fd) : m_fd(fd) {}

    int failure() const { return m_errno; }

protected:
    size_t OnSysWrite(const void* buffer, size_t size) override
    {
        const char* bytes = static_cast<const char*>(buffer);
        size_t written = 0;
        while (written < size) {
            const ssize_t n = ::write(m_fd, bytes + written, size - written);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                m_errno = n < 0 ? errno : EIO;
                m_lasterror = wxSTREAM_WRITE_ERROR;
                break;
            }
            written += static_cast<size_t>(n);
        }
        return written;
    }

private:
    int m_fd;
    int m_errno = 0;
};

std::string describe(const std::string& what, int code)
{
    return what + ": " + std::generic_category().message(code);
}

// The mode a newly created file gets: 0666 less the process's umask, read
// without changing it (umask(2) would race with other threads).
mode_t newFileMode()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.compare(0, 6, "Umask:") == 0) {
            try {
                return 0666 & ~static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8));
            } catch (const std::exception&) {
                break;
            }
        }
    }
    return 0644;
}

std::string folderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

void syncFolder(const std::string& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// rename(2), which without replace never replaces a file, however late it
// appeared: renameat2's no-replace; where the file system refuses that, a
// new link (which fails on an existing name) and the old name's removal;
// only where it refuses links too, a look before the rename.
int renameOnto(const std::string& from, const std::string& to, bool replace)
{
    if (replace) {
        return ::rename(from.c_str(), to.c_str());
    }
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return 0;
    }
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) {
        return -1;
    }
    if (::link(from.c_str(), to.c_str()) == 0) {
        // The file is in place under its new name; a failure here leaves it
        // a second name, never a lost file.
        ::unlink(from.c_str());
        return 0;
    }
    if (errno != EPERM && errno != ENOSYS && errno != EOPNOTSUPP && errno != EMLINK) {
        return -1;
    }
    struct stat st;
    if (::lstat(to.c_str(), &st) == 0) {
        errno = EEXIST;
        return -1;
    }
    return ::rename(from.c_str(), to.c_str());
}

// A new temporary file in the folder, locked for as long as it is open, so
// that the clean-up of another process (or of this one) leaves it; -1 with
// errno when none can be made.
int createTemporary(const std::string& folder, const std::string& suffix, std::string& path)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        path = folder + "/" + newTemporaryName(suffix);
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            // Where the file system keeps no locks, the clean-up of every
            // process begun before the file was made still leaves it, as
            // newer than itself.
            ::flock(fd, LOCK_EX);
            return fd;
        }
        if (errno != EEXIST) {
            return -1;
        }
    }
    errno = EEXIST;
    return -1;
}

// Writes a temporary file beside path through fill and renames it onto path;
// without replace an existing path, however late it appeared, stays, and
// *exists (when given) tells that this was why nothing was written.
// committed (when given) receives the status of the file put in place.
bool commitFile(const std::string& path, const std::string& suffix,
                const std::function<std::string(int, const std::string&)>& fill, bool replace, std::string* error,
                bool* exists = nullptr, struct stat* committed = nullptr)
{
    std::string failure;
    const std::string folder = folderOf(path);
    mode_t mode = 0;
    struct stat old;
    if (exists != nullptr) {
        *exists = false;
    }
    if (path.empty() || path.back() == '/') {
        failure = "No file name given";
    } else if (::lstat(path.c_str(), &old) == 0) {
        if (S_ISDIR(old.st_mode)) {
            failure = describe(path, EISDIR);
        } else if (!replace) {
            failure = describe(path, EEXIST);
            if (exists != nullptr) {
                *exists = true;
            }
        }
        // A symbolic link is replaced, never followed, so its target's mode
        // does not count.
        mode = S_ISREG(old.st_mode) ? (old.st_mode & 07777) : newFileMode();
    } else if (errno == ENOENT) {
        mode = newFileMode();
    } else {
        failure = describe(path, errno);
    }
    if (!failure.empty()) {
        if (error != nullptr) {
            *error = failure;
        }
        return false;
    }

    removeStaleTemporaryFilesOnce(folder);
    std::string temporary;
    const int fd = createTemporary(folder, suffix, temporary);
    if (fd < 0) {
        if (error != nullptr) {
            *error = describe("Cannot create a temporary file in " + folder, errno);
        }
        return false;
    }

    failure = fill(fd, temporary);
    if (failure.empty()) {
        if (::fchmod(fd, mode) != 0) {
            failure = describe("Cannot set the mode of " + path, errno);
        } else if (::fsync(fd) != 0) {
            failure = describe("Cannot write " + path, errno);
        } else if (committed != nullptr && ::fstat(fd, committed) != 0) {
            failure = describe("Cannot write " + path, errno);
        }
    }
    // The lock goes with the descriptor: it is closed only once the
    // temporary name is gone.
    if (failure.empty() && renameOnto(temporary, path, replace) != 0) {
        const int code = errno;
        failure = describe("Cannot replace " + path, code);
        if (code == EEXIST && exists != nullptr) {
            *exists = true;
        }
    }
    if (!failure.empty()) {
        ::unlink(temporary.c_str());
    }
    // After the sync a close loses nothing of the file.
    ::close(fd);
    if (!failure.empty()) {
        if (error != nullptr) {
            *error = failure;
        }
        return false;
    }
    syncFolder(folder);
    return true;
}

bool fail(std::string* error, const std::string& text)
{
    if (error != nullptr) {
        *error = text;
    }
    return false;
}

// The copy of copyFileAtomically, with the source's access and modification
// times when keepTimes is set. The source must stay as it was while it is
// read: a copy of a file changed meanwhile is not committed. The status of
// the source read and of the copy put in place go to sourceRead and copied
// (when given).
bool copyFile(const std::string& source, const std::string& target, bool overwrite, bool keepTimes,
              std::string* error, struct stat* sourceRead = nullptr, struct stat* copied = nullptr)
{
    const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st;
    if (in < 0 || ::fstat(in, &st) != 0) {
        const int code = errno;
        if (in >= 0) {
            ::close(in);
        }
        return fail(error, describe("Cannot read " + source, code));
    }
    if (sourceRead != nullptr) {
        *sourceRead = st;
    }
    const bool done = commitFile(
        target, std::string(),
        [&](int out, const std::string&) {
            std::vector<char> buffer(1 << 20);
            DescriptorOutputStream stream(out);
            for (;;) {
                const ssize_t n = ::read(in, buffer.data(), buffer.size());
                if (n < 0 && errno == EINTR) {
                    continue;
                }
                if (n < 0) {
                    return describe("Cannot read " + source, errno);
                }
                if (n == 0) {
                    break;
                }
                stream.Write(buffer.data(), static_cast<size_t>(n));
                if (stream.LastWrite() != static_cast<size_t>(n)) {
                    return describe("Cannot write " + target, stream.failure() != 0 ? stream.failure() : EIO);
                }
            }
            struct stat after;
            if (::fstat(in, &after) != 0 || after.st_size != st.st_size ||
                after.st_mtim.tv_sec != st.st_mtim.tv_sec || after.st_mtim.tv_nsec != st.st_mtim.tv_nsec) {
                return source + " changed while it was copied";
            }
            const timespec times[2] = {st.st_atim, st.st_mtim};
            if (keepTimes && ::futimens(out, times) != 0) {
                return describe("Cannot set the times of " + target, errno);
            }
            return std::string();
        },
        overwrite, error, nullptr, copied);
    ::close(in);
    return done;
}

// Why the entry at the path could not be removed by this process, or 0:
// its folder must let us remove names (a read-only file system, a folder
// without write permission, an immutable one, a sticky folder of another
// user's file do not).
int removalRefusal(const std::string& path, const struct stat& file)
{
    const std::string folder = folderOf(path);
    if (::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0) {
        return errno;
    }
    struct stat dir;
    if (::stat(folder.c_str(), &dir) != 0) {
        return errno;
    }
    const uid_t me = ::geteuid();
    if ((dir.st_mode & S_ISVTX) != 0 && me != 0 && file.st_uid != me && dir.st_uid != me) {
        return EPERM;
    }
    return 0;
}

} // namespace

bool replaceFileAtomically(const std::string& path, const std::string& suffix,
                           const std::function<std::string(int, const std::string&)>& fill, std::string* error)
{
    return commitFile(path, suffix, fill, true, error);
}

bool copyFileAtomically(const std::string& source, const std::string& target, bool overwrite, std::string* error)
{
    return copyFile(source, target, overwrite, false, error);
}

bool writeNewFileAtomically(const std::string& path, const std::string& suffix,
                            const std::function<std::string(int fd, const std::string& temporaryPath)>& fill,
                            bool* exists, std::string* error)
{
    return commitFile(path, suffix, fill, false, error, exists);
}

bool moveFileAtomically(const std::string& source, const std::string& target, bool overwrite, std::string* error)
{
    if (renameOnto(source, target, overwrite) == 0) {
        syncFolder(folderOf(target));
        return true;
    }
    if (errno != EXDEV) {
        return fail(error, describe("Cannot move " + source + " to " + target, errno));
    }
    // Another file system: a copy in a temporary file beside the target,
    // synced and renamed onto it, and only then the source's removal. A
    // source that could not be removed is known before the target is
    // touched; a failure before the commit takes only the temporary file.
    struct stat st;
    if (::lstat(source.c_str(), &st) != 0) {
        return fail(error, describe("Cannot move " + source, errno));
    }
    if (!S_ISREG(st.st_mode)) {
        return fail(error, describe("Cannot move " + source + " to another file system", EINVAL));
    }
    if (const int refusal = removalRefusal(source, st)) {
        return fail(error, describe("Cannot remove " + source, refusal));
    }
    struct stat sourceRead;
    struct stat copied;
    if (!copyFile(source, target, overwrite, true, error, &sourceRead, &copied)) {
        return false;
    }
    struct stat now;
    const bool same =
        ::lstat(source.c_str(), &now) == 0 && now.st_dev == sourceRead.st_dev && now.st_ino == sourceRead.st_ino;
    if (same && ::unlink(source.c_str()) == 0) {
        syncFolder(folderOf(source));
        return true;
    }
    const int code = same ? errno : ENOENT;
    // A new file only: the target is again as it was, nothing. A file
    // replaced is gone already, and the copy stays in its place.
    struct stat there;
    if (!overwrite && ::lstat(target.c_str(), &there) == 0 && there.st_dev == copied.st_dev &&
        there.st_ino == copied.st_ino) {
        ::unlink(target.c_str());
    }
    return fail(error, describe("Cannot remove " + source, code));
}

bool makeFolderOf(const std::string& path, std::string* error)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos || slash == 0) {
        return true;
    }
    const std::string folder = path.substr(0, slash);
    if (isDirectory(folder)) {
        return true;
    }
    // From the first folder missing down, so that the one that cannot be
    // made is the one told.
    for (size_t end = folder.find('/', 1);; end = folder.find('/', end + 1)) {
        const std::string each = folder.substr(0, end);
        if (!isDirectory(each) && ::mkdir(each.c_str(), 0777) != 0 && errno != EEXIST) {
            return fail(error, describe("Cannot create the folder " + each, errno));
        }
        if (!isDirectory(each)) {
            return fail(error, describe("Cannot create the folder " + each, ENOTDIR));
        }
        if (end == std::string::npos) {
            return true;
        }
    }
}

bool removeFile(const std::string& path, std::string* error)
{
    if (::unlink(path.c_str()) != 0) {
        return fail(error, describe("Cannot delete " + path, errno));
    }
    syncFolder(folderOf(path));
    return true;
}

int removeStaleTemporaryFiles(const std::string& folder)
{
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) {
        return 0;
    }
    int removed = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (!isTemporaryName(name)) {
            continue;
        }
        // Opened to take its lock: a write under way holds it. No link is
        // followed, and nothing but a regular file is read.
        const int fd = ::openat(dirfd(dir), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            continue;
        }
        // A leftover: a regular file of this user, untouched since before
        // this process began, that no write holds, still under that name,
        // and neither an input nor a result of a run of this process.
        struct stat st;
        struct stat entryNow;
        const bool stale = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
                           olderThanProcess(st.st_mtim) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
                           ::fstatat(dirfd(dir), name.c_str(), &entryNow, AT_SYMLINK_NOFOLLOW) == 0 &&
                           entryNow.st_dev == st.st_dev && entryNow.st_ino == st.st_ino &&
                           !isFileOfARun(folder + "/" + name);
        if (stale && ::unlinkat(dirfd(dir), name.c_str(), 0) == 0) {
            ++removed;
        }
        ::close(fd);
    }
    ::closedir(dir);
    return removed;
}

bool writeFileAtomically(const std::string& path, const std::function<bool(wxOutputStream&)>& producer,
                         std::string* error)
{
    return replaceFileAtomically(
        path, std::string(),
        [&](int fd, const std::string&) {
            bool produced = false;
            int writeErrno = 0;
            DescriptorOutputStream stream(fd);
            try {
                produced = producer(stream);
            } catch (const std::exception& e) {
                return std::string("Writing failed: ") + e.what();
            }
            writeErrno = stream.failure();
            if (stream.GetLastError() != wxSTREAM_NO_ERROR && writeErrno == 0) {
                writeErrno = EIO;
            }
            if (writeErrno != 0) {
                return describe("Cannot write " + path, writeErrno);
            }
            return produced ? std::string() : "Cannot write " + path;
        },
        error);
}

bool writeFileAtomically(const std::string& path, const std::string& bytes, std::string* error)
{
    return writeFileAtomically(
        path,
        [&bytes](wxOutputStream& out) {
            out.Write(bytes.data(), bytes.size());
            return out.LastWrite() == bytes.size();
        },
        error);
}
