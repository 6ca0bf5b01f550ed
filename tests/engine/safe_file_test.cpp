#include <csignal>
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

namespace {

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
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);

    std::string error;
    ASSERT_TRUE(writeFileAtomically(path, std::string("new content"), &error)) << error;
    EXPECT_EQ(readFile(path), "new content");
    EXPECT_EQ(fileMode(path), 0640u);
    EXPECT_EQ(folderEntries(dir.path()), std::vector<std::string>{"list.qrj"});
}

TEST(AtomicWrite, NewFileGetsTheUsualModeOfTheUmask)
{
    TempDir dir;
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
    const std::string big(100000, 'x');
    const Case cases[] = {
        {"producer reports failure",
         [](const std::string& path, std::string& error) {
             return writeFileAtomically(
                 path, [](wxOutputStream& out) { out.Write("partial", 7); return false; }, &error);
         }},
        {"producer throws",
         [](const std::string& path, std::string& error) {
             return writeFileAtomically(
                 path, [](wxOutputStream&) -> bool { throw std::runtime_error("boom"); }, &error);
         }},
        {"disk refuses the bytes",
         [&big](const std::string& path, std::string& error) {
             FileSizeLimit limit(1000);
             return writeFileAtomically(path, big, &error);
         }},
        {"stream ignored a write error",
         [&big](const std::string& path, std::string& error) {
             FileSizeLimit limit(1000);
             return writeFileAtomically(
                 path, [&big](wxOutputStream& out) { out.Write(big.data(), big.size()); return true; }, &error);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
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
    writeTextFile(dir.file("folder/inside"), "x");
    std::string error;
    EXPECT_FALSE(writeFileAtomically(dir.file("folder"), std::string("x"), &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(readFile(dir.file("folder/inside")), "x");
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
    ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
    std::string error;
    EXPECT_FALSE(writeFileAtomically(folder + "/list.qrj", std::string("new"), &error));
    chmod(folder.c_str(), 0755);
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(readFile(folder + "/list.qrj"), "old");
}
