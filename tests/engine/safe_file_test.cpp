// SPDX-License-Identifier: GPL-3.0-or-later
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <wx/stream.h>

#include "main/safe_file.h"
#include "support/file_size_limit.h"
#include "support/fixtures.h"
#include "support/small_inode_fs.h"

namespace {

// The mask drops the file type and keeps the permission, set-id and sticky bits. A failed stat
// gives 0, which equals none of the modes expected below, so a missing file fails the comparison.
mode_t fileMode(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

} // namespace

TEST(AtomicWrite, ReplacesTheContentAndKeepsTheOldMode)
{
    TempDir dir;
    const std::string path = dir.file("list.qrj");
    writeTextFile(path, "old");
    // Set by chmod, as the mode a new file gets depends on the umask of whoever runs the tests.
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);

    std::string error;
    ASSERT_TRUE(writeFileAtomically(path, std::string("new content"), &error)) << error;
    EXPECT_EQ(readFile(path), "new content");
    EXPECT_EQ(fileMode(path), 0640u);
    // The whole listing is compared, so a temporary file left beside the target would fail here
    // whatever its name.
    EXPECT_EQ(folderEntries(dir.path()), std::vector<std::string>{"list.qrj"});
}

TEST(AtomicWrite, NewFileGetsTheUsualModeOfTheUmask)
{
    TempDir dir;
    // A new file asks for 0666, and 0666 without the bits of 027 is 0640. The mask belongs to the
    // whole process, so it is put back before the ASSERT below, which may leave the function.
    const mode_t oldMask = umask(027);
    const bool written = writeFileAtomically(dir.file("fresh.qrs"), std::string("x"));
    umask(oldMask);
    ASSERT_TRUE(written);
    EXPECT_EQ(fileMode(dir.file("fresh.qrs")), 0640u);
}

TEST(AtomicWrite, StreamProducerWritesThroughTheStream)
{
    TempDir dir;
    const std::string path = dir.file("out.bin");
    ASSERT_TRUE(writeFileAtomically(path, [](wxOutputStream& out) {
        for (int i = 0; i < 1000; ++i) {
            out.Write("0123456789", 10);
        }
        // The producer's return value decides whether the file is kept, so it passes on the state
        // of the stream.
        return out.IsOk();
    }));
    EXPECT_EQ(readFile(path).size(), 10000u);
}

TEST(AtomicWrite, ReplacesASymlinkInsteadOfFollowingIt)
{
    TempDir dir;
    const std::string victim = dir.file("victim");
    writeTextFile(victim, "keep me");
    const std::string path = dir.file("image.jpg.qrj");
    ASSERT_EQ(symlink(victim.c_str(), path.c_str()), 0);

    ASSERT_TRUE(writeFileAtomically(path, std::string("job list")));
    EXPECT_EQ(readFile(victim), "keep me");
    struct stat st;
    // lstat looks at the link itself where stat would follow it: the path must now be a regular
    // file, no longer a link to the victim.
    ASSERT_EQ(lstat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(readFile(path), "job list");
}

TEST(AtomicWrite, EveryFailureKeepsTheOldFileAndLeavesNoTemporaryFile)
{
    struct Case
    {
        const char* name;
        std::function<bool(const std::string& path, std::string& error)> write;
    };
    // Must stay well above the 1000 bytes that the limits below allow, or those writes would
    // succeed.
    const std::string big(100000, 'x');
    const Case cases[] = {
        {"producer reports failure",
         [](const std::string& path, std::string& error) {
             // Seven bytes go out before the failure, so there is partial output to discard.
             return writeFileAtomically(
                 path, [](wxOutputStream& out) { out.Write("partial", 7); return false; }, &error);
         }},
        {"producer throws",
         [](const std::string& path, std::string& error) {
             // The exception has to come back as false with an error text; one that escaped would
             // end the test.
             return writeFileAtomically(
                 path, [](wxOutputStream&) -> bool { throw std::runtime_error("boom"); }, &error);
         }},
        {"disk refuses the bytes",
         [&big](const std::string& path, std::string& error) {
             // The limit lasts until the lambda returns, so it covers the write under test and not
             // the fixture's own files.
             FileSizeLimit limit(1000);
             return writeFileAtomically(path, big, &error);
         }},
        {"stream ignored a write error",
         [&big](const std::string& path, std::string& error) {
             FileSizeLimit limit(1000);
             // The producer claims success although its write was cut short, so the writer has to
             // find the error in the stream itself.
             return writeFileAtomically(
                 path, [&big](wxOutputStream& out) { out.Write(big.data(), big.size()); return true; }, &error);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh folder for each case, so that the listing at the end can hold nothing from the
        // case before.
        TempDir dir;
        const std::string path = dir.file("workspace.qrs");
        writeTextFile(path, "precious");
        ASSERT_EQ(chmod(path.c_str(), 0600), 0);
        std::string error;
        EXPECT_FALSE(c.write(path, error));
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(readFile(path), "precious");
        EXPECT_EQ(fileMode(path), 0600u);
        EXPECT_EQ(folderEntries(dir.path()), std::vector<std::string>{"workspace.qrs"});
    }
}

TEST(AtomicWrite, FailsWhenTheTargetCannotBeMade)
{
    TempDir dir;
    ASSERT_EQ(mkdir(dir.file("folder").c_str(), 0755), 0);
    // The file inside keeps the folder from being empty, so it can neither be replaced by a rename
    // nor quietly removed first.
    writeTextFile(dir.file("folder/inside"), "x");
    std::string error;
    EXPECT_FALSE(writeFileAtomically(dir.file("folder"), std::string("x"), &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(readFile(dir.file("folder/inside")), "x");
    // The parent folder is missing here and is not made on the way; the next path ends in a slash
    // and so names no file.
    EXPECT_FALSE(writeFileAtomically(dir.file("missing/list.qrj"), std::string("x"), &error));
    EXPECT_FALSE(writeFileAtomically(dir.path() + "/", std::string("x"), &error));
}

TEST(AtomicWrite, ReadOnlyFolderKeepsTheOldFile)
{
    if (geteuid() == 0) {
        GTEST_SKIP() << "folder permissions do not bind root";
    }
    TempDir dir;
    const std::string folder = dir.file("locked");
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    writeTextFile(folder + "/list.qrj", "old");
    // Without write permission on the folder no entry can be made or renamed in it, while list.qrj
    // itself stays writable. Overwriting it in place would work, and the test rules that out.
    ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
    std::string error;
    EXPECT_FALSE(writeFileAtomically(folder + "/list.qrj", std::string("new"), &error));
    // Put back before the checks, as the folder's content can't be deleted while it is locked.
    chmod(folder.c_str(), 0755);
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(readFile(folder + "/list.qrj"), "old");
}

namespace {

// Picks out names by their first eight characters, the length of ".quorin-", so other entries of a
// folder don't disturb the check. A shorter name compares unequal and is passed over.
std::vector<std::string> temporariesIn(const std::string& folder)
{
    std::vector<std::string> found;
    for (const std::string& name : folderEntries(folder)) {
        if (name.compare(0, 8, ".quorin-") == 0) {
            found.push_back(name);
        }
    }
    return found;
}

} // namespace

// A move onto another file system is a copy and a removal: whichever step
// fails, the original and whatever was at the target stay as they were, and
// no part of a file is left; one that succeeds leaves the original's content
// and times at the target and nothing at the source.
TEST(AtomicMove, AcrossFileSystemsAFailedStepLeavesTheOriginalAndTheTarget)
{
    struct Case
    {
        const char* label;
        // Where each is: on the small file system of the case, or beside the test.
        bool sourceOnSmall;
        // Whether a file is at the target beforehand; if so, a failed move has to leave its
        // content alone, and if not, the target has to stay absent.
        bool targetThere;
        bool overwrite;
        // Makes the step fail, given the small file system.
        std::function<void(const SmallInodeFileSystem&)> spoil;
        // The result expected of the move, which also decides how large the source is.
        bool moved;
    };
    const std::string original(64 * 1024, 'o');
    // Meant to exceed the small file system, where the 64 KiB of the original fit.
    const std::string large(12 * 1024 * 1024, 'l');
    const Case cases[] = {
        {"the original cannot be removed, a target replaced", true, true, true,
         [](const SmallInodeFileSystem& disk) { ASSERT_TRUE(disk.makeReadOnly()); }, false},
        {"the original cannot be removed, a new target", true, false, false,
         [](const SmallInodeFileSystem& disk) { ASSERT_TRUE(disk.makeReadOnly()); }, false},
        {"the target's file system is full, a target replaced", false, true, true, nullptr, false},
        {"the target's file system is full, a new target", false, false, false, nullptr, false},
        {"nothing fails", false, true, true, nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        SmallInodeFileSystem disk;
        // The skip leaves the whole test, not just this case, as every case needs the mount.
        if (!disk.isMounted()) {
            GTEST_SKIP() << disk.skipReason();
        }
        TempDir dir;
        // Source and target swap sides with the case but are never on the same file system, so a
        // plain rename can't do the move.
        const std::string source = c.sourceOnSmall ? disk.file("photo.jpg") : dir.file("photo.jpg");
        const std::string target = c.sourceOnSmall ? dir.file("moved.jpg") : disk.file("moved.jpg");
        // The large content is used where the target is on the small file system and the move is
        // to fail. "nothing fails" has its target there too, but takes the original size so that
        // it fits.
        const std::string content = c.sourceOnSmall || c.moved ? original : large;
        writeTextFile(source, content);
        const struct timespec times[2] = {{1714816800, 0}, {1714816800, 0}};
        // Set after the writing, which would itself change the modification time. A copy that
        // didn't carry the times over would show the present time at the target.
        ASSERT_EQ(utimensat(AT_FDCWD, source.c_str(), times, 0), 0);
        if (c.targetThere) {
            writeTextFile(target, "there before");
        }
        // Comes after both files are written, since a read-only file system would refuse them. The
        // cases of a full disk have no function here: the size alone makes them fail. An ASSERT
        // within the function leaves that function only, and the case goes on.
        if (c.spoil) {
            c.spoil(disk);
        }
        std::string error;
        EXPECT_EQ(moveFileAtomically(source, target, c.overwrite, &error), c.moved) << error;
        const std::string targetFolder = target.substr(0, target.rfind('/'));
        EXPECT_EQ(temporariesIn(targetFolder), std::vector<std::string>{});
        if (c.moved) {
            EXPECT_FALSE(pathExists(source));
            EXPECT_EQ(readFile(target), content);
            struct stat st;
            ASSERT_EQ(stat(target.c_str(), &st), 0);
            EXPECT_EQ(st.st_mtim.tv_sec, times[1].tv_sec);
            // The checks below are for failed moves, where the source has to be still there.
            continue;
        }
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(readFile(source), content);
        if (c.targetThere) {
            EXPECT_EQ(readFile(target), "there before");
        } else {
            EXPECT_FALSE(pathExists(target));
        }
    }
}
