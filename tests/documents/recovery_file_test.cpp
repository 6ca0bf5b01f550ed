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
    void SetUp() override { std::filesystem::remove_all(RecoveryFile::folderPath()); }

    std::vector<std::string> recoveryFiles() const
    {
        std::vector<std::string> names = folderEntries(RecoveryFile::folderPath());
        std::sort(names.begin(), names.end());
        return names;
    }

    static std::string nameOf(const std::string& path) { return path.substr(path.rfind('/') + 1); }

    // Fills the workspace with one image and counts the calls.
    std::function<void(WorkspaceDocument&)> counting(int& builds) const
    {
        return [&builds](WorkspaceDocument& document) {
            ++builds;
            document.path = "/photos/trip.qrs";
            document.images = {{"/photos/a.png", true}};
        };
    }
};

// The recovery path of window id in a child process.
std::string pathInAnotherProcess(int windowId)
{
    int fds[2];
    if (pipe(fds) != 0) {
        return std::string();
    }
    const pid_t child = fork();
    if (child == 0) {
        const std::string path = RecoveryFile(windowId).path();
        const ssize_t written = write(fds[1], path.data(), path.size());
        _exit(written == static_cast<ssize_t>(path.size()) ? 0 : 1);
    }
    close(fds[1]);
    std::string path;
    char buffer[256];
    ssize_t n;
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
    for (const RecoveryFile* file : {&first, &second}) {
        EXPECT_EQ(file->path().rfind(RecoveryFile::folderPath() + "/", 0), 0u) << file->path();
        EXPECT_EQ(file->path().substr(file->path().size() - 15), ".quorinrecovery") << file->path();
    }
    EXPECT_NE(first.path(), second.path());
    // Window ids repeat from run to run: the same id in another process names another file.
    const std::string other = pathInAnotherProcess(-301);
    ASSERT_FALSE(other.empty());
    EXPECT_NE(other, first.path());
    EXPECT_EQ(other.rfind(RecoveryFile::folderPath() + "/", 0), 0u) << other;
}

TEST_F(RecoveryFileTest, WritesOnlyAfterAChangeAndDeletesOnceNothingIsUnsaved)
{
    RecoveryFile file(-301);
    int builds = 0;
    const struct
    {
        const char* step;
        bool change;
        bool force;
        bool unsaved;
        int builds;
        bool exists;
    } steps[] = {
        {"no change yet", false, false, true, 0, false},
        {"a change with unsaved work", true, false, true, 1, true},
        {"no change since", false, false, true, 1, true},
        {"forced", false, true, true, 2, true},
        {"saved since", true, false, false, 2, false},
        {"nothing left to delete", true, false, false, 2, false},
        {"changed again", true, false, true, 3, true},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.step);
        if (s.change) {
            file.markChanged();
        }
        file.update(s.force, s.unsaved, counting(builds));
        EXPECT_EQ(builds, s.builds);
        EXPECT_EQ(fileExists(file.path()), s.exists);
    }

    // The file is the workspace, recording the workspace's own path; the
    // folder, made on the way, is the user's alone.
    WorkspaceDocument read;
    ASSERT_TRUE(read.load(file.path()));
    EXPECT_EQ(read.path, "/photos/trip.qrs");
    EXPECT_EQ(read.images, (std::vector<WorkspaceImage>{{"/photos/a.png", true}}));
    struct stat folder;
    ASSERT_EQ(stat(RecoveryFile::folderPath().c_str(), &folder), 0);
    EXPECT_EQ(folder.st_mode & 0777, 0700u);
}

TEST_F(RecoveryFileTest, AWindowDeletesOnlyItsOwnFile)
{
    ASSERT_TRUE(RecoveryFile::createFolder());
    RecoveryFile mine(-301);
    RecoveryFile neighbour(-302);
    int builds = 0;
    for (RecoveryFile* file : {&mine, &neighbour}) {
        file->markChanged();
        file->update(false, true, counting(builds));
    }
    // Left by earlier runs whose windows had the same id.
    const std::string folder = RecoveryFile::folderPath();
    writeTextFile(folder + "/-301.quorinrecovery", "from an older run");
    writeTextFile(folder + "/-301-1-1.quorinrecovery", "from another process");

    mine.markChanged();
    mine.update(false, false, counting(builds));
    mine.remove();
    EXPECT_EQ(recoveryFiles(),
              (std::vector<std::string>{"-301-1-1.quorinrecovery", "-301.quorinrecovery", nameOf(neighbour.path())}));
}
