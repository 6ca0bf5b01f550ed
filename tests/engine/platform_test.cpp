// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <sched.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "main/image.h"
#include "main/platform.h"
#include "support/fixtures.h"
#include "support/small_inode_fs.h"

namespace {

// The absolute path as a path relative to the current folder.
std::string relativeToHere(const std::string& absolute)
{
    std::vector<char> cwd(PATH_MAX + 1);
    EXPECT_NE(getcwd(cwd.data(), cwd.size()), nullptr);
    std::string up;
    for (const char* c = cwd.data(); *c != '\0'; ++c) {
        if (*c == '/' && c[1] != '\0') {
            up += "../";
        }
    }
    return up + absolute.substr(1);
}

void writeText(const std::string& path, const std::string& text)
{
    std::ofstream(path) << text;
}

// usableCores() as a child whose affinity is the mask given sees it, no
// control group limiting it.
unsigned coresWithAffinity(const std::vector<int>& cpus, const std::string& noGroups)
{
    int ends[2];
    if (pipe(ends) != 0) {
        return 0;
    }
    const pid_t child = fork();
    if (child == 0) {
        cpu_set_t set;
        CPU_ZERO(&set);
        for (int cpu : cpus) {
            CPU_SET(cpu, &set);
        }
        unsigned cores = 0;
        if (sched_setaffinity(0, sizeof set, &set) == 0) {
            cores = usableCores(noGroups, noGroups + "/cgroup");
        }
        _exit(write(ends[1], &cores, sizeof cores) == static_cast<ssize_t>(sizeof cores) ? 0 : 1);
    }
    close(ends[1]);
    unsigned cores = 0;
    if (read(ends[0], &cores, sizeof cores) != static_cast<ssize_t>(sizeof cores)) {
        cores = 0;
    }
    close(ends[0]);
    waitpid(child, nullptr, 0);
    return cores;
}

} // namespace

// A pool sized by cores takes the CPUs the process may run on (a taskset, a
// container's CPU set), not the machine's.
TEST(UsableCores, CountsTheCpusOfTheAffinityMask)
{
    cpu_set_t mine;
    ASSERT_EQ(sched_getaffinity(0, sizeof mine, &mine), 0);
    std::vector<int> allowed;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (CPU_ISSET(cpu, &mine)) {
            allowed.push_back(cpu);
        }
    }
    TempDir noGroups;
    const std::vector<std::vector<int>> masks = {
        {allowed.front()},
        {allowed.front(), allowed.back()},
        std::vector<int>(allowed.begin(), allowed.begin() + static_cast<std::ptrdiff_t>((allowed.size() + 1) / 2)),
        allowed,
    };
    for (const std::vector<int>& mask : masks) {
        std::vector<int> distinct = mask;
        distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
        EXPECT_EQ(coresWithAffinity(mask, noGroups.path()), distinct.size()) << distinct.size() << " CPUs";
    }
}

// A control group's CPU quota lowers the count to the cores it pays for, a
// part of a core counting as one; the least quota of the group and those
// above it holds; no quota, or one that can't be read, leaves the CPUs.
TEST(UsableCores, AControlGroupsQuotaLowersTheCount)
{
    struct Case
    {
        const char* what;
        const char* groups;                                  // the process's list of groups
        std::vector<std::pair<const char*, const char*>> files; // file under the root, its text
        unsigned quota;                                       // 0: the affinity's count
    };
    const std::vector<Case> cases = {
        {"v2, 2 cores", "0::/app\n", {{"app/cpu.max", "200000 100000\n"}}, 2},
        {"v2, 1.5 cores is 2", "0::/app\n", {{"app/cpu.max", "150000 100000\n"}}, 2},
        {"v2, a tenth of a core is 1", "0::/app\n", {{"app/cpu.max", "10000 100000\n"}}, 1},
        {"v2, no quota", "0::/app\n", {{"app/cpu.max", "max 100000\n"}}, 0},
        {"v2, the parent's is less", "0::/a/b\n",
         {{"a/cpu.max", "100000 100000\n"}, {"a/b/cpu.max", "300000 100000\n"}}, 1},
        {"v2, in a container the root is the group", "0::/host/side/path\n", {{"cpu.max", "300000 100000\n"}}, 3},
        {"v2, hybrid", "1:cpu:/\n0::/app\n",
         {{"unified/app/cpu.max", "200000 100000\n"}, {"cpu/cpu.cfs_quota_us", "-1\n"},
          {"cpu/cpu.cfs_period_us", "100000\n"}}, 2},
        {"v1, 1 core", "4:cpu,cpuacct:/job\n",
         {{"cpu,cpuacct/job/cpu.cfs_quota_us", "100000\n"}, {"cpu,cpuacct/job/cpu.cfs_period_us", "100000\n"}}, 1},
        {"v1, no quota", "4:cpu,cpuacct:/job\n",
         {{"cpu,cpuacct/job/cpu.cfs_quota_us", "-1\n"}, {"cpu,cpuacct/job/cpu.cfs_period_us", "100000\n"}}, 0},
        {"v1, cpuacct alone is no cpu controller", "4:cpuacct:/job\n",
         {{"cpuacct/job/cpu.cfs_quota_us", "100000\n"}, {"cpuacct/job/cpu.cfs_period_us", "100000\n"}}, 0},
        {"garbage", "0::/app\n", {{"app/cpu.max", "lots 100000\n"}}, 0},
        {"a zero period", "0::/app\n", {{"app/cpu.max", "100000 0\n"}}, 0},
    };
    TempDir none;
    const unsigned affinity = usableCores(none.path(), none.file("cgroup"));
    ASSERT_GE(affinity, 1u);
    for (const Case& c : cases) {
        TempDir root;
        writeText(root.file("self-cgroup"), c.groups);
        for (const auto& [name, text] : c.files) {
            const std::string path = root.file(name);
            makeDirs(path.substr(0, path.find_last_of('/')), 0700);
            writeText(path, text);
        }
        const unsigned expected = c.quota == 0 ? affinity : std::min(affinity, c.quota);
        EXPECT_EQ(usableCores(root.path(), root.file("self-cgroup")), expected) << c.what;
    }
}

// A folder named as a user types it on a command line ("photos/") gives
// names that the guarded read takes: absolute and normalised.
TEST(RegularFilesIn, AFolderGivenRelativeListsItsFilesAsTheReadTakesThem)
{
    TempDir dir;
    writeGradientFile(dir.file("b.png"), 4, 3);
    writeGradientFile(dir.file("a.png"), 4, 3);
    writeGradientFile(dir.file(".hidden.png"), 4, 3);
    makeDirs(dir.file("folder.png"), 0700);
    ASSERT_EQ(mkfifo(dir.file("pipe.png").c_str(), 0600), 0);

    const std::string relative = relativeToHere(dir.path()) + "/";
    ASSERT_NE(relative[0], '/');
    const std::vector<std::string> files = regularFilesIn(relative);
    EXPECT_EQ(files, (std::vector<std::string>{dir.file("a.png"), dir.file("b.png")}));
    for (const std::string& file : files) {
        EXPECT_EQ(pingImageFile(file).error, "") << file;
    }
    EXPECT_EQ(regularFilesIn(dir.file("missing")), std::vector<std::string>());
}

// Name order is a strict order over every name, so a sort by it is sound:
// numbers by their value (fewer leading zeros after), letters without regard
// to case (capitals first where that is all that differs), beyond ASCII
// too, and a byte that is no UTF-8 last.
TEST(NameOrder, NamesSortAsFileManagersShowThemAndNeverTie)
{
    const std::vector<std::string> ordered = {
        "01", "1", "2", "010", "10", "A", "a", "a01", "a1", "a2", "a10", "a10.jpg", "a10b", "B",
        "\xc3\x89t\xc3\xa9", "\xc3\xa9t\xc3\xa9", "\xff",
    };
    for (size_t i = 0; i < ordered.size(); ++i) {
        EXPECT_FALSE(nameOrderLess(ordered[i], ordered[i])) << ordered[i];
        for (size_t j = i + 1; j < ordered.size(); ++j) {
            EXPECT_TRUE(nameOrderLess(ordered[i], ordered[j])) << ordered[i] << " before " << ordered[j];
            EXPECT_FALSE(nameOrderLess(ordered[j], ordered[i])) << ordered[j] << " after " << ordered[i];
        }
    }
}

// Where the file system keeps no birth time, a new file that takes over the
// inode of a file deleted, with its size and its modification time, is
// still another file; the file renamed is the same one.
TEST(FileIdentity, WithoutBirthTimesTheContentTellsANewcomerOnAnOldInodeFromTheFileRenamed)
{
    SmallInodeFileSystem disk;
    if (!disk.isMounted()) {
        GTEST_SKIP() << disk.skipReason();
    }
    writeTextFile(disk.file("old.jpg"), std::string(5000, 'a'));
    stampAsCardCopy(disk.file("old.jpg"));
    const FileIdentity old = fileIdentity(disk.file("old.jpg"));
    ASSERT_FALSE(old.empty());
    ASSERT_EQ(std::rename(disk.file("old.jpg").c_str(), disk.file("renamed.jpg").c_str()), 0);
    EXPECT_TRUE(fileIdentity(disk.file("renamed.jpg")) == old);

    ASSERT_EQ(std::remove(disk.file("renamed.jpg").c_str()), 0);
    writeTextFile(disk.file("new.jpg"), std::string(5000, 'b'));
    stampAsCardCopy(disk.file("new.jpg"));
    const FileIdentity newcomer = fileIdentity(disk.file("new.jpg"));
    ASSERT_EQ(newcomer.inode, old.inode) << "the new file took the deleted one's inode";
    ASSERT_EQ(newcomer.size, old.size);
    ASSERT_EQ(newcomer.modifiedNanoseconds, old.modifiedNanoseconds);
    ASSERT_EQ(newcomer.bornNanoseconds, old.bornNanoseconds);
    EXPECT_FALSE(newcomer == old);
}
