// SPDX-License-Identifier: GPL-3.0-or-later
#include <chrono>
#include <filesystem>
#include <functional>
#include <cstdio>
#include <set>

#include <gtest/gtest.h>
#include <wx/dataview.h>
#include <wx/filepicker.h>
#include <wx/weakref.h>
#include <wx/xml/xml.h>

#include "gui/base/CommandIds.h"
#include "gui/documents/CompressedXml.h"
#include "gui/documents/JobPresets.h"
#include "gui/jobs/JobPresetManager.h"
#include "gui/run/Outputter.h"
#include "gui/preview/PreviewerPage.h"
#include "gui/controls/FolderFilterPanel.h"
#include "gui/run/ProcessDialog.h"
#include "gui/run/ProcessMonitorDialog.h"
#include "gui/run/ProcessOutputDialog.h"
#include "support/output_dialog_support.h"
#include "support/app_test_support.h"
#include "support/file_size_limit.h"

using namespace std::chrono_literals;

namespace {

// A main window as the application makes it, with two queued photos and a
// brightness job in front of the pinned output job.
class MainFrameTest : public testing::Test
{
protected:
    // Queues nothing: the tests of an empty window start from here, the others call fill() first.
    void SetUp() override
    {
        m_frame = wxGetApp().getOrCreateMainFrame();
        m_a = writePhoto(m_dir, "a.png");
        m_b = writePhoto(m_dir, "b.png");
    }

    // Leaves the brightness job on page 0 and the output job on page 1, which the tests rely on by
    // number. A failed ASSERT returns from this method alone, and the calling test goes on. The
    // pump at the end lets the notifications of these changes arrive before a test looks at the
    // window.
    void fill()
    {
        m_frame->addImages(pathArray({m_a, m_b}));
        ASSERT_TRUE(m_frame->appendJob(findJobType("brightnessContrast"), true));
        setJobSetting(m_frame->getJobsPanel()->getJobPage(0)->getGlobalPanel(), "brightness", "25");
        pumpFor(50ms);
    }

    bool enabled(int id) const { return m_frame->isCommandEnabled(id); }

    FramesCleanup m_cleanup;
    MessageBoxAnswers m_answers;
    TempDir m_dir;
    MainFrame* m_frame = nullptr;
    std::string m_a;
    std::string m_b;
};

} // namespace

TEST_F(MainFrameTest, BeforeTheWorkspaceStartsOnlyTheStartingCommandsAreEnabled)
{
    EXPECT_FALSE(m_frame->isWorkspaceActive());
    EXPECT_EQ(m_frame->GetTitle(), "Quorin - Untitled workspace");
    // Serves both loops: what is listed must be enabled, and what is not listed must be disabled.
    // A new command that works without a workspace has to be added here, or the second loop fails.
    const std::set<int> alwaysEnabled = {wxID_EXIT,
                                         wxID_ABOUT,
                                         CommandIds::ID_HELP,
                                         CommandIds::ID_FEEDBACK,
                                         CommandIds::ID_CHECK_FOR_UPDATE,
                                         CommandIds::ID_WELCOME,
                                         CommandIds::ID_NEW_WORKSPACE,
                                         CommandIds::ID_OPEN,
                                         CommandIds::ID_IMPORT_JOB_LIST,
                                         CommandIds::ID_CLEAR_RECENT_WORKSPACES,
                                         CommandIds::ID_CLEAR_RECENT_JOB_LISTS,
                                         CommandIds::ID_PRESET_MANAGER};
    for (int id : alwaysEnabled) {
        EXPECT_TRUE(enabled(id)) << id;
    }
    // Walks the ids as consecutive numbers from ID_SAVE to ID_PROCESS_IMAGES, so the check depends
    // on the order in which they are declared. Numbers without an item in the menu bar are passed
    // over.
    for (int id = CommandIds::ID_SAVE; id <= CommandIds::ID_PROCESS_IMAGES; ++id) {
        if (m_frame->GetMenuBar()->FindItem(id) != nullptr && alwaysEnabled.count(id) == 0) {
            EXPECT_FALSE(enabled(id)) << id;
        }
    }
}

TEST_F(MainFrameTest, CommandsFollowTheQueueTheJobListAndTheSelection)
{
    fill();
    EXPECT_TRUE(m_frame->isWorkspaceActive());
    EXPECT_TRUE(m_frame->IsShown());
    // The asterisk stands for unsaved changes; a window that was just made has none.
    EXPECT_EQ(m_frame->GetTitle(), "Quorin - Untitled workspace *");
    for (int id : {CommandIds::ID_SAVE, CommandIds::ID_SAVE_AS, CommandIds::ID_CLEAR_QUEUE, CommandIds::ID_PROCESS_IMAGES,
                   CommandIds::ID_REMOVE_IMAGES, CommandIds::ID_REMOVE_JOB, CommandIds::ID_CLEAR_JOB_LIST}) {
        EXPECT_TRUE(enabled(id)) << id;
    }
    EXPECT_TRUE(enabled(CommandIds::ID_ADD_FOLDER));
    EXPECT_TRUE(enabled(CommandIds::ID_MONITOR_FOLDER));

    // The pinned output job can be reset but not removed, cloned or surrounded.
    m_frame->getJobsPanel()->selectJob(1);
    pumpFor(50ms);
    EXPECT_TRUE(enabled(CommandIds::ID_RESET_JOB));
    for (int id : {CommandIds::ID_REMOVE_JOB, CommandIds::ID_CLONE_JOB, CommandIds::ID_ADD_JOBS_ABOVE,
                   CommandIds::ID_ADD_JOBS_BELOW}) {
        EXPECT_FALSE(enabled(id)) << id;
    }

    // The jobs are still there, so what disables these commands is the empty queue alone.
    m_frame->clearQueue();
    pumpFor(50ms);
    for (int id : {CommandIds::ID_REMOVE_IMAGES, CommandIds::ID_CLEAR_QUEUE, CommandIds::ID_PROCESS_IMAGES}) {
        EXPECT_FALSE(enabled(id)) << id;
    }
}

TEST_F(MainFrameTest, EachQueueRowHasItsManagerInQueueOrder)
{
    const std::string c = writePhoto(m_dir, "c.png");
    m_frame->addImages(pathArray({m_a, m_b, c}));
    pumpFor(50ms);
    // Asks the window anew on each call, so the same lambda serves before and after the removal.
    auto managedPaths = [this] {
        std::vector<std::string> paths;
        for (ProcessorManager* manager : m_frame->getProcessorManagers()) {
            paths.push_back(toUtf8(manager->inputFile().GetFullPath()));
        }
        return paths;
    };
    EXPECT_EQ(managedPaths(), queuePaths(m_frame));
    ASSERT_EQ(managedPaths().size(), 3u);

    m_frame->getInputPanel()->listCtrl->Select(1);
    m_frame->getInputPanel()->Delete();
    pumpFor(50ms);
    // With b gone from row 1, c moves up into it, and the selection stays on row 1.
    EXPECT_EQ(managedPaths(), (std::vector<std::string>{realPath(m_a), realPath(c)}));
    EXPECT_EQ(m_frame->getInputPanel()->getSelectedImage(), 1);

    m_frame->clearQueue();
    // Checked without pumping events first: the managers must be gone when clearQueue() returns.
    EXPECT_TRUE(m_frame->getProcessorManagers().empty());
}

TEST_F(MainFrameTest, AnImagesOverridesStayWhenARunRewritesOrRenamesItsFile)
{
    fill();
    JobPage* page = m_frame->getJobsPanel()->getJobPage(0);
    // Overrides are kept by row number, and row 1 is b. They would be lost, or would pass to
    // another image, if a reload removed the row and added it again.
    page->setOverride(1, true);
    setJobSetting(page->getImagePanel(1), "brightness", "-40");
    m_frame->getInputPanel()->listCtrl->Select(1);
    pumpFor(50ms);
    // Gives "none" when the override is missing, inactive or without this setting, so a result of
    // -40 proves all three at once. The value is copied out before the local job descriptions it
    // points into go away.
    auto overrideAt1 = [this] {
        const std::vector<JobDescription> jobs = m_frame->getJobsPanel()->describeJobs();
        const auto found = jobs.at(0).overrides.find(1);
        const wxString* value = found != jobs.at(0).overrides.end() && found->second.active
                                    ? found->second.settings.find("brightness")
                                    : nullptr;
        return value != nullptr ? *value : wxString("none");
    };
    ASSERT_EQ(overrideAt1(), "-40");

    // The run rewrote b (once stamped past 2038): its row is reloaded, with a
    // manager that reads the new file.
    const struct
    {
        // The widths differ from one rewrite to the next, so the manager's width below tells which
        // version of the file it has read.
        int width;
        // An age counts backwards from now, so a negative one lies in the future: 24 * 365 * 20
        // hours is about twenty years ahead.
        std::chrono::seconds age;
    } rewrites[] = {{30, 0s}, {40, -std::chrono::hours(24 * 365 * 20)}};
    for (const auto& rewrite : rewrites) {
        // setProcessing() and PostProcess() enclose the rewrite as they would a run, without one
        // taking place. The file must change between them, since the reload is expected once
        // processing ends.
        m_frame->setProcessing();
        gradientImage(static_cast<size_t>(rewrite.width), 20).write(m_b);
        // Comes after the write, which itself sets the modification time to now.
        setModificationAge(m_b, rewrite.age);
        m_frame->PostProcess(false);
        pumpFor(100ms);
        EXPECT_EQ(overrideAt1(), "-40") << rewrite.width;
        EXPECT_EQ(m_frame->getProcessorManagers().at(1)->inputWidth(), rewrite.width);
    }
    EXPECT_EQ(queuePaths(m_frame), (std::vector<std::string>{realPath(m_a), realPath(m_b)}));
    EXPECT_EQ(m_frame->getInputPanel()->getSelectedImage(), 1);

    // The run moved b: its row takes the new name in place.
    const std::string moved = m_dir.file("moved.png");
    // The file is moved on disk first, so the new name already leads to a file when the row takes
    // it.
    ASSERT_EQ(rename(m_b.c_str(), moved.c_str()), 0);
    // A copy of the name: the row is about to change, and the call needs the old name as it was.
    const wxFileName start = *m_frame->getInputPanel()->getImageFile(1);
    m_frame->getInputPanel()->renameImage(start, wxFileName(fromUtf8(moved)));
    pumpFor(100ms);
    EXPECT_EQ(overrideAt1(), "-40");
    EXPECT_EQ(queuePaths(m_frame), (std::vector<std::string>{realPath(m_a), realPath(moved)}));
    EXPECT_EQ(toUtf8(m_frame->getProcessorManagers().at(1)->inputFile().GetFullPath()), realPath(moved));
    EXPECT_EQ(m_frame->getInputPanel()->getSelectedImage(), 1);
}

TEST_F(MainFrameTest, FilesAreOpenedByTheirKind)
{
    // The capital letters matter: this file is queued like an image and not opened as a workspace.
    // Its content is plain text, so being queued does not depend on a readable image.
    const std::string upper = m_dir.file("photo.QRS");
    writeTextFile(upper, "a file of any format");
    writeTextFile(m_dir.file("noextension"), "x");
    // With one path missing and the other without an extension, nothing is opened and the call
    // reports false.
    EXPECT_FALSE(m_frame->openFiles(pathArray({m_dir.file("missing.png"), m_dir.file("noextension")}), true));
    EXPECT_TRUE(m_frame->openFiles(pathArray({upper, m_a}), true));
    EXPECT_EQ(queuePaths(m_frame), (std::vector<std::string>{realPath(upper), realPath(m_a)}));
}

TEST_F(MainFrameTest, SavedWorkspaceOpensAgainWithQueueJobsOverridesAndSelection)
{
    fill();
    JobPage* page = m_frame->getJobsPanel()->getJobPage(0);
    page->setOverride(1, true);
    setJobSetting(page->getImagePanel(1), "brightness", "-40");
    // Adding images selects the last row, here 1. Choosing row 0 makes sure that the selection
    // found after opening comes from the file.
    m_frame->getInputPanel()->listCtrl->Select(0);
    pumpFor(50ms);
    const std::string path = m_dir.file("trip.qrs");
    ASSERT_TRUE(m_frame->saveWorkspaceFile(path, true));
    EXPECT_EQ(m_frame->GetTitle(), "Quorin - trip.qrs");
    EXPECT_FALSE(m_frame->isModified());
    EXPECT_EQ(m_frame->getRecentFiles(RecentList::Workspaces), (std::vector<std::string>{path}));
    // Taken while the first window still exists, to be compared with what the second one reads.
    const std::vector<JobDescription> saved = m_frame->getJobsPanel()->describeJobs();

    // A window with a workspace file is not free: the application makes another.
    MainFrame* other = wxGetApp().getOrCreateMainFrame();
    ASSERT_NE(other, m_frame);
    // Destroying a top-level window only schedules its deletion, which the pump then carries out.
    // After that m_frame points to nothing, so the rest of the test uses other and the copies made
    // before.
    m_frame->Destroy();
    pumpFor(50ms);
    ASSERT_TRUE(other->openWorkspace(path, true));
    pumpFor(100ms);
    EXPECT_EQ(queuePaths(other), (std::vector<std::string>{realPath(m_a), realPath(m_b)}));
    EXPECT_EQ(other->getInputPanel()->getSelectedImage(), 0);
    const std::vector<JobDescription> read = other->getJobsPanel()->describeJobs();
    // Guards the loop, which indexes both lists by the size of one.
    ASSERT_EQ(read.size(), saved.size());
    for (size_t i = 0; i < read.size(); ++i) {
        EXPECT_EQ(read[i].typeId, saved[i].typeId);
        EXPECT_EQ(read[i].settings, saved[i].settings);
    }
    // at(1) throws when the override did not survive the file, which fails the test as well.
    EXPECT_EQ(read[0].overrides.at(1).settings, saved[0].overrides.at(1).settings);
    // Right after an open the window has no unsaved changes, even once the
    // load's own notifications have arrived.
    EXPECT_FALSE(other->isModified());
    EXPECT_EQ(other->GetTitle(), "Quorin - trip.qrs");
    EXPECT_TRUE(m_answers.shown().empty());
}

TEST_F(MainFrameTest, AWorkspaceInAFolderWhoseNameHoldsAControlCharacterOpensAgain)
{
    fill();
    // The hex escape ends before the p, which is no hex digit, so the name holds the single
    // character 1. XML 1.0 cannot hold that character, not even as a reference, so a path written
    // as it is would make the file unreadable.
    const std::string folder = m_dir.file("trip\x01photos");
    ASSERT_TRUE(makeDirs(folder, 0755));
    const std::string path = folder + "/trip.qrs";
    ASSERT_TRUE(m_frame->saveWorkspaceFile(path, false));
    // This change comes after the save. It gives the recovery file something to keep, and it must
    // be missing from the workspace when that is opened again.
    m_frame->appendJob(findJobType("grayscale"), true);
    pumpFor(50ms);
    ASSERT_TRUE(m_frame->isModified());
    ASSERT_TRUE(m_frame->SaveRecoveryFile(true));
    // The recovery file is still being written when SaveRecoveryFile() returns; reading it before
    // the end could find half a file.
    ASSERT_TRUE(pumpUntil([this] { return !m_frame->isRecoveryWriteRunning(); }, 5s));
    wxXmlDocument recovery;
    EXPECT_TRUE(loadCompressedXmlFile(m_frame->recoveryFilePath(), recovery));

    MainFrame* other = wxGetApp().getOrCreateMainFrame();
    // Answers the question that closing is about to ask: No drops the grayscale job, so the saved
    // file stays as it was.
    m_answers.queueAnswer(wxID_NO);
    m_frame->Close(false);
    pumpFor(50ms);
    ASSERT_TRUE(other->openWorkspace(path, false));
    pumpFor(100ms);
    EXPECT_EQ(queuePaths(other), (std::vector<std::string>{realPath(m_a), realPath(m_b)}));
    EXPECT_EQ(jobTypes(other), (std::vector<std::string>{"brightnessContrast", "output"}));
}

TEST_F(MainFrameTest, AWorkspaceFileThatCannotBeReadChangesNothing)
{
    fill();
    const std::vector<std::string> queue = queuePaths(m_frame);
    const std::vector<std::string> jobs = jobTypes(m_frame);
    writeTextFile(m_dir.file("garbage.qrs"), "not a workspace");
    // One answer for two attempts: the last check expects that just one question was asked.
    m_answers.queueAnswer(wxID_NO);
    EXPECT_FALSE(m_frame->openWorkspace(m_dir.file("garbage.qrs"), true));
    EXPECT_FALSE(m_frame->openWorkspace(m_dir.file("missing.qrs"), true));
    pumpFor(50ms);
    // Compared with the copies taken before: a No to saving gives up the changes for the sake of
    // the new workspace, but as that could not be read, queue and jobs must still be there.
    EXPECT_EQ(queuePaths(m_frame), queue);
    EXPECT_EQ(jobTypes(m_frame), jobs);
    EXPECT_TRUE(m_frame->getRecentFiles(RecentList::Workspaces).empty());
    ASSERT_EQ(m_answers.countWithCaption("Save changes?"), 1u);
}

TEST_F(MainFrameTest, ClosingWithUnsavedChangesAsksAndCancelKeepsEverything)
{
    fill();
    m_answers.queueAnswer(wxID_CANCEL);
    // Close(false) lets the window refuse, and returns false when it did.
    EXPECT_FALSE(m_frame->Close(false));
    ASSERT_EQ(m_answers.shown().size(), 1u);
    EXPECT_EQ(m_answers.shown()[0].caption, "Save changes?");
    EXPECT_EQ(m_answers.shown()[0].message, "Do you want to save changes before quitting?");
    // Gives a deletion that was wrongly scheduled the time to happen before the windows are
    // counted.
    pumpFor(50ms);
    EXPECT_EQ(wxGetApp().getFrames().size(), 1u);
    EXPECT_EQ(queuePaths(m_frame).size(), 2u);
    EXPECT_EQ(jobTypes(m_frame), (std::vector<std::string>{"brightnessContrast", "output"}));
    EXPECT_TRUE(m_frame->isModified());
}

TEST_F(MainFrameTest, AFailedSaveOnCloseKeepsTheOldFileAndTheWindow)
{
    fill();
    const std::string path = m_dir.file("kept.qrs");
    ASSERT_TRUE(m_frame->saveWorkspaceFile(path, false));
    const std::string before = readFile(path);
    m_frame->appendJob(findJobType("grayscale"), true);
    pumpFor(50ms);
    ASSERT_TRUE(m_frame->isModified());

    // Yes means to save first, and that save is the one made to fail below.
    m_answers.queueAnswer(wxID_YES);
    {
        // The limit holds to the end of the block, so it covers the save on closing but not the
        // later reads and checks.
        FileSizeLimit limit(16);
        EXPECT_FALSE(m_frame->Close(false));
    }
    EXPECT_EQ(m_answers.countWithCaption("Save Workspace"), 1u);
    // The old content is whole, so the failed save neither emptied nor shortened the file.
    EXPECT_EQ(readFile(path), before);
    EXPECT_TRUE(m_frame->isModified());
    EXPECT_EQ(wxGetApp().getFrames().size(), 1u);
}

TEST_F(MainFrameTest, DiscardingTheChangesClosesTheWindowAndAFreshOneTakesItsPlace)
{
    fill();
    // Becomes null when the window is deleted, so the test can watch for that without touching a
    // dangling pointer.
    wxWeakRef<MainFrame> frame(m_frame);
    m_answers.queueAnswer(wxID_NO);
    EXPECT_TRUE(m_frame->Close(false));
    // A true result from Close() means that the window agreed; the deletion follows from the event
    // loop.
    EXPECT_TRUE(pumpUntil([&] { return !frame; }, 5s));
    ASSERT_EQ(wxGetApp().getFrames().size(), 1u);
    MainFrame* fresh = wxGetApp().getFrames().front();
    EXPECT_FALSE(fresh->isWorkspaceActive());
    EXPECT_TRUE(fresh->isEmpty());
}

TEST_F(MainFrameTest, ReplacingTheJobListHappensOnlyOnceTheFileWasRead)
{
    fill();
    writeTextFile(m_dir.file("broken.qrj"), "not a job list");
    // The user agrees to the replacement and the jobs stay nevertheless: consent alone must not
    // clear the list while the file may turn out to be unreadable.
    m_answers.queueAnswer(wxID_YES);
    EXPECT_FALSE(m_frame->loadJobListFile(m_dir.file("broken.qrj"), true));
    EXPECT_EQ(jobTypes(m_frame), (std::vector<std::string>{"brightnessContrast", "output"}));
    EXPECT_TRUE(m_frame->getRecentFiles(RecentList::JobLists).empty());

    const std::string list = m_dir.file("gray.qrj");
    // clearJobs() leaves the output job in place, so the saved list ends with it although only
    // grayscale is added here.
    m_frame->clearJobs();
    m_frame->appendJob(findJobType("grayscale"), true);
    ASSERT_TRUE(m_frame->saveJobListFile(list, true));
    m_frame->clearJobs();
    m_frame->appendJob(findJobType("brightnessContrast"), true);
    m_answers.queueAnswer(wxID_YES);
    EXPECT_TRUE(m_frame->loadJobListFile(list, true));
    EXPECT_EQ(jobTypes(m_frame), (std::vector<std::string>{"grayscale", "output"}));
    // One question for the broken file and one for the good one.
    EXPECT_EQ(m_answers.countWithCaption("Replace job list"), 2u);
    EXPECT_EQ(m_frame->getRecentFiles(RecentList::JobLists), (std::vector<std::string>{list}));
}

TEST_F(MainFrameTest, RecentListsPutTheNewestFirstOnceAndKeepTwenty)
{
    for (int i = 0; i < 22; ++i) {
        m_frame->addRecentFile(RecentList::Workspaces, "/w/" + std::to_string(i) + ".qrs");
    }
    // The 22 files before leave 21 down to 2, as 1 and 0 have dropped out. Adding 15 again moves
    // it to the front without making the list longer, so 21 comes second and 2 is still the last.
    m_frame->addRecentFile(RecentList::Workspaces, "/w/15.qrs");
    const std::vector<std::string>& recent = m_frame->getRecentFiles(RecentList::Workspaces);
    ASSERT_EQ(recent.size(), 20u);
    EXPECT_EQ(recent[0], "/w/15.qrs");
    EXPECT_EQ(recent[1], "/w/21.qrs");
    EXPECT_EQ(std::count(recent.begin(), recent.end(), "/w/15.qrs"), 1);
    EXPECT_EQ(recent.back(), "/w/2.qrs");

    m_frame->clearRecentFiles(RecentList::Workspaces);
    EXPECT_TRUE(m_frame->getRecentFiles(RecentList::Workspaces).empty());
    EXPECT_EQ(MainFrame::recentFilesConfigKey(RecentList::JobLists), "/RecentJobLists");
}

// Whatever a file or folder is named, the recent lists and the folders
// kept in the configuration give it back as it is, and the menus show it.
TEST_F(MainFrameTest, RecentListsAndKeptFoldersGiveBackAnyNameWhole)
{
    // Characters with a meaning of their own on the way: wxConfig can expand $NAME and ${NAME} on
    // reading, a backslash escapes in its files, a semicolon may separate entries, and an
    // ampersand marks the shortcut letter in a menu label.
    const std::vector<std::string> names = {"trip;day1.qrs", "$HOME.qrs",   "${USER}-trip.qrs", "back\\slash.qrs",
                                            "\\$HOME.qrs",   "100%.qrs",    " spaced .qrs",     "quote\"d.qrs",
                                            "tab\there.qrs",  "amp & co.qrs"};
    for (const RecentList list : {RecentList::Workspaces, RecentList::JobLists}) {
        std::vector<std::string> newestFirst;
        for (const std::string& name : names) {
            const std::string path = m_dir.file(name);
            m_frame->addRecentFile(list, path);
            // Ten names stay below the limit of twenty, so none of them drops out of the list.
            newestFirst.insert(newestFirst.begin(), path);
        }
        EXPECT_EQ(m_frame->getRecentFiles(list), newestFirst);
        wxMenu* menu = nullptr;
        const int clear = list == RecentList::Workspaces ? CommandIds::ID_CLEAR_RECENT_WORKSPACES : CommandIds::ID_CLEAR_RECENT_JOB_LISTS;
        // Finds the submenu by its clear command, which sits in the same menu as the recent files;
        // FindItem() stores that menu in its second argument.
        ASSERT_NE(m_frame->GetMenuBar()->FindItem(clear, &menu), nullptr);
        std::vector<std::string> shown;
        for (const wxMenuItem* item : menu->GetMenuItems()) {
            if (!item->IsSeparator() && item->GetId() != clear) {
                // The menu shows the newest first, so inserting at the front brings the labels
                // back into the order of names. GetItemLabelText() leaves out the shortcut marks,
                // so a doubled ampersand comes back as one.
                shown.insert(shown.begin(), toUtf8(item->GetItemLabelText()));
            }
        }
        // A menu cannot show a tab: a space stands for it.
        std::vector<std::string> labels = names;
        for (std::string& label : labels) {
            std::replace(label.begin(), label.end(), '\t', ' ');
        }
        EXPECT_EQ(shown, labels);
        m_frame->clearRecentFiles(list);
    }
    wxConfigBase* config = wxConfigBase::Get();
    for (const char* key : {"/AddFolder/Location", "/MonitorProcess/Location"}) {
        for (const std::string& name : names) {
            config->Write(key, fromUtf8(m_dir.file(name)));
            EXPECT_EQ(toUtf8(config->Read(key, wxString())), m_dir.file(name)) << key;
        }
        // The configuration outlives this test, so the key is removed and later tests start
        // without it.
        config->DeleteEntry(key);
    }
}

TEST_F(MainFrameTest, RunFromTheWindowLocksTheQueueAndFollowsUpOnceItEnded)
{
    fill();
    const std::string out = m_dir.file("out");
    // Page 1 is the output job. Its own folder keeps the results apart from the queued photos.
    setJobSetting(m_frame->getJobsPanel()->getJobPage(1)->getGlobalPanel(), "folder", fromUtf8(out));
    wxWeakRef<ProcessDialog> dialog;
    // Looks the button up through the weak reference on each call, as the dialog does not exist
    // yet when this lambda is made.
    auto button = [&](int id) { return wxDynamicCast(dialog->FindWindow(id), wxButton); };
    OutputDialogCloser outputs;
    ModalScript script(
        {{[&] {
              dialog = findChild<ProcessDialog>(m_frame);
              return dialog && dialog->IsShown();
          },
          [&] {
              // The window and the queue are locked as soon as the dialog is shown, before OK
              // starts the run.
              EXPECT_TRUE(m_frame->isProcessing());
              EXPECT_TRUE(m_frame->getInputPanel()->isProcessing());
              click(button(wxID_OK));
          }},
         {[&] { return dialog->outputter() != nullptr && !dialog->outputter()->isRunning() &&
                       button(wxID_OK)->IsEnabled() && outputs.closed() == 1 && dialog->outputDialog() == nullptr; },
          [&] { click(button(wxID_CANCEL)); }}},
        [&] { return dialog.get(); });

    // The script must be ready by now: it acts on the dialog that this call opens.
    m_frame->ProcessDialog();
    EXPECT_TRUE(pumpUntil([&] { return !m_frame->isProcessing(); }, 30s));
    EXPECT_TRUE(script.finished());
    EXPECT_FALSE(m_frame->getInputPanel()->isProcessing());
    EXPECT_TRUE(fileExists(out + "/a-processed.png"));
    EXPECT_TRUE(fileExists(out + "/b-processed.png"));
    // The end of processing and the deletion of the dialog are separate events, so each is waited
    // for.
    EXPECT_TRUE(pumpUntil([&] { return !dialog; }, 5s));
    pumpFor(50ms);
    EXPECT_EQ(queuePaths(m_frame).size(), 2u);
}

TEST_F(MainFrameTest, MonitoringRunsTheJobListOverArrivingFilesWithTheQueueLocked)
{
    fill();
    const std::string watched = m_dir.file("watched");
    makeDirs(watched, 0755);
    wxWeakRef<ProcessMonitorDialog> dialog;
    auto button = [&](int id) { return wxDynamicCast(dialog->FindWindow(id), wxButton); };
    auto monitorList = [&] { return findChild<wxDataViewListCtrl>(dialog.get()); };
    bool lockedWhileShown = false;
    ModalScript script(
        {{[&] {
              dialog = findChild<ProcessMonitorDialog>(m_frame);
              return dialog && dialog->IsShown();
          },
          [&] {
              // Stored here and checked after the dialog is gone, together with the release of the
              // lock.
              lockedWhileShown = m_frame->getInputPanel()->isProcessing();
              EXPECT_EQ(dialog->GetTitle(), "Monitor folder");
              findChild<FolderFilterPanel>(dialog.get())->m_dirPicker->SetPath(fromUtf8(watched));
              EXPECT_TRUE(click(button(wxID_OK)));
              // Written outside the watched folder and then renamed into it: a rename within one
              // file system is a single step, so the monitor cannot come upon a half-written
              // photo.
              writePhoto(m_dir, "arrived.png");
              ASSERT_EQ(rename(m_dir.file("arrived.png").c_str(), (watched + "/arrived.png").c_str()), 0);
          }},
         {[&] { return monitorList()->GetItemCount() >= 1 && monitorList()->GetTextValue(0, 2) == "Done"; },
          [&] {
              // Cancel is clicked twice in this script. This first click stops the monitoring, and
              // Yes answers its question; once OK is enabled again, the second click closes the
              // dialog.
              m_answers.queueAnswer(wxID_YES);
              EXPECT_TRUE(click(button(wxID_CANCEL)));
          }},
         {[&] { return button(wxID_OK)->IsEnabled(); }, [&] { EXPECT_TRUE(click(button(wxID_CANCEL))); }}},
        [&] { return dialog.get(); });
    wxCommandEvent command(wxEVT_MENU, CommandIds::ID_MONITOR_FOLDER);
    m_frame->ProcessWindowEvent(command);
    EXPECT_TRUE(script.finished());
    EXPECT_TRUE(pumpUntil([&] { return !m_frame->isProcessing(); }, 10s));
    EXPECT_TRUE(lockedWhileShown);
    EXPECT_FALSE(m_frame->getInputPanel()->isProcessing());
    // The job list's output job wrote beside the arrived file, and its own
    // output was not taken for a new image.
    EXPECT_TRUE(fileExists(watched + "/arrived-processed.png"));
    // The output lands in the folder being watched. Taken for a new arrival, it would be processed
    // again and again, each time with a longer name.
    EXPECT_FALSE(fileExists(watched + "/arrived-processed-processed.png"));
    EXPECT_EQ(queuePaths(m_frame).size(), 2u);
}

TEST_F(MainFrameTest, HelpImagesAndFoldersOpenThroughTheDesktopsOpener)
{
    fill();
    FakeOpener opener(m_dir);
    const wxString oldBaseUrl = wxConfigBase::Get()->Read("/Web/BaseUrl", wxString());
    wxConfigBase::Get()->Write("/Web/BaseUrl", "http://127.0.0.1:9/");

    const struct
    {
        const char* what;
        std::function<void()> open;
        std::string expected;
    } cases[] = {{"help",
                  [&] {
                      wxCommandEvent help(wxEVT_MENU, CommandIds::ID_HELP);
                      m_frame->ProcessWindowEvent(help);
                  },
                  "http://127.0.0.1:9/app-out/help"},
                 {"image", [&] { m_frame->getInputPanel()->runContextCommand(1, InputPanel::ID_OPEN_IMAGE); },
                  realPath(m_b)},
                 {"folder", [&] { m_frame->openContainingFolder(1); }, realPath(m_dir.path())}};
    for (const auto& c : cases) {
        // nextCall() runs the action and gives back what the opener was handed, with the line
        // break that ends the record.
        EXPECT_EQ(opener.nextCall(c.open), c.expected + "\n") << c.what;
    }
    // The checks in the loop are EXPECTs, which do not leave the test, so a failed case still gets
    // here and the setting is restored.
    wxConfigBase::Get()->Write("/Web/BaseUrl", oldBaseUrl);
}

TEST_F(MainFrameTest, TheSelectedImagePreviewsThroughTheWindowsJobList)
{
    fill();
    PreviewerPanel* previewer = m_frame->getPreviewerPanel();
    m_frame->getInputPanel()->listCtrl->Select(0);
    // Waits for both: an image to compare, and no batch still running that could replace it during
    // the comparison.
    ASSERT_TRUE(pumpUntil([&] {
        return previewer->getPreviewPage()->getAfterImage() != nullptr && previewer->getRunningBatchCount() == 0;
    }, 30s));
    Image* before = previewer->getPreviewPage()->getBeforeImage();
    Image* after = previewer->getPreviewPage()->getAfterImage();
    ASSERT_NE(before, nullptr);
    // Starts from the image the previewer shows as the original, not from the photo on disk, so
    // both sides of the comparison have gone through the same loading. Being a copy, it leaves the
    // shown image unchanged.
    Magick::Image expected(before->magick());
    expected.brightnessContrast(25.0, 0.0);
    EXPECT_LE(maxChannelDifference(after->magick(), expected), 1.0);

    // While a run holds the managers, a changed job renders nothing.
    m_frame->setProcessing();
    setJobSetting(m_frame->getJobsPanel()->getJobPage(0)->getGlobalPanel(), "brightness", "-25");
    // Long enough for a delayed rendering to start, if one had been wrongly scheduled.
    pumpFor(200ms);
    EXPECT_EQ(previewer->getRunningBatchCount(), 0u);
    m_frame->PostProcess(false);
}

TEST_F(MainFrameTest, APresetSavedFromOneWindowLoadsIntoAnotherAndNeverEntersTheRecentLists)
{
    fill();
    // Presets lie outside the temporary folder of the test. With leftovers gone, the list below
    // must hold exactly the one saved here.
    std::filesystem::remove_all(presetFolderPath());
    // The command stays enabled through the workspace's life.
    EXPECT_TRUE(enabled(CommandIds::ID_PRESET_MANAGER));
    {
        // The block ends this manager before the other window makes its own, which therefore has
        // to read the preset from disk.
        JobPresetManager manager(m_frame->getJobsPanel());
        ASSERT_TRUE(manager.savePreset("Brighter"));
    }
    MainFrame* other = wxGetApp().getOrCreateMainFrame();
    ASSERT_NE(other, m_frame);
    other->addImages(pathArray({m_a}));
    // A job of another type, so that there is something to ask about and the result cannot be
    // mistaken for what was there before.
    ASSERT_TRUE(other->appendJob(findJobType("grayscale"), true));
    pumpFor(50ms);
    JobPresetManager manager(other->getJobsPanel());
    ASSERT_EQ(manager.getListBox()->GetCount(), 1u);
    EXPECT_EQ(manager.getListBox()->GetString(0), "Brighter");
    // The window asks whether to replace its jobs, as any import does.
    m_answers.queueAnswer(wxID_YES);
    EXPECT_TRUE(manager.loadPreset(0));
    pumpFor(50ms);
    EXPECT_EQ(m_answers.countWithCaption("Replace job list"), 1u);
    EXPECT_EQ(jobTypes(other), (std::vector<std::string>{"brightnessContrast", "output"}));
    EXPECT_EQ(jobSetting(other, 0, "brightness"), "25");
    EXPECT_TRUE(other->isModified());
    for (MainFrame* frame : {m_frame, other}) {
        EXPECT_TRUE(frame->getRecentFiles(RecentList::JobLists).empty());
    }
}

// The program ends (an exit, the session) while a run goes on: the run
// stops, its dialog ends without summing up, and each window closes after
// its usual question; one that refuses stops the exit.
TEST_F(MainFrameTest, AnExitDuringARunStopsItEndsTheRunDialogAndAsksAsUsual)
{
    // Thirty large photos keep the run busy well after the first is done, which is when the exit
    // is asked for.
    std::vector<std::string> photos;
    for (int i = 0; i < 30; ++i) {
        photos.push_back(writePhoto(m_dir, "p" + std::to_string(i) + ".png", 1200, 800));
    }
    m_frame->addImages(pathArray(photos));
    ASSERT_TRUE(m_frame->appendJob(findJobType("brightnessContrast"), true));
    const std::string out = m_dir.file("out");
    setJobSetting(m_frame->getJobsPanel()->getJobPage(1)->getGlobalPanel(), "folder", fromUtf8(out));
    MainFrame* other = wxGetApp().getOrCreateMainFrame();
    ASSERT_NE(other, m_frame);
    // One queued image is enough to give the second window unsaved changes, and so a question of
    // its own.
    other->addImages(pathArray({writePhoto(m_dir, "other.png")}));
    pumpFor(50ms);

    wxWeakRef<MainFrame> running(m_frame);
    wxWeakRef<ProcessDialog> dialog;
    ModalScript script({{[&] {
                             dialog = findChild<ProcessDialog>(m_frame);
                             return dialog && dialog->IsShown();
                         },
                         [&] { click(wxDynamicCast(dialog->FindWindow(wxID_OK), wxButton)); }},
                        // Once an image is done, so that the run has outputs to show.
                        {[&] {
                             return dialog->outputter() != nullptr && dialog->outputter()->isRunning() &&
                                    rowTask(findChild<wxDataViewListCtrl>(dialog.get()), 0) == "Done";
                         },
                         [&] {
                             // Answers are used in order: No lets the running window close without
                             // saving, and Cancel makes the other window refuse, which calls off
                             // the exit.
                             m_answers.queueAnswer(wxID_NO);
                             m_answers.queueAnswer(wxID_CANCEL);
                             // Deferred to the event loop, so that the windows are not closed from
                             // within the script's own step, while the run dialog is still in use.
                             wxGetApp().CallAfter([] { wxGetApp().closeAllFrames(false); });
                         }}},
                       [&] { return dialog.get(); });
    m_frame->ProcessDialog();

    EXPECT_TRUE(script.finished());
    // The window can go only after its run has stopped and its dialog has ended, hence the long
    // wait.
    ASSERT_TRUE(pumpUntil([&] { return !running; }, 30s));
    EXPECT_EQ(wxGetApp().getFrames(), (std::vector<MainFrame*>{other}));
    // The refusal must also take back the exiting state, or the window that is left would go on in
    // a program that believes it is ending.
    EXPECT_FALSE(wxGetApp().isExiting());
    EXPECT_EQ(m_answers.countWithCaption("Save changes?"), 2u);
    EXPECT_EQ(m_answers.countWithCaption("Finished processing"), 0u);
    EXPECT_EQ(m_answers.countWithCaption("Processing aborted"), 0u);
    // Fewer outputs than the thirty photos: the run was cut short and not merely waited for.
    EXPECT_LT(folderEntries(out).size(), photos.size());
}
