#include "main/safe_file.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

#include <wx/stream.h>

namespace {

const char* const temporaryPrefix = ".quorin-";

// Set while the program loads, before any file of ours is written.
const timespec processStart = [] {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return now;
}();

// The names mkostemps gives our temporary files: the prefix, six letters or
// digits, then the target's extension when it has one.
bool isTemporaryName(const std::string& name)
{
    const size_t prefix = std::char_traits<char>::length(temporaryPrefix);
    if (name.compare(0, prefix, temporaryPrefix) != 0 || name.size() < prefix + 6) {
        return false;
    }
    for (size_t i = prefix; i < prefix + 6; ++i) {
        if (!std::isalnum(static_cast<unsigned char>(name[i]))) {
            return false;
        }
    }
    const std::string suffix = name.substr(prefix + 6);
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

// rename(2), which without replace refuses an existing target: atomically
// where the file system can refuse (most can), else by looking first.
int renameOnto(const std::string& from, const std::string& to, bool replace)
{
    if (replace) {
        return ::rename(from.c_str(), to.c_str());
    }
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return 0;
    }
    if (errno != EINVAL && errno != ENOSYS) {
        return -1;
    }
    struct stat st;
    if (::lstat(to.c_str(), &st) == 0) {
        errno = EEXIST;
        return -1;
    }
    return ::rename(from.c_str(), to.c_str());
}

// Writes a temporary file beside path through fill and renames it onto path;
// without replace an existing path, however late it appeared, stays.
bool commitFile(const std::string& path, const std::string& suffix,
                const std::function<std::string(int, const std::string&)>& fill, bool replace, std::string* error)
{
    std::string failure;
    const std::string folder = folderOf(path);
    mode_t mode = 0;
    struct stat old;
    if (path.empty() || path.back() == '/') {
        failure = "No file name given";
    } else if (::lstat(path.c_str(), &old) == 0) {
        if (S_ISDIR(old.st_mode)) {
            failure = describe(path, EISDIR);
        } else if (!replace) {
            failure = describe(path, EEXIST);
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
    std::string temporary = folder + "/" + temporaryPrefix + "XXXXXX" + suffix;
    std::vector<char> name(temporary.begin(), temporary.end());
    name.push_back('\0');
    const int fd = ::mkostemps(name.data(), static_cast<int>(suffix.size()), O_CLOEXEC);
    if (fd < 0) {
        if (error != nullptr) {
            *error = describe("Cannot create a temporary file in " + folder, errno);
        }
        return false;
    }
    temporary = name.data();

    failure = fill(fd, temporary);
    if (failure.empty()) {
        if (::fchmod(fd, mode) != 0) {
            failure = describe("Cannot set the mode of " + path, errno);
        } else if (::fsync(fd) != 0) {
            failure = describe("Cannot write " + path, errno);
        }
    }
    if (::close(fd) != 0 && failure.empty()) {
        failure = describe("Cannot write " + path, errno);
    }
    if (failure.empty() && renameOnto(temporary, path, replace) != 0) {
        failure = describe("Cannot replace " + path, errno);
    }
    if (!failure.empty()) {
        ::unlink(temporary.c_str());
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
// times when keepTimes is set.
bool copyFile(const std::string& source, const std::string& target, bool overwrite, bool keepTimes,
              std::string* error)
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
    const bool copied = commitFile(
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
            const timespec times[2] = {st.st_atim, st.st_mtim};
            if (keepTimes && ::futimens(out, times) != 0) {
                return describe("Cannot set the times of " + target, errno);
            }
            return std::string();
        },
        overwrite, error);
    ::close(in);
    return copied;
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

bool moveFileAtomically(const std::string& source, const std::string& target, bool overwrite, std::string* error)
{
    if (renameOnto(source, target, overwrite) == 0) {
        syncFolder(folderOf(target));
        return true;
    }
    if (errno != EXDEV) {
        return fail(error, describe("Cannot move " + source + " to " + target, errno));
    }
    // Another file system: the source goes only once its copy is complete.
    if (!copyFile(source, target, overwrite, true, error)) {
        return false;
    }
    if (::unlink(source.c_str()) != 0) {
        const int code = errno;
        ::unlink(target.c_str());
        return fail(error, describe("Cannot remove " + source, code));
    }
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
        struct stat st;
        if (!isTemporaryName(name) || ::fstatat(dirfd(dir), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            continue;
        }
        if (S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && olderThanProcess(st.st_mtim) &&
            ::unlinkat(dirfd(dir), name.c_str(), 0) == 0) {
            ++removed;
        }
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
