// How an empty main window begins: its start dialog opens a template, a
// preset or a recent file, refuses a recent file that is gone, and closing it
// without a choice closes only that window; the welcome dialog shows once per
// user and again from the Help menu.
#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/bookctrl.h>
#include <wx/button.h>
#include <wx/weakref.h>

#include "gui/dialogs/GettingStartedDialog.h"
#include "gui/dialogs/NewWorkspaceDialog.h"
#include "gui/dialogs/TemplateBtnPanel.h"
#include "gui/documents/JobListFile.h"
#include "support/app_test_support.h"

using namespace std::chrono_literals;

namespace {

// Chooses the tile of the page in the window's start dialog and clicks "Start".
void start(MainFrame* frame, int page, size_t tile)
{
    NewWorkspaceDialog* dialog = frame->getNewWorkspaceDialog();
    ASSERT_NE(dialog, nullptr);
    dialog->getBook()->SetSelection(static_cast<size_t>(page));
    ASSERT_LT(tile, dialog->getTiles(page).size());
    dialog->getTiles(page)[tile]->select(true);
    dialog->updateStartButton();
    ASSERT_TRUE(click(dialog->getStartButton()));
    pumpFor(20ms);
}

std::vector<std::string> typesIn(const std::string& jobList)
{
    std::vector<JobDescription> jobs;
    EXPECT_TRUE(loadJobListFile(jobList, jobs)) << jobList;
    std::vector<std::string> types;
    for (const JobDescription& job : jobs) {
        types.push_back(job.typeId);
    }
    return types;
}

class StartDialogTest : public testing::Test
{
protected:
    // The other tests count on a welcome already seen.
    ~StartDialogTest() override { wxConfigBase::Get()->Write("/GettingStartedDialog/Seen/welcome", 1L); }

    FramesCleanup m_cleanup;
    MessageBoxAnswers m_answers;
    TempDir m_dir;
};

// Counts the welcome dialogs shown and lets each show; a timer closes them.
class WelcomeWatch : public wxModalDialogHook
{
public:
    WelcomeWatch() { Register(); }
    int shown = 0;

protected:
    int Enter(wxDialog* dialog) override
    {
        if (dynamic_cast<GettingStartedDialog*>(dialog) != nullptr) {
            ++shown;
        }
        return wxID_NONE;
    }
    void Exit(wxDialog*) override {}
};

GettingStartedDialog* shownWelcome()
{
    for (wxWindow* window : wxTopLevelWindows) {
        GettingStartedDialog* dialog = dynamic_cast<GettingStartedDialog*>(window);
        if (dialog != nullptr && dialog->IsModal()) {
            return dialog;
        }
    }
    return nullptr;
}

} // namespace

TEST_F(StartDialogTest, AnEmptyWindowOffersTheTemplatesAndBlankStartsTheWorkspace)
{
    MainFrame* frame = wxGetApp().getOrCreateMainFrame();
    NewWorkspaceDialog* dialog = frame->getNewWorkspaceDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->IsShown());
    EXPECT_FALSE(frame->IsShown());
    EXPECT_EQ(dialog->GetTitle(), "Start new workspace");
    frame->showNewWorkspaceDialog();
    EXPECT_EQ(frame->getNewWorkspaceDialog(), dialog);

    wxWeakRef<NewWorkspaceDialog> gone(dialog);
    start(frame, 0, 0);
    EXPECT_TRUE(frame->isWorkspaceActive());
    EXPECT_TRUE(frame->IsShown());
    EXPECT_EQ(frame->getNewWorkspaceDialog(), nullptr);
    EXPECT_TRUE(pumpUntil([&] { return !gone; }, 5s));
    EXPECT_EQ(jobTypes(frame), (std::vector<std::string>{"output"}));
    EXPECT_TRUE(frame->getRecentFiles(RecentList::JobLists).empty());
}

TEST_F(StartDialogTest, EveryTemplateLoadsAndRunsOverAPhotoWithoutAnError)
{
    const std::vector<std::string> templates = NewWorkspaceDialog::builtInTemplatePaths();
    ASSERT_EQ(templates.size(), 10u);
    for (size_t i = 0; i < templates.size(); ++i) {
        MainFrame* frame = wxGetApp().getOrCreateMainFrame();
        start(frame, 0, i);
        const std::vector<std::string> expected = typesIn(templates[i]);
        ASSERT_FALSE(expected.empty()) << templates[i];
        EXPECT_EQ(expected.back(), "output") << templates[i];
        EXPECT_EQ(jobTypes(frame), expected) << templates[i];

        const std::string photo = writePhoto(m_dir, "photo" + std::to_string(i) + ".png", 64, 48);
        frame->addImages(pathArray({photo}));
        frame->prepareProcessorManagers();
        ProcessorManager* manager = frame->getProcessorManagers().at(0);
        manager->process();
        EXPECT_EQ(manager->lastError(), "") << templates[i];
        EXPECT_GE(manager->writtenCount(), 1) << templates[i];
        delete frame;
    }
}

TEST_F(StartDialogTest, APresetStartsTheWorkspaceWithItsJobs)
{
    const std::string folder = userDataDir() + "/job-presets";
    makeDirs(folder, 0700);
    JobDescription brightness;
    brightness.typeId = "brightnessContrast";
    JobDescription output;
    output.typeId = "output";
    const std::string preset = folder + "/Brighter.qrj";
    ASSERT_TRUE(saveJobListFile(preset, {brightness, output}, -1));

    MainFrame* frame = wxGetApp().getOrCreateMainFrame();
    ASSERT_EQ(frame->getNewWorkspaceDialog()->getTiles(1).size(), 1u);
    start(frame, 1, 0);
    EXPECT_EQ(jobTypes(frame), (std::vector<std::string>{"brightnessContrast", "output"}));
    EXPECT_TRUE(frame->getRecentFiles(RecentList::JobLists).empty());
    std::remove(preset.c_str());
}

TEST_F(StartDialogTest, ARecentWorkspaceOpensAndMovesToTheFrontOfItsList)
{
    MainFrame* first = wxGetApp().getOrCreateMainFrame();
    first->addImages(pathArray({writePhoto(m_dir, "a.png")}));
    const std::string older = m_dir.file("older.qrs");
    const std::string newer = m_dir.file("newer.qrs");
    ASSERT_TRUE(first->saveWorkspaceFile(older, true));
    ASSERT_TRUE(first->saveWorkspaceFile(newer, true));
    delete first;

    MainFrame* frame = wxGetApp().getOrCreateMainFrame();
    const std::vector<TemplateBtnPanel*>& tiles = frame->getNewWorkspaceDialog()->getTiles(2);
    ASSERT_EQ(tiles.size(), 2u);
    EXPECT_TRUE(tiles[1]->m_addToRecent);
    start(frame, 2, 1);
    EXPECT_EQ(frame->getWorkspacePath(), older);
    EXPECT_EQ(queuePaths(frame), (std::vector<std::string>{m_dir.file("a.png")}));
    EXPECT_EQ(frame->getRecentFiles(RecentList::Workspaces), (std::vector<std::string>{older, newer}));
}

TEST_F(StartDialogTest, ARecentFileThatIsGoneIsRefusedAndTheDialogStays)
{
    const std::string gone = m_dir.file("gone.qrj");
    wxConfigBase::Get()->Write("/RecentJobLists", fromUtf8(gone));
    MainFrame* frame = wxGetApp().getOrCreateMainFrame();
    start(frame, 2, 0);
    ASSERT_EQ(m_answers.countWithCaption("Error"), 1u);
    EXPECT_NE(m_answers.shown().back().message.find(fromUtf8(gone)), wxString::npos);
    ASSERT_NE(frame->getNewWorkspaceDialog(), nullptr);
    EXPECT_TRUE(frame->getNewWorkspaceDialog()->IsShown());
    EXPECT_FALSE(frame->isWorkspaceActive());
    EXPECT_EQ(wxGetApp().getFrames(), (std::vector<MainFrame*>{frame}));

    // The user can choose again.
    start(frame, 0, 0);
    EXPECT_TRUE(frame->isWorkspaceActive());
}

TEST_F(StartDialogTest, LeavingTheDialogWithoutAChoiceClosesOnlyItsOwnWindow)
{
    MainFrame* first = wxGetApp().getOrCreateMainFrame();
    first->addImages(pathArray({writePhoto(m_dir, "a.png")}));
    for (bool closeBox : {false, true}) {
        // "New workspace..." in a window with changes brings up another window.
        wxCommandEvent command(wxEVT_MENU, CommandIds::ID_NEW_WORKSPACE);
        first->ProcessWindowEvent(command);
        ASSERT_EQ(wxGetApp().getFrames().size(), 2u);
        MainFrame* second = wxGetApp().getFrames().back();
        wxWeakRef<MainFrame> closed(second);
        NewWorkspaceDialog* dialog = second->getNewWorkspaceDialog();
        ASSERT_NE(dialog, nullptr);
        if (closeBox) {
            dialog->Close();
        } else {
            click(buttonOf(dialog, wxID_CANCEL));
        }
        EXPECT_TRUE(pumpUntil([&] { return !closed; }, 5s)) << closeBox;
        EXPECT_EQ(wxGetApp().getFrames(), (std::vector<MainFrame*>{first}));
    }
    EXPECT_TRUE(first->isCommandEnabled(CommandIds::ID_ADD_JOBS));
    EXPECT_TRUE(first->appendJob(findJobType("brightnessContrast"), true));
    EXPECT_EQ(queuePaths(first).size(), 1u);
}

TEST_F(StartDialogTest, TheWelcomeShowsOncePerUserAndAgainFromTheHelpMenu)
{
    const wxString key = "/GettingStartedDialog/Seen/welcome";
    wxConfigBase::Get()->DeleteEntry(key);
    WelcomeWatch watch;
    // Closed once with its button, once with the window's close box.
    ModalScript script({{[] { return shownWelcome() != nullptr; }, [] { click(buttonOf(shownWelcome(), wxID_OK)); }},
                        {[] { return shownWelcome() != nullptr; }, [] { shownWelcome()->Close(); }}},
                       [] { return static_cast<wxDialog*>(shownWelcome()); });

    MainFrame* first = wxGetApp().getOrCreateMainFrame();
    first->addImages(pathArray({writePhoto(m_dir, "a.png")}));
    EXPECT_TRUE(pumpUntil([&] { return watch.shown == 1 && shownWelcome() == nullptr; }, 10s));
    EXPECT_EQ(wxConfigBase::Get()->ReadLong(key, 0), 1);

    MainFrame* second = wxGetApp().getOrCreateMainFrame();
    ASSERT_NE(second, first);
    second->addImages(pathArray({writePhoto(m_dir, "b.png")}));
    pumpFor(100ms);
    EXPECT_EQ(watch.shown, 1);

    wxConfigBase::Get()->DeleteEntry(key);
    wxCommandEvent welcome(wxEVT_MENU, CommandIds::ID_WELCOME);
    second->CallAfter([second, &welcome] { second->ProcessWindowEvent(welcome); });
    EXPECT_TRUE(pumpUntil([&] { return watch.shown == 2 && shownWelcome() == nullptr; }, 10s));
    EXPECT_TRUE(script.finished());
    EXPECT_EQ(wxConfigBase::Get()->ReadLong(key, 0), 1);
}
