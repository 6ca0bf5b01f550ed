// SPDX-License-Identifier: GPL-3.0-or-later
#include <memory>

#include <gtest/gtest.h>
#include <wx/fileconf.h>

#include "gui/documents/RecentFiles.h"
#include "main/platform.h"
#include "support/fixtures.h"

namespace {

// Runs RecentFiles against a real wxFileConfig kept in a temporary directory. Tests plant a raw
// string under a list's key with store(), act through RecentFiles, then check either the raw
// string with stored() or the parsed paths from read(). Going through both sides pins the stored
// format as well as the behaviour: newest path first, parts split at ";", and a backslash before a
// ";" that belongs to a name. The fixture's config object is shared by the RecentFiles objects of
// a test, so a change made through one is seen by the next.
class RecentFilesTest : public testing::Test
{
protected:
    std::string stored(RecentList list) const
    {
        // The default "absent" tells a key that was never written from one that holds an empty
        // list.
        return toUtf8(m_config->Read(fromUtf8(RecentFiles::configKey(list)), "absent"));
    }
    void store(RecentList list, const std::string& value)
    {
        // Writes past RecentFiles, so a test can plant lists that add() would not leave behind,
        // such as ones with empty parts or too many paths.
        m_config->Write(fromUtf8(RecentFiles::configKey(list)), fromUtf8(value));
    }

    // Must stay declared before m_config, whose initializer asks it for the file name. Destruction
    // runs in reverse, so the config is gone before its directory.
    TempDir m_dir;
    std::unique_ptr<wxFileConfig> m_config{new wxFileConfig(wxString(), wxString(), fromUtf8(m_dir.file("test.conf")),
                                                            wxString(), wxCONFIG_USE_LOCAL_FILE)};
};

// "/p0;/p1;...": count paths from first on.
std::string numbered(int first, int count)
{
    std::string joined;
    for (int i = first; i < first + count; ++i) {
        // The separator goes before each path but the first: numbered(4, 2) gives "/p4;/p5".
        joined += (joined.empty() ? "/p" : ";/p") + std::to_string(i);
    }
    return joined;
}

} // namespace

TEST_F(RecentFilesTest, AnAddedPathGoesFirstOnceAndTheListKeepsTwenty)
{
    const struct
    {
        const char* name;
        std::string before;
        std::string path;
        std::string after;
    } cases[] = {
        {"first entry", "", "/a.qrs", "/a.qrs"},
        {"newest first", "/b;/c", "/a", "/a;/b;/c"},
        {"a listed path moves to the top", "/a;/b;/c", "/c", "/c;/a;/b"},
        {"the top path stays alone", "/a;/b", "/a", "/a;/b"},
        {"letter case counts", "/a", "/A", "/A;/a"},
        {"empty parts go", ";/a;;/b;", "/c", "/c;/a;/b"},
        {"the oldest falls off the twentieth place", numbered(1, 20), "/p0", numbered(0, 20)},
        {"a longer stored list is cut", numbered(1, 25), "/p3", "/p3;" + numbered(1, 2) + ";" + numbered(4, 17)},
        {"a path with spaces and accents", "/a", "/my photos/\xc3\xa9t\xc3\xa9.qrs", "/my photos/\xc3\xa9t\xc3\xa9.qrs;/a"},
    };
    // Each case overwrites the key first, so no case depends on the one before. In the cut list,
    // "/p3" moves to the front, followed by 2 paths (/p1, /p2) and 17 (/p4 to /p20), which makes
    // twenty; /p21 to /p25 drop off.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        store(RecentList::Workspaces, c.before);
        RecentFiles(*m_config, RecentList::Workspaces).add(c.path);
        EXPECT_EQ(stored(RecentList::Workspaces), c.after);
    }
}

TEST_F(RecentFilesTest, TheTwoListsAreKeptApartAndClearedApart)
{
    EXPECT_EQ(RecentFiles::configKey(RecentList::Workspaces), "/RecentWorkspaces");
    EXPECT_EQ(RecentFiles::configKey(RecentList::JobLists), "/RecentJobLists");
    RecentFiles workspaces(*m_config, RecentList::Workspaces);
    RecentFiles jobLists(*m_config, RecentList::JobLists);
    EXPECT_TRUE(workspaces.read().empty());

    workspaces.add("/w.qrs");
    jobLists.add("/j1.qrj");
    jobLists.add("/j2.qrj");
    EXPECT_EQ(workspaces.read(), (std::vector<std::string>{"/w.qrs"}));
    EXPECT_EQ(jobLists.read(), (std::vector<std::string>{"/j2.qrj", "/j1.qrj"}));

    jobLists.clear();
    EXPECT_TRUE(jobLists.read().empty());
    // Clearing leaves the key in place without paths; a deleted key would read as "absent".
    EXPECT_EQ(stored(RecentList::JobLists), "");
    EXPECT_EQ(workspaces.read(), (std::vector<std::string>{"/w.qrs"}));

    store(RecentList::Workspaces, ";;/a;;/b;");
    EXPECT_EQ(workspaces.read(), (std::vector<std::string>{"/a", "/b"}));
}

// A ";" or a backslash in a name is kept whole, also through the file; a
// list stored before, where neither was escaped, reads as it always did.
TEST_F(RecentFilesTest, AnyNameComesBackWholeAndAListStoredBeforeStillReads)
{
    const std::vector<std::string> paths = {
        "/trips/trip;day1.qrs", "/a\\b.qrs", "/odd\\;name.qrs", "/ends\\", "/x;;y.qrs", ";lead.qrs", "/plain.qrs",
    };
    RecentFiles jobLists(*m_config, RecentList::JobLists);
    for (const std::string& path : paths) {
        jobLists.add(path);
    }
    // The 28 characters cover the three paths added last: 11 for "/plain.qrs;", 11 for the escaped
    // ";lead.qrs" with its separator, and 6 for the start of "/x;;y.qrs".
    EXPECT_EQ(stored(RecentList::JobLists).substr(0, 28), "/plain.qrs;\\;lead.qrs;/x\\;\\;");
    m_config->Flush();
    // A second config object parses the flushed file, so the backslashes must also survive
    // wxFileConfig's own escaping.
    wxFileConfig reread(wxString(), wxString(), fromUtf8(m_dir.file("test.conf")), wxString(), wxCONFIG_USE_LOCAL_FILE);
    const std::vector<std::string> newestFirst(paths.rbegin(), paths.rend());
    EXPECT_EQ(RecentFiles(reread, RecentList::JobLists).read(), newestFirst);

    // A backslash before an ordinary character, or at the very end, stands for itself.
    store(RecentList::Workspaces, "/a.qrs;/b c.qrs;/d\\e.qrs;/f\\");
    EXPECT_EQ(RecentFiles(*m_config, RecentList::Workspaces).read(),
              (std::vector<std::string>{"/a.qrs", "/b c.qrs", "/d\\e.qrs", "/f\\"}));
}
