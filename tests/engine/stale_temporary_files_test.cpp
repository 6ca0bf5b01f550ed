// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <wx/stream.h>

#include "main/path_claims.h"
#include "main/safe_file.h"
#include "support/fixtures.h"

namespace {

// Sets the entry's times an hour back, before the test program started.
void age(const std::string& path)
{
    timeval times[2];
    gettimeofday(&times[0], nullptr);
    times[0].tv_sec -= 3600;
    times[1] = times[0];
    ASSERT_EQ(lutimes(path.c_str(), times), 0) << path;
}

std::vector<std::string> sorted(std::vector<std::string> names)
{
    std::sort(names.begin(), names.end());
    return names;
}

// The entry of the folder that is not among the names before; empty if none.
std::string newEntry(const std::string& folder, const std::vector<std::string>& before)
{
    for (const std::string& name : folderEntries(folder)) {
        if (std::find(before.begin(), before.end(), name) == before.end()) {
            return name;
        }
    }
    return std::string();
}

// A write of another process into the folder, stopped in the middle of its
// content: killed there (what it leaves is a leftover), or held there until
// let go (its temporary file belongs to a write under way).
class WriteElsewhere
{
public:
    WriteElsewhere(const std::string& folder, const std::string& name, bool killed)
    {
        const std::vector<std::string> before = folderEntries(folder);
        if (pipe(m_ready) != 0 || pipe(m_go) != 0) {
            return;
        }
        m_child = fork();
        if (m_child == 0) {
            const bool written = writeFileAtomically(folder + "/" + name, [&](wxOutputStream& out) {
                out.Write("whole", 5);
                if (killed) {
                    _exit(0);
                }
                char c = 'r';
                if (write(m_ready[1], &c, 1) != 1 || read(m_go[0], &c, 1) != 1) {
                    _exit(2);
                }
                return true;
            });
            _exit(written ? 0 : 1);
        }
        char c = 0;
        if (killed) {
            finish();
        } else if (m_child > 0 && read(m_ready[0], &c, 1) != 1) {
            return;
        }
        m_temporary = newEntry(folder, before);
    }
    ~WriteElsewhere() { finish(); }

    // The name of its temporary file.
    const std::string& temporary() const { return m_temporary; }
    // Lets the write go on; its exit status (0: the file is in place).
    int finish()
    {
        if (m_child > 0) {
            const char c = 'g';
            if (write(m_go[1], &c, 1) != 1) {
                kill(m_child, SIGKILL);
            }
            waitpid(m_child, &m_status, 0);
            m_child = 0;
        }
        return WIFEXITED(m_status) ? WEXITSTATUS(m_status) : -1;
    }

private:
    int m_ready[2] = {-1, -1};
    int m_go[2] = {-1, -1};
    pid_t m_child = -1;
    int m_status = -1;
    std::string m_temporary;
};

} // namespace

// Only temporary files of ours that nothing uses go: what a killed write
// left, under a name that only our writes make, older than the program.
// Kept: a user's files that look like ours, a write under way in another
// program, whatever a run of this program has as an input or a result, and
// what is no regular file.
TEST(StaleTemporaryFiles, OnlyOurOwnLeftoversThatNothingUsesAreRemoved)
{
    TempDir dir;
    const std::string folder = dir.path();
    // Every entry is made first and aged last, so that the writes of the
    // others, which clean the folder as they begin, find nothing old.
    struct Entry
    {
        const char* label;
        std::string name;
        bool removed;
        bool old = true;
    };
    std::vector<Entry> entries;
    const auto leftover = [&] {
        WriteElsewhere killed(folder, "list.qrj", true);
        EXPECT_FALSE(killed.temporary().empty()) << "the killed write left nothing";
        return killed.temporary();
    };
    entries.push_back({"a killed write's leftover", leftover(), true});
    entries.push_back({"another killed write's leftover", leftover(), true});
    for (const char* name : {".quorin-summer.jpg", ".quorin-Ab12Cd", ".quorin-Ab12Cd.jpg", "quorin-Ab12Cd",
                             "photo.jpg"}) {
        writeTextFile(dir.file(name), "the user's");
        entries.push_back({"a user's file", name, false});
    }
    // A leftover's name with its check changed.
    const std::string made = leftover();
    std::string forged = made;
    forged.back() = forged.back() == '0' ? '1' : '0';
    ASSERT_EQ(rename(dir.file(made).c_str(), dir.file(forged).c_str()), 0);
    entries.push_back({"a name like ours with another check", forged, false});
    entries.push_back({"a leftover newer than the program", leftover(), false, false});
    const std::string link = leftover();
    ASSERT_EQ(unlink(dir.file(link).c_str()), 0);
    ASSERT_EQ(symlink("photo.jpg", dir.file(link).c_str()), 0);
    entries.push_back({"a link", link, false});
    const std::string sub = leftover();
    ASSERT_EQ(unlink(dir.file(sub).c_str()), 0);
    ASSERT_EQ(mkdir(dir.file(sub).c_str(), 0700), 0);
    entries.push_back({"a folder", sub, false});

    // A run that took a leftover for an input, and one that wrote onto one.
    RunNames run;
    const std::string input = leftover();
    run.addInput(dir.file(input));
    entries.push_back({"an input of a run", input, false});
    const std::string result = leftover();
    PathClaim claim = PathClaim::claimReplacing(dir.file(result), RunWriter{&run, dir.file(input), RunWrite::Image});
    ASSERT_TRUE(claim.isHeld());
    claim.keep();
    entries.push_back({"a result of a run", result, false});

    WriteElsewhere underWay(folder, "saved.qrj", false);
    ASSERT_FALSE(underWay.temporary().empty());
    // Aged as a copy that keeps the original's times makes it.
    entries.push_back({"a write under way", underWay.temporary(), false});

    std::vector<std::string> kept;
    for (const Entry& e : entries) {
        SCOPED_TRACE(e.label);
        if (e.old) {
            age(dir.file(e.name));
        }
        if (!e.removed) {
            kept.push_back(e.name);
        }
    }
    EXPECT_EQ(removeStaleTemporaryFiles(folder), 2);
    EXPECT_EQ(sorted(folderEntries(folder)), sorted(kept));
    EXPECT_EQ(underWay.finish(), 0) << "the write under way lost its temporary file";
    EXPECT_EQ(readFile(dir.file("saved.qrj")), "whole");
    EXPECT_EQ(removeStaleTemporaryFiles(dir.file("missing")), 0);
}

TEST(StaleTemporaryFiles, TheNextWriteInTheFolderRemovesThem)
{
    TempDir dir;
    for (const char* name : {"list.qrj", "photo.png"}) {
        WriteElsewhere killed(dir.path(), name, true);
        ASSERT_FALSE(killed.temporary().empty());
    }
    ASSERT_EQ(folderEntries(dir.path()).size(), 2u);
    for (const std::string& name : folderEntries(dir.path())) {
        age(dir.file(name));
    }
    ASSERT_TRUE(writeFileAtomically(dir.file("list.qrj"), std::string("saved")));
    EXPECT_EQ(folderEntries(dir.path()), std::vector<std::string>{"list.qrj"});
}
