// SPDX-License-Identifier: GPL-3.0-or-later
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include <gtest/gtest.h>

#include "gui/documents/RecoveryFile.h"
#include "gui/documents/WorkspaceDocument.h"
#include "support/fixtures.h"

namespace {

// Starts each test with no recovery folder.
class RecoveryFileTest : public testing::Test
{
protected:
    // The folder's path does not change from test to test, so files left by one would show up in
    // the listings of the next. A missing folder is no error for remove_all.
    void SetUp() override { std::filesystem::remove_all(RecoveryFile::folderPath()); }

    std::vector<std::string> recoveryFiles() const
    {
        // Directory order is unspecified; sorting lets tests compare against a fixed list.
        std::vector<std::string> names = folderEntries(RecoveryFile::folderPath());
        std::sort(names.begin(), names.end());
        return names;
    }

    // Without a slash, npos + 1 wraps to 0 and the whole string comes back.
    static std::string nameOf(const std::string& path) { return path.substr(path.rfind('/') + 1); }

    static WorkspaceDocument trip()
    {
        WorkspaceDocument document;
        document.path = "/photos/trip.qrs";
        document.images = {{"/photos/a.png", true}};
        return document;
    }
};

// The recovery path of window id in a child process.
std::string pathInAnotherProcess(int windowId)
{
    int fds[2];
    if (pipe(fds) != 0) {
        return std::string();
    }
    // The child starts as a copy of this process, its counters included, so a name made from the
    // window id and such a counter alone could come out the same in both.
    const pid_t child = fork();
    if (child == 0) {
        const std::string path = RecoveryFile(windowId).path();
        const ssize_t written = write(fds[1], path.data(), path.size());
        // _exit skips the exit handlers and buffered output the child inherited from the test run.
        // The exit code says whether the whole path went into the pipe.
        _exit(written == static_cast<ssize_t>(path.size()) ? 0 : 1);
    }
    // The parent has to drop its own write end, or read() below would never see the end of the
    // data and the loop would hang.
    close(fds[1]);
    std::string path;
    char buffer[256];
    ssize_t n;
    // A pipe may hand over the path in pieces; 0 means the child has closed its end.
    while ((n = read(fds[0], buffer, sizeof buffer)) > 0) {
        path.append(buffer, static_cast<size_t>(n));
    }
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? path : std::string();
}

} // namespace

TEST_F(RecoveryFileTest, NamesAreUniquePerWindowAndPerProcess)
{
    const RecoveryFile first(-301);
    const RecoveryFile second(-302);
    // A later window of the process may get the id of one that has gone.
    const RecoveryFile again(-301);
    for (const RecoveryFile* file : {&first, &second, &again}) {
        // rfind with position 0 can match only at the start, which makes this a "begins with"
        // check.
        EXPECT_EQ(file->path().rfind(RecoveryFile::folderPath() + "/", 0), 0u) << file->path();
        // 15 is the length of ".quorinrecovery", dot included.
        EXPECT_EQ(file->path().substr(file->path().size() - 15), ".quorinrecovery") << file->path();
    }
    EXPECT_NE(first.path(), second.path());
    EXPECT_NE(first.path(), again.path());
    // Window ids repeat from run to run: the same id in another process names another file.
    const std::string other = pathInAnotherProcess(-301);
    // An empty result means the child failed. It would also differ from first.path(), so the next
    // check alone would pass for the wrong reason.
    ASSERT_FALSE(other.empty());
    EXPECT_NE(other, first.path());
    EXPECT_EQ(other.rfind(RecoveryFile::folderPath() + "/", 0), 0u) << other;
}

TEST_F(RecoveryFileTest, AWrittenFileIsTheWorkspaceInAFolderOfTheUsersAlone)
{
    const RecoveryFile file(-301);
    // SetUp removed the folder and nothing here calls createFolder(), so write() has to make it.
    ASSERT_TRUE(RecoveryFile::write(trip(), file.path()));
    WorkspaceDocument read;
    ASSERT_TRUE(read.load(file.path()));
    EXPECT_EQ(read.path, "/photos/trip.qrs");
    EXPECT_EQ(read.images, trip().images);
    struct stat folder;
    ASSERT_EQ(stat(RecoveryFile::folderPath().c_str(), &folder), 0);
    // The mask strips the file type bits and leaves the permissions, which must give the owner
    // everything and others nothing.
    EXPECT_EQ(folder.st_mode & 0777, 0700u);
    EXPECT_EQ(recoveryFiles(), std::vector<std::string>{nameOf(file.path())}) << "no temporary file stays";

    EXPECT_TRUE(RecoveryFile::remove(file.path()));
    EXPECT_TRUE(RecoveryFile::remove(file.path())) << "nothing left to delete is no failure";
    EXPECT_TRUE(recoveryFiles().empty());
}

TEST_F(RecoveryFileTest, AStartOffersOnlyTheRecoveryFilesLyingInTheFolder)
{
    // The files below are planted without RecoveryFile::write(), so the folder must exist first.
    ASSERT_TRUE(RecoveryFile::createFolder());
    const std::string folder = RecoveryFile::folderPath();
    const std::string outside = folder + "/../elsewhere.qrs";
    writeTextFile(outside, "a workspace elsewhere");
    writeTextFile(folder + "/-301-1-1-1.quorinrecovery", "left by a run");
    writeTextFile(folder + "/-5.quorinrecovery", "left by an older version");
    // Has the right ending, yet must not be listed: the ending alone does not make a file a
    // finished recovery file.
    writeTextFile(folder + "/.quorin-a1b2c3.quorinrecovery", "a write that was killed");
    writeTextFile(folder + "/trip.qrs", "a workspace");
    writeTextFile(folder + "/-7.quorinrecovery.bak", "a copy");
    ASSERT_EQ(mkdir((folder + "/old.quorinrecovery").c_str(), 0700), 0);
    // The directory above and this link both end in ".quorinrecovery"; they are left out because
    // they are not regular files. A check that followed the link would find a regular file and
    // list it.
    ASSERT_EQ(symlink(outside.c_str(), (folder + "/planted.quorinrecovery").c_str()), 0);

    std::vector<std::string> listed = RecoveryFile::listFiles();
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, (std::vector<std::string>{folder + "/-301-1-1-1.quorinrecovery", folder + "/-5.quorinrecovery"}));

    std::filesystem::remove_all(folder);
    EXPECT_TRUE(RecoveryFile::listFiles().empty());
}

TEST_F(RecoveryFileTest, AWindowDeletesOnlyItsOwnFileAndTakesOverTheOneItRestores)
{
    RecoveryFile mine(-301);
    RecoveryFile neighbour(-302);
    for (RecoveryFile* file : {&mine, &neighbour}) {
        ASSERT_TRUE(RecoveryFile::write(trip(), file->path()));
    }
    // Left by earlier runs whose windows had the same id.
    const std::string folder = RecoveryFile::folderPath();
    writeTextFile(folder + "/-301.quorinrecovery", "from an older run");
    writeTextFile(folder + "/-301-1-1-1.quorinrecovery", "from another process");

    RecoveryFile::remove(mine.path());
    // The order follows the sort: "-301-" comes before "-301." because "-" is the lower character,
    // and the neighbour's name comes last.
    EXPECT_EQ(recoveryFiles(), (std::vector<std::string>{"-301-1-1-1.quorinrecovery", "-301.quorinrecovery",
                                                         nameOf(neighbour.path())}));

    // Restored, the left-over file becomes the window's own in one step.
    ASSERT_TRUE(mine.takeOver(folder + "/-301-1-1-1.quorinrecovery"));
    EXPECT_EQ(readFile(mine.path()), "from another process");
    // Still three: the left-over file moved to this window's name instead of being copied, beside
    // the older one and the neighbour's.
    EXPECT_EQ(recoveryFiles().size(), 3u);
    EXPECT_FALSE(fileExists(folder + "/-301-1-1-1.quorinrecovery"));
    // Taking over its own file succeeds and must not delete it; the failed attempt after it must
    // leave the contents alone too, as the last check shows.
    EXPECT_TRUE(mine.takeOver(mine.path()));
    EXPECT_FALSE(mine.takeOver(folder + "/gone.quorinrecovery"));
    EXPECT_EQ(readFile(mine.path()), "from another process");
}
