// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wx/checkbox.h>
#include <wx/filepicker.h>
#include <wx/frame.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>

#include "gui/controls/FolderFilterPanel.h"
#include "gui/controls/NumberCtrl.h"
#include "main/platform.h"
#include "support/fixtures.h"
#include "gui/queue/InputPanel.h"
#include "support/run_support.h"

using namespace std::chrono_literals;

namespace {

// Runs a real FolderFilterPanel over files made in a temporary folder and checks which files it
// accepts and what its scans list. childrenOfType() digs the controls out of the window tree,
// FilterControls gives them names by their position, and a test sets them before it asks
// matches(), acceptsFile(), scanFolder() or findImages(). The pointers in FilterControls belong to
// the panel's windows, so they are valid just as long as that panel; resetControls() destroys the
// old panel and returns a new set. Pipes, links and hidden files stand among the images to check
// that they are left out.
template <class T>
std::vector<T*> childrenOfType(wxWindow* root)
{
    std::vector<T*> found;
    // A child comes before its own descendants, and siblings keep the order of the parent's list.
    // The fixed positions in FilterControls depend on this, so a control added to the panel or
    // moved within it can shift them.
    for (wxWindow* child : root->GetChildren()) {
        if (T* each = dynamic_cast<T*>(child)) {
            found.push_back(each);
        }
        const std::vector<T*> below = childrenOfType<T>(child);
        found.insert(found.end(), below.begin(), below.end());
    }
    return found;
}

// The panel's controls as the user sees them, in their order on screen.
struct FilterControls
{
    explicit FilterControls(FolderFilterPanel* panel)
    {
        for (wxCheckBox* check : childrenOfType<wxCheckBox>(panel)) {
            // "check" is the window name wxCheckBox has by default. Boxes given another name stay
            // out of types, so tickOnly() does not touch them.
            if (check->GetName() == "check") {
                types.push_back(check);
            }
        }
        const std::vector<wxTextCtrl*> texts = childrenOfType<wxTextCtrl>(panel);
        // Number fields and pickers may hold text controls of their own. Taking direct children of
        // the panel keeps those out, so that the positions 0 to 3 stay the four name conditions.
        std::copy_if(texts.begin(), texts.end(), std::back_inserter(conditions),
                     [panel](wxTextCtrl* text) { return text->GetParent() == panel; });
        sizes = childrenOfType<NumberCtrl>(panel);
        ignoreJobList = panel->m_ignoreJobListCheck;
    }

    // Goes by the start of the label. A prefix that no label has unticks every type, which is how
    // the "no type ticked" case is made.
    void tickOnly(const wxString& namePrefix)
    {
        for (wxCheckBox* check : types) {
            check->SetValue(check->GetLabel().StartsWith(namePrefix));
        }
    }
    // The conditions are reached by position: 0 and 1 for the file name, 2 and 3 for the folder,
    // "contains" before "contains not". The index is not checked, so the panel must have at least
    // four such fields.
    void fileNameContains(const wxString& text) { conditions[0]->ChangeValue(text); }
    void fileNameContainsNot(const wxString& text) { conditions[1]->ChangeValue(text); }
    void folderNameContains(const wxString& text) { conditions[2]->ChangeValue(text); }
    void folderNameContainsNot(const wxString& text) { conditions[3]->ChangeValue(text); }
    // The sizes come in pairs, minimum before maximum, width before height. These too are
    // unchecked positions.
    void minWidth(double value) { sizes[0]->setValue(value); }
    void maxWidth(double value) { sizes[1]->setValue(value); }
    void minHeight(double value) { sizes[2]->setValue(value); }
    void maxHeight(double value) { sizes[3]->setValue(value); }

    std::vector<wxCheckBox*> types;
    std::vector<wxTextCtrl*> conditions;
    std::vector<NumberCtrl*> sizes;
    wxCheckBox* ignoreJobList = nullptr;
};

class FolderFilterTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_frame = new wxFrame(nullptr, wxID_ANY, "filter");
        m_panel = new FolderFilterPanel(m_frame, wxID_ANY, InputPanel::getFormatNames(), InputPanel::getFormatExtensions(), "qrj");
        m_frame->SetClientSize(m_panel->GetBestSize());
        m_frame->Show();
    }
    // The panel is a child of the frame and goes with it.
    void TearDown() override { m_frame->Destroy(); }

    // Fresh controls: every type ticked, no condition.
    FilterControls resetControls()
    {
        // Deletes the old panel and its controls, so any FilterControls made earlier must not be
        // used after this call.
        m_frame->DestroyChildren();
        m_panel = new FolderFilterPanel(m_frame, wxID_ANY, InputPanel::getFormatNames(), InputPanel::getFormatExtensions(), "qrj");
        m_frame->Layout();
        return FilterControls(m_panel);
    }

    std::vector<std::string> relativeNames(const std::vector<wxFileName>& files) const
    {
        std::vector<std::string> names;
        for (const wxFileName& file : files) {
            // Cuts off the folder and the slash after it: with the folder "/tmp/x", 7 bytes go and
            // "/tmp/x/b/one.png" becomes "b/one.png". The path is turned into UTF-8 first because
            // the folder's length is counted in bytes. The file must lie under the folder.
            names.push_back(toUtf8(file.GetFullPath()).substr(m_dir.path().size() + 1));
        }
        return names;
    }

    void makeFolder(const std::string& relative) const { makeDirs(m_dir.file(relative), 0700); }
    void writeImage(const std::string& relative, size_t width, size_t height) const
    {
        gradientImage(width, height).write(m_dir.file(relative));
    }

    TempDir m_dir;
    wxFrame* m_frame = nullptr;
    FolderFilterPanel* m_panel = nullptr;
};

} // namespace

TEST_F(FolderFilterTest, EachConditionPassesAndRejectsAsTheTableSays)
{
    makeFolder("Photos/2017");
    writeImage("Photos/2017/photo.JPG", 30, 20);
    writeTextFile(m_dir.file("Photos/2017/photo"), "no extension");
    writeImage("Photos/2017/img_001.jpg", 30, 20);
    writeImage("Photos/2017/a.jpg", 30, 20);
    // The name fits a ticked type but the content is no image, so the answer for this file tells
    // whether the header was read.
    writeTextFile(m_dir.file("notimage.jpg"), "not an image at all");
    writeImage("w100.png", 100, 10);
    writeImage("w99.png", 99, 10);
    writeImage("h50.png", 10, 50);
    writeImage("listed.jpg", 10, 10);
    writeTextFile(m_dir.file("listed.jpg.qrj"), "job list");
    writeImage("unlisted.jpg", 10, 10);
    // Opening a FIFO for reading blocks until a writer comes, so a filter that tried to read its
    // size could hang.
    ASSERT_EQ(mkfifo(m_dir.file("pipe.jpg").c_str(), 0600), 0);
    // Set up before the first case and asked after the last one, so it covers the whole table.
    FifoReaderWatch pipeWatch(m_dir.file("pipe.jpg"));

    // Each row changes a fresh panel through its function; an empty function tests the defaults.
    // The files w100.png and w99.png pin a limit from both sides: a minimum of 100 takes 100 and
    // rejects 99, and a maximum of 99 does the reverse.
    const struct {
        const char* condition;
        std::function<void(FilterControls&)> set;
        const char* file;
        bool accepted;
    } cases[] = {
        {"upper-case extension of a ticked type", [](FilterControls&) {}, "Photos/2017/photo.JPG", true},
        {"no extension", [](FilterControls&) {}, "Photos/2017/photo", false},
        {"no type ticked", [](FilterControls& c) { c.tickOnly("none"); }, "Photos/2017/a.jpg", false},
        {"only PNG ticked, a JPEG", [](FilterControls& c) { c.tickOnly("PNG"); }, "Photos/2017/a.jpg", false},
        {"only PNG ticked, a PNG", [](FilterControls& c) { c.tickOnly("PNG"); }, "w100.png", true},
        {"file name contains, case matters", [](FilterControls& c) { c.fileNameContains("IMG"); },
         "Photos/2017/img_001.jpg", false},
        {"file name contains the extension", [](FilterControls& c) { c.fileNameContains("jpg"); },
         "Photos/2017/a.jpg", true},
        {"file name contains not", [](FilterControls& c) { c.fileNameContainsNot("001"); },
         "Photos/2017/img_001.jpg", false},
        {"file name contains not, other file", [](FilterControls& c) { c.fileNameContainsNot("001"); },
         "Photos/2017/a.jpg", true},
        {"folder contains any folder of the path", [](FilterControls& c) { c.folderNameContains("Photos"); },
         "Photos/2017/a.jpg", true},
        {"folder contains, file outside it", [](FilterControls& c) { c.folderNameContains("Photos"); }, "w100.png",
         false},
        {"folder contains not the root", [](FilterControls& c) { c.folderNameContainsNot("/"); },
         "Photos/2017/a.jpg", false},
        {"no size limit never opens the file", [](FilterControls&) {}, "notimage.jpg", true},
        {"a size limit reads the header", [](FilterControls& c) { c.minWidth(1); }, "notimage.jpg", false},
        {"minimum width is inclusive", [](FilterControls& c) { c.minWidth(100); }, "w100.png", true},
        {"below the minimum width", [](FilterControls& c) { c.minWidth(100); }, "w99.png", false},
        {"above the maximum width", [](FilterControls& c) { c.maxWidth(99); }, "w100.png", false},
        {"maximum width is inclusive", [](FilterControls& c) { c.maxWidth(99); }, "w99.png", true},
        {"maximum width 0 is no limit", [](FilterControls& c) { c.minWidth(1); c.maxWidth(0); }, "w100.png", true},
        {"below the minimum height", [](FilterControls& c) { c.minHeight(40); }, "w100.png", false},
        {"above the maximum height", [](FilterControls& c) { c.maxHeight(49); }, "h50.png", false},
        {"maximum below minimum", [](FilterControls& c) { c.minWidth(100); c.maxWidth(50); }, "w100.png", false},
        {"a width above the field's usual top", [](FilterControls& c) { c.maxWidth(20000); }, "w100.png", true},
        // Typed numbers beyond an int are held at its top, never wrapped.
        {"a maximum beyond any width", [](FilterControls& c) { c.maxWidth(1e12); }, "w100.png", true},
        {"a minimum beyond any width", [](FilterControls& c) { c.minWidth(1e12); }, "w100.png", false},
        {"a maximum beyond any height", [](FilterControls& c) { c.maxHeight(1e12); }, "h50.png", true},
        {"a minimum beyond any height", [](FilterControls& c) { c.minHeight(1e12); }, "h50.png", false},
        {"job-list file beside, ignore ticked", [](FilterControls& c) { c.ignoreJobList->SetValue(true); },
         "listed.jpg", false},
        {"no job-list file beside, ignore ticked", [](FilterControls& c) { c.ignoreJobList->SetValue(true); },
         "unlisted.jpg", true},
        {"job-list file beside, ignore unticked", [](FilterControls&) {}, "listed.jpg", true},
        {"a FIFO with a size limit is never read", [](FilterControls& c) { c.minWidth(1); }, "pipe.jpg", false},
    };
    for (const auto& c : cases) {
        // A new panel for each row, so that no condition carries over into the next.
        FilterControls controls = resetControls();
        c.set(controls);
        // matches() reads the controls as they are now, so no storeFilterSettings() is needed
        // before it.
        EXPECT_EQ(m_panel->matches(wxFileName(fromUtf8(m_dir.file(c.file)))), c.accepted) << c.condition;
    }
    EXPECT_FALSE(pipeWatch.wasRead());
}

TEST_F(FolderFilterTest, TheFileTestUsesTheSnapshotAndMatchesTakesANewOne)
{
    writeImage("img_001.jpg", 10, 10);
    const wxFileName file(fromUtf8(m_dir.file("img_001.jpg")));
    FilterControls controls(m_panel);
    // Taken while the conditions are empty. The text set next changes the control but not this
    // snapshot, so acceptsFile() still takes the file while matches() rejects it.
    m_panel->storeFilterSettings();
    controls.fileNameContainsNot("001");
    EXPECT_TRUE(m_panel->acceptsFile(file));
    EXPECT_FALSE(m_panel->matches(file));
    controls.fileNameContainsNot("");
    // The matches() call above stored the "001" condition, so the file is now rejected although
    // the field is already empty again. The next matches() stores the empty field and accepts it.
    EXPECT_FALSE(m_panel->acceptsFile(file));
    EXPECT_TRUE(m_panel->matches(file));
}

TEST_F(FolderFilterTest, ScanListsOwnFilesBeforeSubfoldersDepthFirstAndLeavesHiddenOnesOut)
{
    makeFolder("b/deep");
    makeFolder("c");
    makeFolder(".hidden");
    writeImage("top.png", 4, 4);
    writeImage("b/one.png", 4, 4);
    writeImage("b/deep/two.png", 4, 4);
    writeImage("c/three.png", 4, 4);
    writeImage(".secret.png", 4, 4);
    writeImage(".hidden/four.png", 4, 4);
    writeTextFile(m_dir.file("b/notes.txt"), "text");
    // The extension fits, but a pipe is not a regular file and must not be listed.
    ASSERT_EQ(mkfifo(m_dir.file("b/pipe.png").c_str(), 0600), 0);
    // A link back to the top must not repeat the scan without end.
    ASSERT_EQ(symlink(m_dir.path().c_str(), m_dir.file("c/loop").c_str()), 0);

    EXPECT_EQ(relativeNames(m_panel->scanFolder(fromUtf8(m_dir.path()), false)),
              std::vector<std::string>{"top.png"});

    // Subfolders come in the system's order, each with its own files before
    // those of its subfolders.
    const std::vector<std::string> all = relativeNames(m_panel->scanFolder(fromUtf8(m_dir.path()), true));
    const std::vector<std::string> bFirst = {"top.png", "b/one.png", "b/deep/two.png", "c/three.png"};
    const std::vector<std::string> cFirst = {"top.png", "c/three.png", "b/one.png", "b/deep/two.png"};
    // Either subfolder may come first, but the content of b must stay together: b/deep/two.png
    // right after b/one.png, with c/three.png not between them. As the lists are compared whole,
    // the hidden files, the text file, the pipe and anything reached through the link must be
    // absent too.
    EXPECT_TRUE(all == bFirst || all == cFirst) << testing::PrintToString(all);
}

TEST_F(FolderFilterTest, FindImagesScansThePickersFolderAsTheSubfolderBoxSays)
{
    makeFolder("sub");
    writeImage("top.png", 4, 4);
    writeImage("sub/below.png", 4, 4);

    // No folder has been picked yet, which gives an empty list, as does a folder that does not
    // exist.
    EXPECT_TRUE(m_panel->findImages().empty());
    m_panel->m_dirPicker->SetPath(fromUtf8(m_dir.file("missing")));
    EXPECT_TRUE(m_panel->findImages().empty());

    m_panel->m_dirPicker->SetPath(fromUtf8(m_dir.path()));
    // The subfolder box has not been touched, so this also checks that it starts unticked.
    EXPECT_EQ(relativeNames(m_panel->findImages()), std::vector<std::string>{"top.png"});
    m_panel->m_includeSubfoldersCheck->SetValue(true);
    EXPECT_EQ(relativeNames(m_panel->findImages()), (std::vector<std::string>{"top.png", "sub/below.png"}));
}
