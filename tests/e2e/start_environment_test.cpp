// SPDX-License-Identifier: GPL-3.0-or-later
// The program started as a desktop or a fresh account starts it: names
// outside ASCII on its command line under any locale, whether installed or
// not, and homes it cannot write to.
#include <string>

#include <gtest/gtest.h>

#include "e2e/program_run.h"
#include "main/platform.h"
#include "support/fixtures.h"
#include "support/small_inode_fs.h"

namespace {

// The locale variables of the start, each case with the others emptied (an
// empty variable counts as unset).
std::string localeEnvironment(const std::string& lang)
{
    return "LC_ALL='' LC_CTYPE='' LC_MESSAGES='' LANGUAGE='' LANG='" + lang + "'";
}

} // namespace

TEST(CommandLineNames, PhotosAndWorkspacesNamedInUtf8OpenUnderEveryLocale)
{
    const char* const locales[] = {"", "C", "POSIX", "xx_YY.UTF-8", "C.UTF-8"};
    TempDir dir;
    const std::string photo = writeInput(dir.file("café ünïcode.png"), 40, 30);
    const std::string queued = writeInput(dir.file("ünï.png"), 40, 30);
    const std::string workspace = dir.file("été.qrs");
    // The workspace is saved by the program itself, holding a photo.
    const ProgramRun saved = runProgram(dir, "save", "wait-window\nadd-images " + queued + "\nsave " + workspace +
                                                         "\nexit\n", "", localeEnvironment("C.UTF-8"));
    ASSERT_EQ(saved.status, 0) << saved.errors;
    ASSERT_TRUE(isRegularFile(workspace));
    const struct
    {
        std::string argument;
        std::string title;
        std::string image;
    } names[] = {{photo, untitled, photo}, {workspace, "Quorin - été.qrs\n", queued}};
    for (const char* locale : locales) {
        for (const auto& name : names) {
            const std::string what = "LANG='" + std::string(locale) + "' " + name.argument;
            const std::string dump = dir.file("dump.txt");
            std::remove(dump.c_str());
            const ProgramRun run = runProgram(dir, "open", "wait-window\ndump " + dump + "\nanswer no\nexit\n",
                                              "'" + name.argument + "'", localeEnvironment(locale));
            EXPECT_EQ(run.status, 0) << what << ": " << run.errors;
            EXPECT_EQ(run.errors.find("not found"), std::string::npos) << what << ": " << run.errors;
            const std::string text = readFile(dump);
            EXPECT_NE(text.find("title: " + name.title), std::string::npos) << what << ":\n" << text;
            const size_t row = text.find("image: " + name.image);
            const size_t after = row == std::string::npos ? row : row + 7 + name.image.size();
            EXPECT_TRUE(after < text.size() && (text[after] == '\n' || text[after] == ' ')) << what << ":\n" << text;
        }
    }
}

namespace {

// The lines of the run's messages that hold the text.
size_t linesHolding(const std::string& errors, const std::string& text)
{
    size_t count = 0;
    for (size_t at = errors.find(text); at != std::string::npos; at = errors.find(text, at + 1)) {
        ++count;
    }
    return count;
}

} // namespace

TEST(HostileHomes, AHomeThatTakesNoFileReachesTheWindowWithOneMessageAndKeepsTheOldSettings)
{
    const std::string settings = "[Web]\nBaseUrl=http://127.0.0.1:9/\n[Welcome]\nShown=1\n# the user's own note\n";
    const struct
    {
        const char* what;
        // Makes the home unwritable, its files in place.
        bool (*spoil)(const SmallInodeFileSystem& fs);
        const char* says;
    } cases[] = {
        {"read-only", [](const SmallInodeFileSystem& fs) { return fs.makeReadOnly(); }, "Read-only file system"},
        {"full",
         [](const SmallInodeFileSystem& fs) {
             runCommand("dd if=/dev/zero of='" + fs.folder() + "/filler' bs=64k > /dev/null 2>&1");
             // The last blocks too, which a large block's write leaves.
             runCommand("dd if=/dev/zero of='" + fs.folder() + "/filler-end' bs=1k > /dev/null 2>&1");
             return true;
         },
         "No space left on device"},
    };
    for (const auto& c : cases) {
        SmallInodeFileSystem fs;
        if (!fs.isMounted()) {
            GTEST_SKIP() << fs.skipReason();
        }
        TempDir dir;
        const std::string home = fs.folder() + "/home";
        const std::string config = home + "/.config";
        makeDirs(config, 0700);
        makeDirs(home + "/.local/share/Quorin", 0700);
        writeTextFile(config + "/Quorin.conf", settings);
        ASSERT_TRUE(c.spoil(fs)) << c.what;
        const ProgramRun run = runProgram(dir, "home", "wait-window\nexit\n", "",
                                          "HOME='" + home + "' XDG_CONFIG_HOME='" + config + "' XDG_DATA_HOME='" +
                                              home + "/.local/share'");
        EXPECT_EQ(run.status, 0) << c.what << ": " << run.errors;
        EXPECT_EQ(linesHolding(run.errors, "cannot be written to"), 1u) << c.what << ": " << run.errors;
        EXPECT_EQ(linesHolding(run.errors, "The folders " + config + " and " + home + "/.local/share/Quorin"), 1u)
            << c.what << ": " << run.errors;
        EXPECT_EQ(linesHolding(run.errors, c.says), 1u) << c.what << ": " << run.errors;
        EXPECT_EQ(linesHolding(run.errors, "settings and recovery files will not be kept"), 1u) << c.what;
        // Nothing of the toolkit's own: it names no folder.
        EXPECT_EQ(linesHolding(run.errors, "(error "), 0u) << c.what << ": " << run.errors;
        EXPECT_EQ(linesHolding(run.errors, "configuration file"), 0u) << c.what << ": " << run.errors;
        EXPECT_EQ(readFile(config + "/Quorin.conf"), settings) << c.what;
    }
}

TEST(HostileHomes, ARelativeConfigurationVariableIsIgnoredAndTheSettingsAreSavedUnderHome)
{
    TempDir dir;
    const std::string config = programConfigPath(dir);
    writeTextFile(config, "[Web]\nBaseUrl=http://127.0.0.1:9/\n[Welcome]\nShown=1\n");
    const ProgramRun run = runProgram(dir, "relative", "wait-window\nexit\n", "",
                                      "XDG_CONFIG_HOME='relative-config'");
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(linesHolding(run.errors, "cannot be written to"), 0u) << run.errors;
    EXPECT_EQ(linesHolding(run.errors, "configuration file"), 0u) << run.errors;
    // The start saved the installation id where the program reads it back.
    EXPECT_NE(readFile(config).find("UUID="), std::string::npos) << readFile(config);
    EXPECT_FALSE(pathExists("relative-config"));
}
