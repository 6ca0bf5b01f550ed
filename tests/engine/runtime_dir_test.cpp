// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

#include "main/platform.h"
#include "support/fixtures.h"

namespace {

// Sets or unsets a variable for the test's duration.
class ScopedEnvironment
{
public:
    ScopedEnvironment(const char* name, const char* value) : m_name(name)
    {
        // getenv returns a pointer into the environment, which a later setenv or unsetenv may
        // invalidate, so the old value is copied into m_old before anything changes. m_had keeps
        // "unset" apart from "set to nothing", as both leave m_old empty.
        const char* old = std::getenv(name);
        m_had = old != nullptr;
        m_old = m_had ? old : "";
        if (value != nullptr) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    ~ScopedEnvironment()
    {
        // Nested guards unwind in reverse order, so two guards on the same variable would still
        // end at the first value.
        if (m_had) {
            setenv(m_name, m_old.c_str(), 1);
        } else {
            unsetenv(m_name);
        }
    }
    // A copy would restore the variable a second time, possibly after another guard had set it.
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    // The pointer is kept, not the text: the name has to outlive the guard, as the literals passed
    // here do.
    const char* m_name;
    bool m_had;
    std::string m_old;
};

} // namespace

TEST(RuntimeDir, IsTheSessionsRuntimeFolderElseTheCacheFolder)
{
    TempDir dir;
    {
        ScopedEnvironment runtime("XDG_RUNTIME_DIR", dir.path().c_str());
        EXPECT_EQ(runtimeDir(), dir.path());
    }
    // Unset, empty, relative and absolute but missing values are all refused alike. Since
    // dir.file("cache") is new, the first round also shows that the call makes the folder; later
    // rounds find it there.
    for (const char* runtime : {static_cast<const char*>(nullptr), "", "relative", "/no/such/folder"}) {
        ScopedEnvironment unset("XDG_RUNTIME_DIR", runtime);
        ScopedEnvironment cache("XDG_CACHE_HOME", dir.file("cache").c_str());
        // Streaming a null char pointer is not allowed, hence the word "unset" in its place.
        EXPECT_EQ(runtimeDir(), dir.file("cache")) << (runtime != nullptr ? runtime : "unset");
        EXPECT_TRUE(isDirectory(dir.file("cache")));
    }
}

TEST(UserFolders, FollowTheBaseDirectoryRulesWhateverHomeAndTheVariablesSay)
{
    TempDir dir;
    // getpwuid returns static storage that a later call may overwrite, so the home folder is
    // copied before the functions under test run.
    const struct passwd* account = getpwuid(getuid());
    ASSERT_NE(account, nullptr);
    const std::string accountHome = account->pw_dir;
    const std::string home = dir.file("home");
    const std::string absolute = dir.file("config");
    const struct
    {
        const char* what;
        const char* home;
        const char* config;
        std::string expectedConfig;
    } cases[] = {
        {"defaults under HOME", home.c_str(), nullptr, home + "/.config"},
        {"XDG_CONFIG_HOME absolute", home.c_str(), absolute.c_str(), absolute},
        // A relative value is to be ignored; taken, it would be a folder
        // below wherever the program was started.
        {"XDG_CONFIG_HOME relative", home.c_str(), "relative/config", home + "/.config"},
        {"HOME unset", nullptr, nullptr, accountHome + "/.config"},
        {"HOME relative", "relative", nullptr, accountHome + "/.config"},
    };
    for (const auto& c : cases) {
        ScopedEnvironment homeVariable("HOME", c.home);
        ScopedEnvironment config("XDG_CONFIG_HOME", c.config);
        // Cleared in each case, so that userDataDir has to derive its folder from the home folder.
        ScopedEnvironment data("XDG_DATA_HOME", nullptr);
        EXPECT_EQ(configDir(), c.expectedConfig) << c.what;
        EXPECT_EQ(configFilePath(), c.expectedConfig + "/Quorin.conf") << c.what;
        const std::string expectedHome = c.home != nullptr && c.home[0] == '/' ? c.home : accountHome;
        EXPECT_EQ(homeDir(), expectedHome) << c.what;
        // Left out where HOME is unusable, since the path would then lie below the account's real
        // home.
        if (c.home != nullptr && c.home[0] == '/') {
            EXPECT_EQ(userDataDir(), expectedHome + "/.local/share/Quorin") << c.what;
        }
    }
    // Two cases pass a path starting with "relative"; taken as it stands, either could have left
    // this folder in the working directory.
    EXPECT_FALSE(isDirectory("relative"));
}

TEST(UserFolders, AFolderThatTakesNoFileSaysWhy)
{
    TempDir dir;
    writeTextFile(dir.file("file"), "x");
    // Asking also makes the folder, parents included, and the last check shows that no trial file
    // stays behind in it.
    EXPECT_EQ(folderWriteProblem(dir.file("new/folder")), "");
    EXPECT_TRUE(isDirectory(dir.file("new/folder")));
    EXPECT_EQ(folderWriteProblem(dir.file("file")), "it is not a folder");
    EXPECT_EQ(folderWriteProblem(dir.file("file/below")), "it cannot be made");
    EXPECT_EQ(folderEntries(dir.file("new/folder")).size(), 0u);
}
