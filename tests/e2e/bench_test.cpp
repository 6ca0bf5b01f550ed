// SPDX-License-Identifier: GPL-3.0-or-later
// The benchmark as a developer runs it: over a folder of images, its results
// written to a working folder of its own that it removes at the end.
#include <dirent.h>

#include <cstdlib>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "main/platform.h"
#include "support/fixtures.h"

namespace {

// The benchmark's working folders (it makes them in /tmp whatever TMPDIR says).
std::set<std::string> benchFolders()
{
    std::set<std::string> found;
    DIR* dir = opendir("/tmp");
    if (dir == nullptr) {
        return found;
    }
    while (dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.rfind("quorin-bench.", 0) == 0) {
            found.insert(name);
        }
    }
    closedir(dir);
    return found;
}

// Two small photos for a benchmark to run over, and a folder for its log.
class Benchmark : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gradientImage(64, 48).write(inputs.file("a.jpg"));
        gradientImage(48, 64).write(inputs.file("b.png"));
    }
    TempDir inputs;
    TempDir scratch;
};

} // namespace

// Without a command search path no shell command can run: the clean-up
// must not depend on one. The folder is named as the README shows it,
// relative to where the benchmark runs.
TEST_F(Benchmark, ReadsAFolderNamedRelativelyAndRemovesItsWorkingFolderEvenWithoutACommandSearchPath)
{
    const std::string log = scratch.file("bench.log");
    const std::set<std::string> before = benchFolders();

    const std::string& folder = inputs.path();
    const size_t slash = folder.rfind('/');
    ASSERT_NE(slash, std::string::npos) << folder;
    ASSERT_EQ(runCommand("cd '" + folder.substr(0, slash) + "' && PATH=/nonexistent '" + executableDir() +
                         "/quorin-bench' '" + folder.substr(slash + 1) + "/' > '" + log + "' 2>&1"),
              0)
        << readFile(log);

    // The program's own batch needs no command; the tools it is compared
    // with are not found, which the benchmark reports for their rows.
    const std::string text = readFile(log);
    EXPECT_NE(text.find("2 images (2 readable)"), std::string::npos) << text;
    const size_t programRow = text.find("\nprogram ");
    ASSERT_NE(programRow, std::string::npos) << text;
    const std::string row = text.substr(programRow + 1, text.find('\n', programRow + 1) - programRow - 1);
    EXPECT_EQ(row.find("(failures)"), std::string::npos) << text;
    std::set<std::string> left = benchFolders();
    for (const std::string& name : before) {
        left.erase(name);
    }
    EXPECT_TRUE(left.empty()) << readFile(log);
}

// The program's own benchmark drives the program through a script and takes
// its time from the script's marks: one round over two photos ends with a
// time for each row and every photo written.
TEST_F(Benchmark, TheProgramsRunIsTimedFromTheClickToItsEnd)
{
    const std::string log = scratch.file("program-batch.log");
    ASSERT_EQ(runCommand("env QUORIN_PROGRAM='" + executableDir() + "/quorin' TMPDIR='" + scratch.path() + "' '" +
                         QUORIN_PROGRAM_BENCH + "' --rounds 1 '" + inputs.path() + "' > '" + log + "' 2>&1"),
              0)
        << readFile(log);
    const std::string text = readFile(log);
    const size_t row = text.find("program, Process images (cold):  min ");
    ASSERT_NE(row, std::string::npos) << text;
    const double seconds = std::atof(text.c_str() + row + std::string("program, Process images (cold):  min ").size());
    EXPECT_GT(seconds, 0.0) << text;
    EXPECT_NE(text.find("program speed (min): "), std::string::npos) << text;
}
