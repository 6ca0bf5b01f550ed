// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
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

} // namespace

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
