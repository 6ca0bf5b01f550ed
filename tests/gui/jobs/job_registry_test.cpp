// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <set>
#include <typeinfo>

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/log.h>

#include "gui/documents/JobTypeTable.h"
#include "gui/jobs/JobPanel.h"
#include "gui/jobs/JobRegistry.h"
#include "main/platform.h"
#include "main/processor.h"
#include "support/fixtures.h"

namespace {

// Counts the error messages logged while it lives.
class ErrorCounter : public wxLog
{
public:
    // SetActiveTarget hands back the target it replaces without deleting it, and the destructor
    // puts that one back. Counters must therefore end in the reverse order of their making, as
    // local variables do.
    ErrorCounter() : m_previous(wxLog::SetActiveTarget(this)) {}
    ~ErrorCounter() override { wxLog::SetActiveTarget(m_previous); }

    // Counts whole messages equal to the text, not messages that contain it.
    int count(const wxString& text) const { return static_cast<int>(std::count(m_errors.begin(), m_errors.end(), text)); }

protected:
    // Messages of other levels are dropped, and nothing is passed on to the previous target.
    void DoLogRecord(wxLogLevel level, const wxString& msg, const wxLogRecordInfo&) override
    {
        if (level == wxLOG_Error) {
            m_errors.push_back(msg);
        }
    }

private:
    wxLog* m_previous;
    std::vector<wxString> m_errors;
};

// Points QUORIN_RESOURCES to another folder while it lives and then restores the variable. The old
// value is copied before setenv, which may make the pointer from getenv invalid, and m_had tells a
// variable that was unset from one that was empty.
class ResourcesOverride
{
public:
    explicit ResourcesOverride(const std::string& folder)
    {
        const char* old = std::getenv("QUORIN_RESOURCES");
        m_had = old != nullptr;
        m_old = m_had ? old : "";
        setenv("QUORIN_RESOURCES", folder.c_str(), 1);
    }
    ~ResourcesOverride()
    {
        if (m_had) {
            setenv("QUORIN_RESOURCES", m_old.c_str(), 1);
        } else {
            unsetenv("QUORIN_RESOURCES");
        }
    }

private:
    bool m_had;
    std::string m_old;
};

} // namespace

TEST(JobRegistry, HoldsFiftyThreeUniqueExactIds)
{
    const std::vector<std::string> ids = jobTypeIds();
    const std::vector<wxString> names = jobTypeNames();
    ASSERT_EQ(ids.size(), 53u);
    EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), 53u);
    ASSERT_EQ(names.size(), 53u);
    // Ties the lookups together: id to index, index to id and index to name must agree with the
    // two lists at the same position.
    for (JobTypeIndex i = 0; i < jobTypeCount; ++i) {
        EXPECT_EQ(findJobType(ids[i]), i) << ids[i];
        EXPECT_EQ(jobTypeId(i), ids[i]);
        EXPECT_EQ(jobTypeName(i), names[i]) << ids[i];
    }
    // The nearest indexes outside the range, one on either side; they give empty texts instead of
    // reading past the table.
    for (JobTypeIndex outside : {-1, jobTypeCount}) {
        EXPECT_EQ(jobTypeId(outside), "") << outside;
        EXPECT_EQ(jobTypeName(outside), "") << outside;
    }
    EXPECT_EQ(findJobType("output"), 41);
    EXPECT_EQ(findJobType("brightnessContrast"), 23);
    // Only an exact id counts: another case, a trailing blank, an empty text and a longer word
    // with a known id in front all give -1.
    for (const char* other : {"Flip", "flip ", "", "outputs"}) {
        EXPECT_EQ(findJobType(other), -1) << other;
    }
}

TEST(JobRegistry, NamesWithoutCatalogueAreTheEnglishOnes)
{
    const std::vector<wxString> names = jobTypeNames();
    EXPECT_EQ(names[0], "Flip");
    // wxWidgets takes a single ampersand in a label as the mark of a shortcut key, so the doubled
    // one is what shows as "&".
    EXPECT_EQ(names[19], "Black && White");
    EXPECT_EQ(names[37], "Add Image/Watermark");
    EXPECT_EQ(names[52], "Move/Copy");
    EXPECT_EQ(jobCategoryNames(), (std::vector<wxString>{"Sizing", "Rotation", "Graphics and Effects",
                                                          "Restoration", "Enhancement", "File Handling"}));
}

TEST(JobRegistry, EveryTypeIsInExactlyOneCategoryOfItsOwn)
{
    // Expands the type table once more, keeping just the category of each row, so the index in
    // this vector is the type index.
    const std::vector<int> tableCategories = {
#define CATEGORY_OF(id, name, icon, category, panel) category,
        QUORIN_JOB_TYPES(CATEGORY_OF)
#undef CATEGORY_OF
    };
    const std::vector<std::vector<JobTypeIndex>> categories = jobCategoryTypes();
    ASSERT_EQ(categories.size(), 6u);
    // The sizes add up to 53, the number of types.
    const size_t sizes[] = {8, 5, 15, 6, 15, 4};
    std::vector<int> seen(jobTypeCount, 0);
    for (size_t c = 0; c < categories.size(); ++c) {
        EXPECT_EQ(categories[c].size(), sizes[c]);
        for (JobTypeIndex type : categories[c]) {
            // Must stop the test before the value is used as an index in the next lines.
            ASSERT_GE(type, 0);
            ++seen[type];
            EXPECT_EQ(tableCategories[type], static_cast<int>(c)) << jobTypeIds()[type];
        }
    }
    // Every type has to be counted exactly once; one missing or listed twice would lower this
    // number.
    EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), jobTypeCount);
    EXPECT_EQ(categories[0][0], findJobType("resize"));
    EXPECT_EQ(categories[5][0], findJobType("output"));
    EXPECT_EQ(jobCategoryColumns(), (std::vector<std::vector<int>>{{0, 1, 2}, {3, 4, 5}}));
}

TEST(JobRegistry, EveryIconIsAPictureOfItsSize)
{
    // Has to exist before the two icon lists are built below, since a missing file is logged while
    // they are made.
    ErrorCounter errors;
    const struct
    {
        std::vector<std::string> paths;
        int size;
    } sets[] = {{jobTypeIcons24(), 24}, {jobTypeIcons32(), 32}};
    EXPECT_EQ(errors.count("Invalid resource"), 0);
    for (const auto& set : sets) {
        ASSERT_EQ(set.paths.size(), 53u);
        for (const std::string& path : set.paths) {
            // Position 0 means that the path begins with the folder for this size.
            EXPECT_EQ(path.find(resourcesDir() + "/bitmaps/jobs-" + std::to_string(set.size) + "/"), 0u) << path;
            wxImage image(fromUtf8(path), wxBITMAP_TYPE_PNG);
            ASSERT_TRUE(image.IsOk()) << path;
            EXPECT_EQ(image.GetWidth(), set.size) << path;
            EXPECT_EQ(image.GetHeight(), set.size) << path;
            EXPECT_TRUE(image.HasAlpha()) << path;
        }
    }
    EXPECT_NE(jobTypeIcons24()[24].find("/color.png"), std::string::npos);
}

TEST(JobRegistry, MissingIconIsLoggedAndItsPathStillGiven)
{
    TempDir empty;
    ResourcesOverride resources(empty.path());
    ErrorCounter errors;
    const std::vector<std::string> paths = jobTypeIcons32();
    ASSERT_EQ(paths.size(), 53u);
    EXPECT_EQ(paths[0], empty.path() + "/bitmaps/jobs-32/flip.png");
    // One error for each type, while the list above still has its full length.
    EXPECT_EQ(errors.count("Invalid resource"), 53);
}

TEST(JobRegistry, FactoryGivesEveryTypeAPanelAndUnknownIdsNone)
{
    // wxWidgets wants top-level windows ended by Destroy() and not by delete, hence the deleter of
    // its own.
    std::unique_ptr<wxFrame, void (*)(wxFrame*)> frame(new wxFrame(nullptr, wxID_ANY, "jobs"),
                                                        [](wxFrame* f) { f->Destroy(); });
    for (const std::string& id : jobTypeIds()) {
        JobPanel* panel = createJobPanel(id, frame.get(), nullptr);
        ASSERT_NE(panel, nullptr) << id;
        JobPanel* byIndex = createJobPanel(findJobType(id), frame.get(), nullptr);
        ASSERT_NE(byIndex, nullptr) << id;
        // The overloads by id and by index must give the same class. typeid looks at the objects
        // behind the pointers, so it compares their real types and not JobPanel.
        EXPECT_EQ(typeid(*byIndex), typeid(*panel)) << id;
        // Both panels go in each round, so they do not pile up as children of the one frame.
        byIndex->Destroy();
        panel->Destroy();
    }
    EXPECT_EQ(createJobPanel("Flip", frame.get(), nullptr), nullptr);
    EXPECT_EQ(createJobPanel(-1, frame.get(), nullptr), nullptr);
    EXPECT_EQ(createJobPanel(jobTypeCount, frame.get(), nullptr), nullptr);
}

