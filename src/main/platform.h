// SPDX-License-Identifier: GPL-3.0-or-later
// The small layer between the program and Linux: text encoding, the folders
// the program keeps its data in, and file tests that the rest relies on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <wx/string.h>

// Every narrow string of the program is UTF-8; these two are the only
// conversions between the toolkit's strings and narrow ones.
std::string toUtf8(const wxString& text);
wxString fromUtf8(const std::string& text);

// The folder that holds the running executable.
std::string executableDir();

// The folders that may hold the resources, in the order they are tried:
// $QUORIN_RESOURCES alone when set, else the executable's folder (a build)
// and the installed folder relative to it (../share/quorin).
std::vector<std::string> resourceFolders();

// The resources folder: the first of those that holds our ImageMagick policy
// (magick/policy.xml, which every program of ours reads), else the last.
std::string resourcesDir();

// The user's home: $HOME when it is an absolute path, else the account's
// folder in the password database.
std::string homeDir();

// $XDG_DATA_HOME/Quorin (default ~/.local/share/Quorin), created with mode 0700.
std::string userDataDir();

// The folder of the configuration file ($XDG_CONFIG_HOME, default ~/.config),
// created when missing so that the first save of the configuration succeeds.
std::string configDir();
// The configuration file in it, which the toolkit's configuration object is
// opened on: the one place both agree settings live.
std::string configFilePath();

// Why no file can be kept in the folder (made when missing): it cannot be
// made, is read-only or full; empty when a file of a block of data can be
// written there.
std::string folderWriteProblem(const std::string& folder);

// The folder for files that live only while the program runs (the
// single-instance lock): $XDG_RUNTIME_DIR, else the cache folder
// ($XDG_CACHE_HOME, default ~/.cache), created when missing.
std::string runtimeDir();

// The machine's physical memory in bytes.
std::uint64_t physicalMemoryBytes();

// How many cores this process may use, which every pool sized by cores takes:
// the CPUs of its affinity mask (taskset, a container's CPU set), at most
// the CPU quota of its control group and of the groups above it where one
// is set (cgroup v2 cpu.max, v1 cpu.cfs_quota_us over cpu.cfs_period_us),
// a part of a core counting as a core. At least 1. The machine's count
// (hardware_concurrency) counts CPUs the process may not run on.
unsigned usableCores();
// The same with the control group file system and the process's list of
// groups read from the paths given (/sys/fs/cgroup, /proc/self/cgroup).
unsigned usableCores(const std::string& cgroupRoot, const std::string& selfCgroups);

// Creates the folder and its missing parents; new folders get the mode given.
bool makeDirs(const std::string& path, int mode);

bool isRegularFile(const std::string& path);
bool isDirectory(const std::string& path);
bool pathExists(const std::string& path);

// Which file a path names, so that a file can be known again under another
// name: device and inode, which a new file may take over from a deleted one,
// with the file's size and modification time, which a rename keeps. A new
// file on an old inode has a birth time of its own where the file system
// keeps one. Where it keeps none (ext2 and ext3, ext4 with small inodes,
// NFS), a copy that keeps times (a camera card's, cp -p, rsync, unzip) can
// have the old file's size and times too: only the content tells the two
// apart, so there the identity holds a digest of it. Empty for what is no
// regular file.
struct FileIdentity
{
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modifiedNanoseconds = 0;
    std::int64_t bornNanoseconds = 0;
    // When its content or status last changed, which no program can set
    // back (a rename changes it too): not part of what makes it the same,
    // but it tells a file rewritten in place since it was read.
    std::int64_t changedNanoseconds = 0;
    // Names the file has (hard links); not part of what makes it the same.
    std::uint64_t links = 0;
    bool hasBirthTime = false;
    // Without a birth time: whether the content was looked at, and its
    // digest (that of no content for a file that could not be read).
    bool contentRead = false;
    std::uint64_t contentDigest = 0;

    bool empty() const { return device == 0 && inode == 0; }
    // Everything the file system tells of the file, which a rename keeps.
    bool sameStatus(const FileIdentity& other) const
    {
        return device == other.device && inode == other.inode && size == other.size &&
               modifiedNanoseconds == other.modifiedNanoseconds && bornNanoseconds == other.bornNanoseconds &&
               hasBirthTime == other.hasBirthTime;
    }
    // The same file, unchanged. Without a birth time only identities whose
    // content was looked at can tell it.
    bool operator==(const FileIdentity& other) const
    {
        return sameStatus(other) &&
               (hasBirthTime || (contentRead && other.contentRead && contentDigest == other.contentDigest));
    }
};
// Reads the whole file where the file system keeps no birth time, unless
// told to leave the content: that identity tells a file only where the
// file system keeps birth times.
FileIdentity fileIdentity(const std::string& path, bool readContent = true);
// The file system's part of it for the path's last name itself, a symbolic
// link not followed: the file that a rename onto the path replaces, or an
// unlink removes.
FileIdentity entryIdentity(const std::string& path);
// The identity of the open file (its content not read).
FileIdentity descriptorIdentity(int fd);
// The digest of bytes, as an identity holds it of a file's content.
class ContentDigest
{
public:
    ContentDigest();
    void add(const void* bytes, std::size_t count);
    std::uint64_t value() const;

private:
    unsigned long m_crc;
    unsigned long m_sum;
};
// Whether the file at the path is still the one that was read: the same
// file, its content not changed since (its change time the same, and where
// the file system keeps no birth time, its content's digest).
bool isUnchangedSince(const std::string& path, const FileIdentity& read);
// Whether two paths (links followed) name one regular file, as the same
// name, hard links or names through linked folders do.
bool isSameFile(const std::string& a, const std::string& b);
// Whether the file at the path is the one identified: its content is read
// only where everything else agrees and it is needed.
bool isFileOf(const std::string& path, const FileIdentity& identity);

// Whether a process of this machine holds the file open for writing, as a
// copy under way does however long it pauses. Only processes whose open
// files we may see count (our user's, or all for root); false when nothing
// can be told.
bool isOpenForWriting(const std::string& path);

// realpath(3) of an existing path; empty when it cannot be resolved.
std::string realPath(const std::string& path);

// The path made absolute against the current folder, with "." and ".."
// resolved and a leading "~" expanded; empty when ".." climbs above the root.
std::string normalizePath(const std::string& path);

// The order of names in every listing of folders the program makes, as file
// managers show them: a run of digits counts as its number (img_9 before
// img_10), letters compare without regard to case; names alike in both are
// ordered byte by byte, so that no two names tie.
bool nameOrderLess(const std::string& a, const std::string& b);

// The visible entries of a folder (names beginning with a dot left out), each
// as the folder, "/" and the name, in name order: the folders (also those a
// link leads to) apart from everything else. False when the folder cannot be
// read.
bool listFolder(const std::string& folder, std::vector<std::string>& files, std::vector<std::string>& folders);

// Whether what the path names, links followed, is the folder or lies inside
// it (the folder named through its links too): the one rule by which a link
// in a folder the user chose is followed.
bool liesInside(const std::string& path, const std::string& folder);

// What a walk is told of each folder it enters: the folder's path as walked
// and its files as listFolder gives them; false ends the walk.
using FolderVisit = std::function<bool(const std::string& folder, const std::vector<std::string>& files)>;

// Walks the folder and, when recursive, its subfolders at any depth, depth
// first, in name order: each folder is visited before its subfolders are
// walked. A folder is entered once, known by its real path, so that a link
// back up ends there; and a link, to a folder or a file, is followed only
// where it lies inside the folder the walk began in (liesInside), never out
// into the rest of the disk.
void walkFolder(const std::string& folder, bool recursive, const FolderVisit& visit);

// The regular files of a folder, hidden ones left out, in name order, as
// normalised absolute paths (the only paths the guarded read takes, also
// for a folder given relative); none when the folder cannot be read.
std::vector<std::string> regularFilesIn(const std::string& folder);

// The decimal separator of the user's numbers: that of the locale the
// environment names for them (LC_ALL, else LC_NUMERIC, else LANG), read
// without changing the program's own locale, whose LC_NUMERIC stays "C".
// "." when that locale is not installed.
std::string localeDecimalSeparator();
