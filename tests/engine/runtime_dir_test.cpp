// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cstdlib>

#include "main/platform.h"
#include "support/fixtures.h"

namespace {

// Sets or unsets a variable for the test's duration.
class ScopedEnvironment
{
public:
    ScopedEnvironment(const char* name, const char* value) : m_name(name)
    {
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
        if (m_had) {
            setenv(m_name, m_old.c_str(), 1);
        } else {
            unsetenv(m_name);
        }
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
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
    for (const char* runtime : {static_cast<const char*>(nullptr), "", "relative", "/no/such/folder"}) {
        ScopedEnvironment unset("XDG_RUNTIME_DIR", runtime);
        ScopedEnvironment cache("XDG_CACHE_HOME", dir.file("cache").c_str());
        EXPECT_EQ(runtimeDir(), dir.file("cache")) << (runtime != nullptr ? runtime : "unset");
        EXPECT_TRUE(isDirectory(dir.file("cache")));
    }
}
