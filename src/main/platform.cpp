// SPDX-License-Identifier: GPL-3.0-or-later
#include "main/platform.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <langinfo.h>
#include <locale.h>
#include <pwd.h>
#include <sched.h>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <vector>
#include <wctype.h>

#include <zlib.h>

// The bytes are copied with an explicit length, so a NUL inside the text is kept. The buffer from
// utf8_str() may merely point into the wxString, hence the copy before it goes out of scope.
std::string toUtf8(const wxString& text)
{
    const wxScopedCharBuffer buf = text.utf8_str();
    return std::string(buf.data(), buf.length());
}

// Bytes that are not valid UTF-8 give an empty wxString. localeDecimalSeparator() relies on this
// to turn down a separator in another encoding.
wxString fromUtf8(const std::string& text)
{
    return wxString::FromUTF8(text.data(), text.size());
}

std::string executableDir()
{
    std::vector<char> buf(PATH_MAX + 1);
    // readlink() adds no terminating NUL, so the string below is built from the returned count. A
    // result of 0 or -1 falls back to the current folder.
    const ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size() - 1);
    if (n <= 0) {
        return ".";
    }
    std::string exe(buf.data(), static_cast<size_t>(n));
    const size_t slash = exe.rfind('/');
    return slash == std::string::npos ? std::string(".") : exe.substr(0, slash);
}

std::vector<std::string> resourceFolders()
{
    const char* env = std::getenv("QUORIN_RESOURCES");
    // A set, non-empty variable replaces both built-in candidates instead of being tried before
    // them.
    if (env != nullptr && *env != '\0') {
        return {env};
    }
    const std::string executable = executableDir();
    return {executable, normalizePath(executable + "/" QUORIN_INSTALLED_RESOURCES)};
}

std::string resourcesDir()
{
    // The list holds one or two entries, so back() is valid below. When no candidate has the
    // policy file, the last one is returned and the caller meets the missing files there.
    const std::vector<std::string> folders = resourceFolders();
    for (const std::string& folder : folders) {
        if (isRegularFile(folder + "/magick/policy.xml")) {
            return folder;
        }
    }
    return folders.back();
}

std::string homeDir()
{
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') {
        return home;
    }
    // A service or a cron job may start us without HOME: the account's own
    // folder then, never the root's "/.local".
    std::vector<char> buffer(16384);
    struct passwd entry;
    struct passwd* found = nullptr;
    // getpwuid_r() also returns 0 when the account has no entry, with found left null, so both are
    // tested. pw_dir points into buffer, which must stay alive until the return has copied the
    // text.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
        found->pw_dir != nullptr && found->pw_dir[0] == '/') {
        return found->pw_dir;
    }
    return "/";
}

// A relative value is ignored: only an absolute folder names one.
static std::string xdgDir(const char* variable, const char* fallback)
{
    const char* value = std::getenv(variable);
    if (value != nullptr && value[0] == '/') {
        return value;
    }
    const std::string home = homeDir();
    // With "/" as home, plain joining would give "//.config"; dropping the home part gives
    // "/.config".
    return (home == "/" ? std::string() : home) + fallback;
}

// Makes the missing parents first by calling itself on the parent path, then the folder itself.
// True means that a folder stands at the path at the end, whoever made it. The mode applies to
// each folder made here, less the umask; existing folders keep theirs.
bool makeDirs(const std::string& path, int mode)
{
    if (path.empty()) {
        return false;
    }
    if (isDirectory(path)) {
        return true;
    }
    // The search starts before the last character so that a trailing slash is not taken for the
    // parent's end: for "/a/b/" it starts at index 3, finds the slash at 2 and yields the parent
    // "/a".
    const size_t slash = path.find_last_of('/', path.size() > 1 ? path.size() - 2 : 0);
    if (slash != std::string::npos && slash > 0) {
        // The result can be ignored: if the parent is still missing, the mkdir() below fails as
        // well.
        makeDirs(path.substr(0, slash), mode);
    }
    // EEXIST is let through because another process may have made the folder since the check
    // above. The same code comes back when a file has that name, so isDirectory() has the last
    // word.
    if (mkdir(path.c_str(), static_cast<mode_t>(mode)) != 0 && errno != EEXIST) {
        return false;
    }
    return isDirectory(path);
}

// The path is returned even when the folder could not be made; the failure shows once something is
// opened in it. The same holds for configDir() and for the fallback in runtimeDir().
std::string userDataDir()
{
    const std::string dir = xdgDir("XDG_DATA_HOME", "/.local/share") + "/Quorin";
    makeDirs(dir, 0700);
    return dir;
}

std::string configDir()
{
    const std::string dir = xdgDir("XDG_CONFIG_HOME", "/.config");
    makeDirs(dir, 0700);
    return dir;
}

std::string configFilePath()
{
    return configDir() + "/Quorin.conf";
}

// Finds out by trying: it makes the folder if needed, writes a temporary file into it and removes
// that again. An empty result means that the writing worked; otherwise the text tells the reason.
std::string folderWriteProblem(const std::string& folder)
{
    if (!isDirectory(folder)) {
        makeDirs(folder, 0700);
        if (!isDirectory(folder)) {
            // pathExists() does not follow links, so a link that leads nowhere is reported as "not
            // a folder" and not as one that cannot be made.
            return pathExists(folder) ? "it is not a folder" : "it cannot be made";
        }
    }
    // mkstemp() replaces the six X in place, so the name must be a writable string, and unlink()
    // below then removes the file really made.
    std::string name = folder + "/.quorin-write-XXXXXX";
    const int fd = mkstemp(&name[0]);
    if (fd < 0) {
        return std::strerror(errno);
    }
    // A full file system still makes the empty file; a block of data tells.
    const std::vector<char> block(4096, 0);
    int error = 0;
    // fsync() forces the block out to the file system, which may otherwise accept a write and
    // report the lack of space later.
    if (write(fd, block.data(), block.size()) != static_cast<ssize_t>(block.size()) || fsync(fd) != 0) {
        error = errno != 0 ? errno : ENOSPC;
    }
    // close() can be the first to report a delayed write error. An error found earlier is kept, as
    // it is nearer to the cause.
    if (close(fd) != 0 && error == 0) {
        error = errno;
    }
    unlink(name.c_str());
    return error != 0 ? std::strerror(error) : std::string();
}

std::string runtimeDir()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // The runtime folder must exist already, since the login session makes it; it is not created
    // here. Otherwise the cache folder stands in and is made when missing.
    if (runtime != nullptr && runtime[0] == '/' && isDirectory(runtime)) {
        return runtime;
    }
    const std::string dir = xdgDir("XDG_CACHE_HOME", "/.cache");
    makeDirs(dir, 0700);
    return dir;
}

std::uint64_t physicalMemoryBytes()
{
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    // Both factors are widened before the product, which can exceed a 32-bit long: 2,000,000 pages
    // of 4096 bytes are 8,192,000,000 bytes. 0 means that the size is unknown.
    return pages > 0 && pageSize > 0 ? static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize) : 0;
}

namespace {

// Counts the CPUs this process may run on. The kernel answers EINVAL when the mask is too small
// for its CPUs, so the mask doubles from 1024 until the call succeeds. Other errors, or a mask
// past the limit, lead to the count of online CPUs, and at worst to 1.
unsigned affinityCores()
{
    // The mask may be larger than the default set of 1024 CPUs.
    for (int cpus = CPU_SETSIZE; cpus <= (1 << 20); cpus *= 2) {
        cpu_set_t* set = CPU_ALLOC(cpus);
        if (set == nullptr) {
            break;
        }
        const size_t size = CPU_ALLOC_SIZE(cpus);
        if (sched_getaffinity(0, size, set) == 0) {
            const int count = CPU_COUNT_S(size, set);
            CPU_FREE(set);
            return static_cast<unsigned>(std::max(1, count));
        }
        CPU_FREE(set);
        if (errno != EINVAL) {
            break;
        }
    }
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? static_cast<unsigned>(online) : 1u;
}

// A missing or unreadable file gives an empty line, which the quota readers below take as no
// quota.
std::string firstLineOf(const std::string& path)
{
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

// Cores a quota of this much time per period gives, rounded up; 0 for none.
unsigned quotaCores(long long quota, long long period)
{
    if (quota <= 0 || period <= 0) {
        return 0;
    }
    // 150000 per 100000 gives (150000 + 99999) / 100000 = 2. Rounding up also keeps a small quota
    // such as 1000 at 1 core, since 0 would read as no limit.
    return static_cast<unsigned>(std::min<long long>((quota + period - 1) / period, UINT_MAX));
}

// cgroup v2: "max 100000" or "150000 100000".
unsigned cpuMaxCores(const std::string& folder)
{
    std::istringstream in(firstLineOf(folder + "/cpu.max"));
    std::string quota;
    long long period = 0;
    // An empty line fails the extraction, so a folder without cpu.max counts as unlimited, just
    // like "max".
    if (!(in >> quota >> period) || quota == "max") {
        return 0;
    }
    char* end = nullptr;
    const long long value = std::strtoll(quota.c_str(), &end, 10);
    // end must have reached the end of the word: a quota with other characters after its digits is
    // ignored, not half read.
    return *end == '\0' ? quotaCores(value, period) : 0;
}

// cgroup v1: a quota of -1 is none.
unsigned cfsQuotaCores(const std::string& folder)
{
    const std::string quota = firstLineOf(folder + "/cpu.cfs_quota_us");
    const std::string period = firstLineOf(folder + "/cpu.cfs_period_us");
    if (quota.empty() || period.empty()) {
        return 0;
    }
    return quotaCores(std::atoll(quota.c_str()), std::atoll(period.c_str()));
}

// The least quota of the group and the groups above it below the root. A
// container sees its own group as the root, where the list names the
// group as the host sees it: there the root's files are the group's.
unsigned groupQuota(const std::string& mount, const std::string& group, unsigned (*quotaOf)(const std::string&))
{
    // 0 stands for no limit throughout, so take() skips it; a plain minimum would let one
    // unlimited group hide the limits of the others.
    unsigned least = 0;
    const auto take = [&](unsigned cores) {
        if (cores > 0 && (least == 0 || cores < least)) {
            least = cores;
        }
    };
    std::string path = group;
    // Goes up one level per round: "/user/app", then "/user", then the empty string, which ends
    // the loop. With quotas of 4 and 2 cores on these two, the result is 2. A non-empty group has
    // to begin with "/", because the erase below needs a slash to find.
    while (!path.empty() && path != "/") {
        // Inside a container the host's name for the group may not exist under the mount; such a
        // level is passed over and the mount's own files are read after the loop.
        if (isDirectory(mount + path)) {
            take(quotaOf(mount + path));
        }
        path.erase(path.find_last_of('/'));
    }
    take(quotaOf(mount));
    return least;
}

} // namespace

// Starts from the affinity count and lowers it to the smallest CPU quota found among the process's
// control groups. If the list cannot be read, the affinity count stands. The result is at least 1,
// so it can serve directly as a number of threads.
unsigned usableCores(const std::string& cgroupRoot, const std::string& selfCgroups)
{
    unsigned cores = affinityCores();
    std::ifstream in(selfCgroups);
    std::string line;
    while (std::getline(in, line)) {
        // hierarchy-id:controllers:path
        const size_t first = line.find(':');
        // Just the first two colons split the line, so a group path may contain colons itself. In
        // "4:cpu,cpuacct:/x" they are at 1 and 13, which gives the controllers "cpu,cpuacct" and
        // the group "/x".
        const size_t second = first == std::string::npos ? first : line.find(':', first + 1);
        if (second == std::string::npos) {
            continue;
        }
        const std::string controllers = line.substr(first + 1, second - first - 1);
        const std::string group = line.substr(second + 1);
        unsigned quota = 0;
        // The v2 hierarchy is listed as "0::/path": id 0 and no controllers. Other lines are
        // handled as v1.
        if (line.compare(0, first, "0") == 0 && controllers.empty()) {
            // Beside the v1 hierarchies (hybrid) the v2 one is under unified/.
            const bool hybrid = !pathExists(cgroupRoot + "/cgroup.controllers") && isDirectory(cgroupRoot + "/unified");
            quota = groupQuota(hybrid ? cgroupRoot + "/unified" : cgroupRoot, group, cpuMaxCores);
        } else {
            std::istringstream names(controllers);
            std::string name;
            while (std::getline(names, name, ',')) {
                // Names are compared whole, so that "cpuset" or "cpuacct" is not mistaken for
                // "cpu".
                if (name == "cpu") {
                    // The v1 mount folder carries the joined controller list, such as
                    // "cpu,cpuacct", so the whole field is used and not the single name.
                    quota = groupQuota(cgroupRoot + "/" + controllers, group, cfsQuotaCores);
                    break;
                }
            }
        }
        if (quota > 0) {
            cores = std::min(cores, quota);
        }
    }
    return std::max(1u, cores);
}

unsigned usableCores()
{
    return usableCores("/sys/fs/cgroup", "/proc/self/cgroup");
}

// stat() follows links: a link to a regular file counts as one, and a link to nothing does not.
bool isRegularFile(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

namespace {

std::int64_t nanosecondsOf(const statx_timestamp& time)
{
    // Signed 64-bit nanoseconds reach about 292 years to either side of 1970.
    return static_cast<std::int64_t>(time.tv_sec) * 1000000000 + time.tv_nsec;
}

FileIdentity identityOf(const struct statx& status)
{
    FileIdentity identity;
    identity.device = makedev(status.stx_dev_major, status.stx_dev_minor);
    identity.inode = status.stx_ino;
    identity.size = static_cast<std::int64_t>(status.stx_size);
    identity.modifiedNanoseconds = nanosecondsOf(status.stx_mtime);
    // Not every file system records a birth time, and the kernel then leaves the bit out of
    // stx_mask. The field's value is used only when the bit is set; hasBirthTime later decides
    // whether the content must be compared too.
    identity.hasBirthTime = (status.stx_mask & STATX_BTIME) != 0;
    identity.bornNanoseconds = identity.hasBirthTime ? nanosecondsOf(status.stx_btime) : 0;
    identity.changedNanoseconds = nanosecondsOf(status.stx_ctime);
    identity.links = status.stx_nlink;
    return identity;
}

// The content's digest (two checksums of every byte) into the identity,
// read from the file the identity was taken of. A file written meanwhile
// is left unread: its content tells nothing yet.
void digestContent(const std::string& path, FileIdentity& identity)
{
    // O_NONBLOCK keeps open() from waiting for a writer should the path have become a FIFO since
    // the identity was taken.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // A file that cannot be opened is marked as read, with the digest left as it was, which
        // sets it apart from a file that changed meanwhile.
        identity.contentRead = true;
        return;
    }
    struct statx before;
    // With an empty path and AT_EMPTY_PATH, statx() looks at the open descriptor and not at the
    // name. A file put in place of the first one between the two calls is thus noticed, and
    // contentRead stays as it was.
    if (statx(fd, "", AT_EMPTY_PATH, STATX_BASIC_STATS | STATX_BTIME, &before) != 0 ||
        !identityOf(before).sameStatus(identity)) {
        close(fd);
        return;
    }
    ContentDigest digest;
    std::vector<unsigned char> buffer(1 << 20);
    bool whole = true;
    for (;;) {
        const ssize_t got = read(fd, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            // read() returns 0 at the end of the file and -1 on failure. After a failure the
            // digest of the part read so far would mislead, so 0 is stored below.
            whole = got == 0;
            break;
        }
        digest.add(buffer.data(), static_cast<size_t>(got));
    }
    struct statx after;
    // Checked again after the last read: if the file was altered during the loop, the digest may
    // mix old and new bytes and is dropped.
    const bool unchanged = statx(fd, "", AT_EMPTY_PATH, STATX_BASIC_STATS | STATX_BTIME, &after) == 0 &&
                           identityOf(after).sameStatus(identity);
    close(fd);
    if (unchanged) {
        identity.contentRead = true;
        identity.contentDigest = whole ? digest.value() : 0;
    }
}

// Anything but a regular file, or a failed call, gives a default FileIdentity, which the callers
// below recognise with empty(). The content is read only when asked for and when there is no birth
// time, because reading a large file is costly.
FileIdentity identityAt(const std::string& path, int flags, bool readContent)
{
    struct statx status;
    if (statx(AT_FDCWD, path.c_str(), flags, STATX_BASIC_STATS | STATX_BTIME, &status) != 0 ||
        !S_ISREG(status.stx_mode)) {
        return FileIdentity();
    }
    FileIdentity identity = identityOf(status);
    if (readContent && !identity.hasBirthTime) {
        digestContent(path, identity);
    }
    return identity;
}

} // namespace

FileIdentity fileIdentity(const std::string& path, bool readContent)
{
    return identityAt(path, 0, readContent);
}

// Looks at the entry itself: a symbolic link is no regular file and gives the empty identity, even
// if its target is one.
FileIdentity entryIdentity(const std::string& path)
{
    return identityAt(path, AT_SYMLINK_NOFOLLOW, false);
}

// Takes the identity of the file already open, whatever its name now leads to. No content is read,
// so the descriptor's offset stays where it is.
FileIdentity descriptorIdentity(int fd)
{
    struct statx status;
    if (statx(fd, "", AT_EMPTY_PATH, STATX_BASIC_STATS | STATX_BTIME, &status) != 0 || !S_ISREG(status.stx_mode)) {
        return FileIdentity();
    }
    return identityOf(status);
}

ContentDigest::ContentDigest() : m_crc(crc32(0L, Z_NULL, 0)), m_sum(adler32(0L, Z_NULL, 0)) {}

// May be called again and again: both checksums carry on from their last state, so the division
// into pieces does not affect the result.
void ContentDigest::add(const void* bytes, std::size_t count)
{
    const auto* data = static_cast<const Bytef*>(bytes);
    while (count > 0) {
        // zlib takes the length as a uInt, which may be narrower than size_t. Pieces of at most 1
        // GiB fit: 3 GiB go through in three rounds.
        const uInt piece = static_cast<uInt>(std::min<std::size_t>(count, 1u << 30));
        m_crc = crc32(m_crc, data, piece);
        m_sum = adler32(m_sum, data, piece);
        data += piece;
        count -= piece;
    }
}

std::uint64_t ContentDigest::value() const
{
    // The CRC-32 fills the upper half and the Adler-32 the lower. For no bytes at all they are 0
    // and 1, so the value is 1, distinct from the 0 that digestContent() stores after a failed
    // read.
    return (static_cast<std::uint64_t>(m_crc) << 32) | (m_sum & 0xffffffffu);
}

// Compares the cheap status first and gives up at the first difference. The change time counts as
// well, so a mere change of permissions is enough for false.
bool isUnchangedSince(const std::string& path, const FileIdentity& read)
{
    const FileIdentity now = fileIdentity(path, false);
    if (now.empty() || !now.sameStatus(read) || now.changedNanoseconds != read.changedNanoseconds) {
        return false;
    }
    // Without a birth time the status alone is not trusted, and the identity is taken anew and
    // compared as a whole.
    return read.hasBirthTime || fileIdentity(path) == read;
}

bool isSameFile(const std::string& a, const std::string& b)
{
    const FileIdentity first = fileIdentity(a, false);
    const FileIdentity second = fileIdentity(b, false);
    // Device and inode decide, so two hard links to one file, or a link and its target, are the
    // same. The check for empty keeps two missing files from matching each other.
    return !first.empty() && first.device == second.device && first.inode == second.inode;
}

bool isFileOf(const std::string& path, const FileIdentity& identity)
{
    const FileIdentity status = fileIdentity(path, false);
    // Unlike isUnchangedSince(), this makes no separate test of the change time; the rest of the
    // comparison is the same.
    return !status.empty() && status.sameStatus(identity) && (identity.hasBirthTime || fileIdentity(path) == identity);
}

bool isDirectory(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool pathExists(const std::string& path)
{
    struct stat st;
    // lstat() looks at the name itself, so a link whose target is gone still exists here, though
    // isRegularFile() and isDirectory() deny it.
    return lstat(path.c_str(), &st) == 0;
}

namespace {

// Whether the open flags that /proc/PID/fdinfo/FD lists allow writing.
bool descriptorWrites(int fdinfoFolder, const char* descriptor)
{
    const int fd = openat(fdinfoFolder, descriptor, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    char text[256];
    const ssize_t length = read(fd, text, sizeof text - 1);
    close(fd);
    if (length <= 0) {
        return false;
    }
    text[length] = '\0';
    const char* flags = std::strstr(text, "flags:");
    if (flags == nullptr) {
        return false;
    }
    // The kernel prints the flags in octal, and strtol() skips the blank before them. The access
    // mode is a small number and not a bit per right: for 0100002 the masked part is 2, O_RDWR, so
    // the descriptor can write.
    return (std::strtol(flags + 6, nullptr, 8) & O_ACCMODE) != O_RDONLY;
}

// Whether one process holds the file (device and inode) open for writing.
bool processWrites(int procFolder, const char* process, const struct stat& file)
{
    const std::string folder = std::string(process) + "/fd";
    // Fails for a process that has ended or whose descriptors we may not see; such a process
    // counts as not writing.
    const int fdFolder = openat(procFolder, folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fdFolder < 0) {
        return false;
    }
    // From here on the DIR owns fdFolder, and closedir() closes it. Just the failed case has to
    // close it by hand.
    DIR* descriptors = fdopendir(fdFolder);
    if (descriptors == nullptr) {
        close(fdFolder);
        return false;
    }
    const int fdinfoFolder =
        openat(procFolder, (std::string(process) + "/fdinfo").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    bool writes = false;
    while (!writes && fdinfoFolder >= 0) {
        const dirent* entry = readdir(descriptors);
        if (entry == nullptr) {
            break;
        }
        struct stat open;
        // The order keeps the scan cheap: fstatat() follows the descriptor's link to the open
        // file, and fdinfo is read only for one whose device and inode match.
        writes = entry->d_name[0] != '.' && fstatat(fdFolder, entry->d_name, &open, 0) == 0 &&
                 open.st_dev == file.st_dev && open.st_ino == file.st_ino &&
                 descriptorWrites(fdinfoFolder, entry->d_name);
    }
    if (fdinfoFolder >= 0) {
        close(fdinfoFolder);
    }
    closedir(descriptors);
    return writes;
}

} // namespace

// Searches the descriptors of the running processes, our own included, until one writer is found.
// False also covers the cases where /proc or a process could not be looked into, so it is no proof
// that nobody writes.
bool isOpenForWriting(const std::string& path)
{
    struct stat file;
    if (stat(path.c_str(), &file) != 0) {
        return false;
    }
    DIR* processes = opendir("/proc");
    if (processes == nullptr) {
        return false;
    }
    bool writing = false;
    while (!writing) {
        const dirent* entry = readdir(processes);
        if (entry == nullptr) {
            break;
        }
        // The folders in /proc that begin with a digit are the processes; the other entries
        // describe the system.
        writing = std::isdigit(static_cast<unsigned char>(entry->d_name[0])) != 0 &&
                  processWrites(dirfd(processes), entry->d_name, file);
    }
    closedir(processes);
    return writing;
}

// Resolves links, so the path must exist; otherwise the result is empty. realpath() allocates the
// text itself when given a null buffer, hence the free().
std::string realPath(const std::string& path)
{
    char* resolved = realpath(path.c_str(), nullptr);
    if (resolved == nullptr) {
        return std::string();
    }
    std::string result(resolved);
    std::free(resolved);
    return result;
}

// Works on the text alone, so the path need not exist and links are not resolved: "/a/./b/../c//"
// becomes "/a/c". The result is absolute and has no trailing slash except for "/" itself. It is
// empty for an empty path, an unknown current folder or a ".." above the root.
std::string normalizePath(const std::string& path)
{
    if (path.empty()) {
        return std::string();
    }
    std::string full = path;
    // Just "~" and "~/..." stand for the home folder; a name such as "~old" is an ordinary
    // relative one.
    if (full[0] == '~' && (full.size() == 1 || full[1] == '/')) {
        full = homeDir() + full.substr(1);
    }
    if (full[0] != '/') {
        std::vector<char> cwd(PATH_MAX + 1);
        if (getcwd(cwd.data(), cwd.size()) == nullptr) {
            return std::string();
        }
        full = std::string(cwd.data()) + "/" + full;
    }
    std::vector<std::string> parts;
    size_t pos = 0;
    // Doubled and trailing slashes yield empty parts, which are dropped below. pos ends up one
    // past the size, which stops the loop.
    while (pos <= full.size()) {
        size_t next = full.find('/', pos);
        if (next == std::string::npos) {
            next = full.size();
        }
        const std::string part = full.substr(pos, next - pos);
        if (part == "..") {
            if (parts.empty()) {
                return std::string();
            }
            parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        pos = next + 1;
    }
    std::string result;
    for (const std::string& part : parts) {
        result += "/" + part;
    }
    return result.empty() ? std::string("/") : result;
}

namespace {

bool isAsciiDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The code point that starts at text[at], at moved past it; a byte that
// begins no valid UTF-8 sequence stands for itself, beyond every code point.
std::uint32_t nextCodePoint(const std::string& text, size_t& at)
{
    const unsigned char first = static_cast<unsigned char>(text[at]);
    size_t length = 0;
    std::uint32_t code = 0;
    if (first < 0x80) {
        length = 1;
        code = first;
    } else if ((first >> 5) == 0x6) {
        length = 2;
        code = first & 0x1F;
    } else if ((first >> 4) == 0xE) {
        length = 3;
        code = first & 0x0F;
    } else if ((first >> 3) == 0x1E) {
        length = 4;
        code = first & 0x07;
    }
    bool valid = length != 0 && at + length <= text.size();
    for (size_t i = 1; valid && i < length; ++i) {
        const unsigned char next = static_cast<unsigned char>(text[at + i]);
        valid = (next >> 6) == 0x2;
        // Each following byte adds six bits: for C3 A9 the first leaves 3, and (3 << 6) | 0x29
        // gives 0xE9.
        code = (code << 6) | (next & 0x3F);
    }
    if (!valid) {
        ++at;
        // Only one byte is skipped, so decoding can pick up again at the next one. The byte FF
        // becomes 0x1100FF, which sorts after real characters and which folded() leaves as it is.
        return 0x110000 + first;
    }
    at += length;
    return code;
}

// Lower case of every script: the program's own character locale is "C",
// whose case tables know only ASCII.
std::uint32_t folded(std::uint32_t code)
{
    // Made once, at the first call, and kept until the program ends. If the system lacks this
    // locale, just A to Z are folded.
    static const locale_t unicode = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    if (code >= 0x110000) {
        return code;
    }
    if (unicode == static_cast<locale_t>(0)) {
        return code >= 'A' && code <= 'Z' ? code + ('a' - 'A') : code;
    }
    return static_cast<std::uint32_t>(towlower_l(static_cast<wint_t>(code), unicode));
}

size_t digitsEnd(const std::string& text, size_t at)
{
    while (at < text.size() && isAsciiDigit(text[at])) {
        ++at;
    }
    return at;
}

// Below, equal or above 0 as a comes before, with or after b, before the
// bytes decide.
int compareAsNames(const std::string& a, const std::string& b)
{
    size_t i = 0;
    size_t j = 0;
    while (i < a.size() && j < b.size()) {
        if (isAsciiDigit(a[i]) && isAsciiDigit(b[j])) {
            const size_t aEnd = digitsEnd(a, i);
            const size_t bEnd = digitsEnd(b, j);
            // Leading zeros add nothing to a number.
            while (i + 1 < aEnd && a[i] == '0') {
                ++i;
            }
            while (j + 1 < bEnd && b[j] == '0') {
                ++j;
            }
            // Without leading zeros the longer run is the larger number, which puts "img9" before
            // "img10". Runs of equal length compare digit by digit, and as nothing is converted to
            // an integer, a number of any length fits.
            if (aEnd - i != bEnd - j) {
                return aEnd - i < bEnd - j ? -1 : 1;
            }
            const int digits = a.compare(i, aEnd - i, b, j, bEnd - j);
            if (digits != 0) {
                return digits;
            }
            i = aEnd;
            j = bEnd;
            continue;
        }
        // nextCodePoint() moves i and j on, each by the length of its own sequence.
        const std::uint32_t x = folded(nextCodePoint(a, i));
        const std::uint32_t y = folded(nextCodePoint(b, j));
        if (x != y) {
            return x < y ? -1 : 1;
        }
    }
    // Here at least one name is used up: the one with text left comes later. 0 is possible for
    // different names, such as "a01" and "a1".
    return (i < a.size() ? 1 : 0) - (j < b.size() ? 1 : 0);
}

// Whether the real path is the folder's or lies below it; the folder's
// real path ends in "/".
bool isInsideReal(const std::string& real, const std::string& folder)
{
    // The added slash lets the folder itself match and keeps a sibling out: "/data2/" does not
    // begin with "/data/". An empty path, one that could not be resolved, is inside nothing.
    return !real.empty() && !folder.empty() && (real + "/").compare(0, folder.size(), folder) == 0;
}

std::string realFolderPrefix(const std::string& folder)
{
    const std::string real = realPath(folder);
    return real.empty() || real.back() == '/' ? real : real + "/";
}

// The real path of the folder a walk began in, and the folders it entered.
class FolderWalk
{
public:
    // The visit is held by reference and must outlive this object; walkFolder() uses the object
    // within a single expression.
    FolderWalk(const std::string& root, const FolderVisit& visit) : m_visit(visit), m_inside(realFolderPrefix(root))
    {
    }

    // False once the visit has ended the walk.
    bool walk(const std::string& folder, bool recursive)
    {
        const std::string real = realPath(folder);
        // A folder outside the root or entered before is skipped, and true lets the walk go on
        // with its siblings. Real paths are compared, so a link back to a parent folder cannot
        // make the walk endless.
        if (!isInsideReal(real, m_inside) || !m_entered.insert(real).second) {
            return true;
        }
        std::vector<std::string> files;
        std::vector<std::string> folders;
        if (!listFolder(folder, files, folders)) {
            return true;
        }
        // The folder lies inside: only a link among its files can lead out.
        files.erase(std::remove_if(files.begin(), files.end(),
                                   [this](const std::string& file) {
                                       struct stat st;
                                       // A link that leads nowhere has an empty real path and is
                                       // therefore dropped along with those that lead out.
                                       return lstat(file.c_str(), &st) == 0 && S_ISLNK(st.st_mode) &&
                                              !isInsideReal(realPath(file), m_inside);
                                   }),
                    files.end());
        // The files of a folder are visited before its subfolders, also when the list is empty. A
        // false from the visit is passed up through each level and ends the whole walk.
        if (!m_visit(folder, files)) {
            return false;
        }
        for (size_t i = 0; recursive && i < folders.size(); ++i) {
            if (!walk(folders[i], true)) {
                return false;
            }
        }
        return true;
    }

private:
    const FolderVisit& m_visit;
    const std::string m_inside;
    std::set<std::string> m_entered;
};

} // namespace

bool nameOrderLess(const std::string& a, const std::string& b)
{
    const int order = compareAsNames(a, b);
    // Names that compare equal, such as "a01" and "a1" or "A" and "a", are settled by their bytes,
    // so different names have one fixed order and the sort gives the same list each time.
    return order != 0 ? order < 0 : a < b;
}

bool listFolder(const std::string& folder, std::vector<std::string>& files, std::vector<std::string>& folders)
{
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) {
        return false;
    }
    std::vector<std::string> names;
    while (const dirent* entry = readdir(dir)) {
        // Leaves out hidden entries, and "." and ".." with them.
        if (entry->d_name[0] != '.') {
            names.emplace_back(entry->d_name);
        }
    }
    closedir(dir);
    // The file system's own order is that of its hashes.
    std::sort(names.begin(), names.end(), nameOrderLess);
    const std::string prefix = folder.empty() || folder.back() == '/' ? folder : folder + "/";
    for (const std::string& name : names) {
        // isDirectory() follows links, so a link to a folder goes to the folders. What is no
        // folder goes to the files, a broken link too. Paths are appended, and what the lists held
        // before stays.
        const std::string path = prefix + name;
        (isDirectory(path) ? folders : files).push_back(path);
    }
    return true;
}

bool liesInside(const std::string& path, const std::string& folder)
{
    // Both paths must exist, as links are resolved on both sides; the folder itself counts as
    // inside.
    return isInsideReal(realPath(path), realFolderPrefix(folder));
}

void walkFolder(const std::string& folder, bool recursive, const FolderVisit& visit)
{
    FolderWalk(folder, visit).walk(folder, recursive);
}

std::vector<std::string> regularFilesIn(const std::string& folder)
{
    std::vector<std::string> regular;
    const std::string root = normalizePath(folder);
    std::vector<std::string> files;
    std::vector<std::string> folders;
    if (!root.empty() && listFolder(root, files, folders)) {
        // Keeps the name order of listFolder() and drops sockets, FIFOs and broken links. The
        // paths are absolute, and the result is empty when the folder cannot be read.
        std::copy_if(files.begin(), files.end(), std::back_inserter(regular), isRegularFile);
    }
    return regular;
}

std::string localeDecimalSeparator()
{
    // Worked out at the first call and then kept, so a later change of the environment has no
    // effect.
    static const std::string separator = [] {
        // Read as setlocale(LC_NUMERIC, "") would read it, but into a locale of its own.
        const locale_t numeric = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(0));
        if (numeric == static_cast<locale_t>(0)) {
            return std::string(".");
        }
        // The text belongs to the locale object, so it is copied before freelocale().
        const std::string radix = nl_langinfo_l(RADIXCHAR, numeric);
        freelocale(numeric);
        // One character, in UTF-8: a legacy locale's own encoding of a wider one is not.
        return fromUtf8(radix).length() == 1 ? radix : std::string(".");
    }();
    return separator;
}
