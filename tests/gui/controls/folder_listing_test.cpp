// SPDX-License-Identifier: GPL-3.0-or-later
// Every listing of a folder the program makes: in name order, as file
// managers show it, whatever order the file system keeps; and a walk into
// subfolders never follows a link out of the folder it was given.
#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "gui/controls/FolderFilterPanel.h"
#include "gui/dialogs/NewWorkspaceDialog.h"
#include "gui/documents/JobPresets.h"
#include "gui/documents/RecoveryFile.h"
#include "main/platform.h"
#include "support/fixtures.h"
#include "support/gui_wait.h"

namespace {

// One way the program lists a folder: where its files go, what they end in,
// whether subfolders count, and the listing itself as full paths.
struct ListingRoute
{
    const char* name;
    std::string folder;
    std::string extension;
    bool recursive;
    std::function<std::vector<std::string>()> list;
};

std::vector<std::string> pathsOf(const std::vector<wxFileName>& files)
{
    std::vector<std::string> paths;
    for (const wxFileName& file : files) {
        paths.push_back(toUtf8(file.GetFullPath()));
    }
    return paths;
}

FolderFilter filterOf(const std::string& extension)
{
    FolderFilter filter;
    filter.jobListExtension = "qrj";
    filter.extensions = {extension};
    return filter;
}

// The routes, each listing a folder of its own in the test's folder or the
// fixed folder it reads.
class FolderListingTest : public testing::Test
{
protected:
    void TearDown() override
    {
        std::filesystem::remove_all(presetFolderPath());
        // The recovery folder is every test's: only the files made here go.
        for (const std::string& path : m_made) {
            std::remove(path.c_str());
        }
    }

    std::vector<ListingRoute> routes()
    {
        FolderFilterPanel* panel = new FolderFilterPanel(m_frame.frame(), wxID_ANY, {"PNG"}, {{"png"}}, "qrj");
        const std::string imports = m_dir.file("import");
        const std::string arrived = m_dir.file("arrived");
        const std::string inputs = m_dir.file("inputs");
        return {
            {"the folder import (its command, a drop, the command line)", imports, ".png", true,
             [imports] { return pathsOf(filterOf("png").scan(fromUtf8(imports), true)); }},
            {"a folder moved into a monitored one", arrived, ".png", true,
             [panel, arrived] { return pathsOf(panel->scanFolder(fromUtf8(arrived), true)); }},
            {"the presets", presetFolderPath(), ".qrj", true, [] { return listPresetFiles(); }},
            {"the start dialog's presets", presetFolderPath(), ".qrj", true,
             [] { return NewWorkspaceDialog::presetFiles(); }},
            {"the recovery files", RecoveryFile::folderPath(), ".quorinrecovery", false,
             [] { return RecoveryFile::listFiles(); }},
            {"a folder of inputs", inputs, ".png", false, [inputs] { return regularFilesIn(inputs); }},
        };
    }

    TempDir m_dir;
    TestFrame m_frame;
    std::vector<std::string> m_made;
};

} // namespace

TEST_F(FolderListingTest, EveryListingIsInNameOrderWithNumbersCountedAsNumbers)
{
    // Made in an order that is neither the names' nor their reverse.
    const std::vector<std::string> made = {"img_100", "img_9", "IMG_2", "img_1a", "img_10"};
    const std::vector<std::string> inNameOrder = {"img_1a", "IMG_2", "img_9", "img_10", "img_100"};
    for (const ListingRoute& route : routes()) {
        SCOPED_TRACE(route.name);
        ASSERT_TRUE(makeDirs(route.folder, 0700));
        std::vector<std::string> expected;
        for (const std::string& name : made) {
            writeTextFile(route.folder + "/" + name + route.extension, "x");
            m_made.push_back(route.folder + "/" + name + route.extension);
        }
        for (const std::string& name : inNameOrder) {
            expected.push_back(route.folder + "/" + name + route.extension);
        }
        // Subfolders follow the folder's own files, in name order too.
        for (const char* sub : {"b10/x10", "b9/x9"}) {
            const std::string path = route.folder + "/" + std::string(sub) + route.extension;
            ASSERT_TRUE(makeDirs(path.substr(0, path.rfind('/')), 0700));
            writeTextFile(path, "x");
        }
        if (route.recursive) {
            expected.push_back(route.folder + "/b9/x9" + route.extension);
            expected.push_back(route.folder + "/b10/x10" + route.extension);
        }
        EXPECT_EQ(route.list(), expected);
        std::filesystem::remove_all(route.folder + "/b9");
        std::filesystem::remove_all(route.folder + "/b10");
    }
}

TEST_F(FolderListingTest, AWalkIntoSubfoldersFollowsLinksOnlyWithinTheFolderItWasGiven)
{
    TempDir outside;
    std::vector<std::string> filled;
    for (const ListingRoute& route : routes()) {
        if (!route.recursive) {
            continue;
        }
        SCOPED_TRACE(route.name);
        if (std::find(filled.begin(), filled.end(), route.folder) == filled.end()) {
            filled.push_back(route.folder);
            const std::string away = outside.file(std::to_string(filled.size()));
            ASSERT_TRUE(makeDirs(route.folder + "/inside", 0700));
            ASSERT_TRUE(makeDirs(away + "/deeper", 0700));
            writeTextFile(route.folder + "/inside/a" + route.extension, "x");
            writeTextFile(away + "/b" + route.extension, "x");
            writeTextFile(away + "/deeper/c" + route.extension, "x");
            // A second way into a folder inside, a way back up, and ways out:
            // to a folder elsewhere, to the folder's parent, to the root of
            // the disk; a file linked from inside and one from elsewhere.
            const std::string parent = route.folder.substr(0, route.folder.rfind('/'));
            ASSERT_EQ(symlink((route.folder + "/inside").c_str(), (route.folder + "/in").c_str()), 0);
            ASSERT_EQ(symlink(route.folder.c_str(), (route.folder + "/inside/up").c_str()), 0);
            ASSERT_EQ(symlink(away.c_str(), (route.folder + "/away").c_str()), 0);
            ASSERT_EQ(symlink(parent.c_str(), (route.folder + "/parent").c_str()), 0);
            ASSERT_EQ(symlink("/", (route.folder + "/root").c_str()), 0);
            const std::string near = route.folder + "/near" + route.extension;
            const std::string far = route.folder + "/far" + route.extension;
            ASSERT_EQ(symlink((route.folder + "/inside/a" + route.extension).c_str(), near.c_str()), 0);
            ASSERT_EQ(symlink((away + "/b" + route.extension).c_str(), far.c_str()), 0);
        }
        std::vector<std::string> names;
        for (const std::string& path : route.list()) {
            names.push_back(path.substr(path.rfind('/') + 1));
        }
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::string>{"a" + route.extension, "near" + route.extension}));
    }
}
