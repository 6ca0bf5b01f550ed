#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <vector>

#include "main/image.h"
#include "main/platform.h"
#include "support/fixtures.h"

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
