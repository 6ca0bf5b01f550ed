// SPDX-License-Identifier: GPL-3.0-or-later
// The start dialog on its own: its three pages, which tile is selected and
// when "Start" may be clicked, and the code it ends with.
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/bookctrl.h>
#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "gui/dialogs/NewWorkspaceDialog.h"
#include "gui/dialogs/TemplateBtnPanel.h"
#include "main/platform.h"
#include "support/fixtures.h"
#include "support/gui_wait.h"
#include "support/run_support.h"

namespace {

// A dialog as the main window makes it, with a close handler that only
// writes down the code, as its owner reads it.
class DialogUnderTest
{
public:
    explicit DialogUnderTest(const std::vector<std::string>& workspaces = {},
                             const std::vector<std::string>& jobLists = {})
        : m_dialog(new NewWorkspaceDialog(nullptr, "Start new workspace", workspaces, jobLists))
    {
        // This handler runs ahead of the dialog's own and doesn't pass the event on, so closing
        // leaves the dialog alive for further checks. Code and file are noted at that very moment,
        // as an owner would read them.
        m_dialog->Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) {
            m_closedWith = m_dialog->GetReturnCode();
            m_closedFile = toUtf8(m_dialog->getSelectedFile().GetFullPath());
        });
        // Shown without a modal loop, so the test carries on at once and drives the dialog itself.
        m_dialog->Show();
    }
    // Deletion of a top-level window is put off until events are handled, so the pumping finishes
    // it before the next dialog is made.
    ~DialogUnderTest()
    {
        m_dialog->Destroy();
        pumpEvents(3);
    }
    // With this, "dialog->" reaches the real dialog while "dialog." reaches the helpers of this
    // class.
    NewWorkspaceDialog* operator->() const { return m_dialog; }
    NewWorkspaceDialog* get() const { return m_dialog; }
    int closedWith() const { return m_closedWith; }
    const std::string& closedFile() const { return m_closedFile; }

    bool startEnabled() const
    {
        // Brings the button up to date first, so the answer doesn't depend on whether events have
        // been handled since the last selection.
        m_dialog->updateStartButton();
        return m_dialog->getStartButton()->IsEnabled();
    }
    // The texts of a page outside its tiles, in order, unwrapped.
    std::vector<wxString> pageTexts(int page) const
    {
        std::vector<wxString> texts;
        // Looks at direct children only; the labels of the tiles are children of the tiles and so
        // stay out.
        for (wxWindow* child : m_dialog->getBook()->GetPage(static_cast<size_t>(page))->GetChildren()) {
            if (wxStaticText* text = dynamic_cast<wxStaticText*>(child)) {
                wxString label = text->GetLabel();
                // Wrapping puts line breaks into the label at places that depend on the font, so
                // they are turned back into spaces before comparing.
                label.Replace("\n", " ");
                texts.push_back(label);
            }
        }
        return texts;
    }
    // The number of columns of the page's first grid of tiles.
    int columns(int page) const
    {
        const std::vector<TemplateBtnPanel*>& tiles = m_dialog->getTiles(page);
        // The first tile's sizer must be a grid sizer, as the result of the cast is used
        // unchecked. A page without tiles gives 0.
        return tiles.empty() ? 0 : dynamic_cast<wxGridSizer*>(tiles.front()->GetContainingSizer())->GetCols();
    }

private:
    NewWorkspaceDialog* m_dialog;
    // Stays -1 until the close handler has run, which sets it apart from both wxID_OK and
    // wxID_CANCEL.
    int m_closedWith = -1;
    std::string m_closedFile;
};

// Preset files in the user's preset folder for one test.
class Presets
{
public:
    // Must be created before the dialog under test, which finds its presets when it is built. The
    // folder is emptied first, so leftovers of an earlier run don't add tiles.
    explicit Presets(const std::vector<std::string>& names) : m_folder(userDataDir() + "/job-presets")
    {
        std::filesystem::remove_all(m_folder);
        for (const std::string& name : names) {
            m_files.push_back(m_folder + "/" + name + ".qrj");
            // A name may contain a subfolder: for "old/Delta" this creates "old" before the file
            // is written.
            makeDirs(m_files.back().substr(0, m_files.back().rfind('/')), 0700);
            writeTextFile(m_files.back(), "x");
        }
    }
    ~Presets() { std::filesystem::remove_all(m_folder); }
    const std::string& folder() const { return m_folder; }

private:
    std::string m_folder;
    std::vector<std::string> m_files;
};

// Gives the bare names in tile order, without folder and extension: "/photos/b.qrj" becomes "b".
std::vector<wxString> labels(const std::vector<TemplateBtnPanel*>& tiles)
{
    std::vector<wxString> list;
    for (TemplateBtnPanel* tile : tiles) {
        list.push_back(tile->getFile().GetName());
    }
    return list;
}

void doubleClick(TemplateBtnPanel* tile)
{
    wxMouseEvent event(wxEVT_LEFT_DCLICK);
    event.SetEventObject(tile);
    tile->ProcessWindowEvent(event);
}

} // namespace

TEST(NewWorkspaceDialog, BlankIsChosenAtFirstAndStartFollowsTheSelectionOfTheCurrentPage)
{
    Presets presets({"mine"});
    DialogUnderTest dialog;
    ASSERT_EQ(dialog->getTiles(0).size(), 10u);
    EXPECT_EQ(dialog->getBook()->GetSelection(), 0);
    EXPECT_TRUE(dialog->getTiles(0)[0]->isSelected());
    EXPECT_EQ(dialog->getSelectedFile().GetFullName(), "blank.qrj");
    EXPECT_TRUE(dialog.startEnabled());

    // Each page keeps its own selection. This one has none yet, so there is no file and Start is
    // disabled, although Blank is still selected on the first page.
    dialog->getBook()->SetSelection(1);
    EXPECT_FALSE(dialog->hasSelection());
    EXPECT_FALSE(dialog.startEnabled());
    EXPECT_EQ(dialog->getSelectedFile().GetFullPath(), "");
    dialog->getTiles(1)[0]->select(true);
    EXPECT_TRUE(dialog.startEnabled());

    dialog->getBook()->SetSelection(0);
    // Nothing was clicked here after coming back: the first page's own selection counts again.
    EXPECT_TRUE(dialog.startEnabled());
    EXPECT_EQ(dialog->getSelectedFile().GetFullName(), "blank.qrj");
}

TEST(NewWorkspaceDialog, AClickSelectsOneTileOfItsPageOnly)
{
    Presets presets({"mine"});
    DialogUnderTest dialog;
    // Selected beforehand to show that the click on the other page leaves it alone.
    dialog->getTiles(1)[0]->select(true);
    TemplateBtnPanel* resize = dialog->getTiles(0)[2];
    wxMouseEvent press(wxEVT_LEFT_DOWN);
    press.SetEventObject(resize);
    resize->ProcessWindowEvent(press);
    for (size_t i = 0; i < 10; ++i) {
        // Covers the deselection too: Blank at index 0 was selected at first and must have lost
        // it.
        EXPECT_EQ(dialog->getTiles(0)[i]->isSelected(), i == 2) << i;
    }
    EXPECT_TRUE(dialog->getTiles(1)[0]->isSelected());
}

TEST(NewWorkspaceDialog, TheTemplatesAreTheTenBesideTheProgramEachWithItsIcon)
{
    const std::vector<std::string> paths = NewWorkspaceDialog::builtInTemplatePaths();
    const std::vector<wxString> names = NewWorkspaceDialog::builtInTemplateNames();
    ASSERT_EQ(paths.size(), 10u);
    ASSERT_EQ(names.size(), 10u);
    EXPECT_EQ(names[0], "Blank");
    EXPECT_EQ(names[9], "Enhance Film Strips (Grayscale)");
    for (const std::string& path : paths) {
        EXPECT_TRUE(isRegularFile(path)) << path;
        // Swaps the three letters of the extension and keeps the dot: "watermark.qrj" becomes
        // "watermark.png".
        EXPECT_TRUE(isRegularFile(path.substr(0, path.size() - 3) + "png")) << path;
    }
    EXPECT_EQ(paths[3].substr(paths[3].rfind('/') + 1), "watermark.qrj");
}

TEST(NewWorkspaceDialog, PresetsAreSortedWithoutRegardToCaseInRowsOfFive)
{
    {
        // Those the preset manager keeps in subfolders too; hidden files never.
        Presets presets({"beta", "Alpha", "gamma", "old/Delta", ".hidden"});
        DialogUnderTest dialog;
        // Sorted by bare name, so Delta takes its place despite its subfolder. A sort that minds
        // case would put it before beta.
        EXPECT_EQ(labels(dialog->getTiles(1)), (std::vector<wxString>{"Alpha", "beta", "Delta", "gamma"}));
        // Four tiles need just four columns; the eleven below stop at five and go on in further
        // rows.
        EXPECT_EQ(dialog.columns(1), 4);
        EXPECT_EQ(dialog.pageTexts(1), (std::vector<wxString>{"Below are your own created job list presets. Start "
                                                              "right away with one of them:"}));
    }
    {
        Presets presets({"p01", "p02", "p03", "p04", "p05", "p06", "p07", "p08", "p09", "p10", "p11"});
        DialogUnderTest dialog;
        EXPECT_EQ(dialog->getTiles(1).size(), 11u);
        EXPECT_EQ(dialog.columns(1), 5);
    }
    // Both sets of presets went with their scopes, folder included, so this dialog finds none.
    DialogUnderTest dialog;
    EXPECT_TRUE(dialog->getTiles(1).empty());
    EXPECT_EQ(dialog.pageTexts(1), (std::vector<wxString>{"You currently have no custom presets."}));
}

TEST(NewWorkspaceDialog, TheRecentPageShowsEachListThatHasFiles)
{
    {
        DialogUnderTest dialog;
        EXPECT_EQ(dialog.pageTexts(2),
                  (std::vector<wxString>{"You currently have no recently used workspaces or joblists."}));
    }
    {
        DialogUnderTest dialog({}, {"/photos/b.qrj", "/photos/a.qrj"});
        EXPECT_EQ(dialog.pageTexts(2), (std::vector<wxString>{"Below are your most recently used job lists. Choose "
                                                              "one of them to start processing a set of images "
                                                              "again."}));
        // The recent files keep the order they were passed in, unlike the presets, which are
        // sorted.
        EXPECT_EQ(labels(dialog->getTiles(2)), (std::vector<wxString>{"b", "a"}));
        EXPECT_FALSE(dialog->getTiles(2)[0]->m_addToRecent);
    }
    DialogUnderTest dialog({"/photos/w.qrs"}, {"/photos/j.qrj"});
    // Each list that has files brings its own introduction, so two lists give two texts.
    EXPECT_EQ(dialog.pageTexts(2).size(), 2u);
    ASSERT_EQ(dialog->getTiles(2).size(), 2u);
    // The workspace tiles come before the job list tiles, and the flag tells them apart: true for
    // a workspace, false for a job list.
    EXPECT_TRUE(dialog->getTiles(2)[0]->m_addToRecent);
    EXPECT_FALSE(dialog->getTiles(2)[1]->m_addToRecent);
    dialog->getBook()->SetSelection(2);
    EXPECT_FALSE(dialog->hasSelection());
}

TEST(NewWorkspaceDialog, ADoubleClickEndsWithThatFileAndTheCloseBoxWithoutOk)
{
    {
        DialogUnderTest dialog({"/photos/w.qrs"}, {});
        dialog->getBook()->SetSelection(2);
        // One double click both selects the tile and closes the dialog, with no need for the Start
        // button.
        doubleClick(dialog->getTiles(2)[0]);
        EXPECT_EQ(dialog.closedWith(), wxID_OK);
        EXPECT_EQ(dialog.closedFile(), "/photos/w.qrs");
        EXPECT_TRUE(dialog->getSelectedAddToRecent());
        EXPECT_FALSE(dialog->IsShown());
    }
    {
        DialogUnderTest dialog;
        dialog->Close();
        // For the close box it matters only that the code can't be mistaken for a confirmed
        // choice.
        EXPECT_NE(dialog.closedWith(), wxID_OK);
    }
    DialogUnderTest dialog;
    wxCommandEvent cancel(wxEVT_BUTTON, wxID_CANCEL);
    // Sends the button's event straight to the button, as a click would, and the close handler
    // then sees the Cancel code.
    dialog->FindWindow(wxID_CANCEL)->ProcessWindowEvent(cancel);
    EXPECT_EQ(dialog.closedWith(), wxID_CANCEL);
}

// A name with "&" shows it on its tile: the "&" is no mnemonic.
TEST(NewWorkspaceDialog, AnAmpersandInANameShowsOnItsTile)
{
    Presets presets({"Tom & Jerry"});
    DialogUnderTest dialog({"/photos/R&D.qrs"}, {});
    // The second page holds the preset and the third the recent workspace, so both sources of
    // names are covered.
    for (int page : {1, 2}) {
        ASSERT_EQ(dialog->getTiles(page).size(), 1u) << page;
        wxStaticText* text = findChild<wxStaticText>(dialog->getTiles(page).front());
        ASSERT_NE(text, nullptr);
        // GetLabelText strips mnemonic markers: a raw "R&D" would come back as "RD". The full name
        // returns only if the tile doubled the "&" in its label.
        EXPECT_EQ(text->GetLabelText(), page == 1 ? "Tom & Jerry" : "R&D") << page;
    }
}
