// SPDX-License-Identifier: GPL-3.0-or-later
// Crash recovery as the windows and the start-up do it: each window keeps a
// recovery file of its own while its workspace has unsaved changes, written
// off the GUI thread, and a start restores what an earlier run left behind.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <set>
#include <sstream>

#include <gtest/gtest.h>
#include <wx/weakref.h>

#include "gui/documents/RecoveryFile.h"
#include "gui/documents/WorkspaceDocument.h"
#include "support/app_test_support.h"
#include "support/encoded_documents.h"

using namespace std::chrono_literals;

namespace {

// Compared with the whole text of the question that is shown, so a change of wording in the
// application has to be made here as well.
const char* const recoveryQuestion =
    "The application detected that Quorin wasn't closed correctly last time. Do you want to recover previous session?";

// The queue, the jobs with their settings and the overrides, as text.
std::string workspaceOf(MainFrame* frame)
{
    // Plain text outlives the window it was taken from, so a workspace restored later can be
    // compared with one whose window is already deleted. The order of images and jobs counts: the
    // same two jobs swapped give another text. Title, workspace path and modified mark are not
    // part of it and are checked on their own.
    std::ostringstream out;
    for (const std::string& path : queuePaths(frame)) {
        out << "image " << path << "\n";
    }
    for (const JobDescription& job : frame->getJobsPanel()->describeJobs()) {
        out << "job " << job.typeId << "\n";
        for (const auto& entry : job.settings) {
            out << "  " << entry.first << " = " << toUtf8(entry.second) << "\n";
        }
        for (const auto& image : job.overrides) {
            for (const auto& entry : image.second.settings) {
                out << "  image " << image.first << ": " << entry.first << " = " << toUtf8(entry.second) << "\n";
            }
        }
    }
    return out.str();
}

// A recovery write runs on another thread, so call this between SaveRecoveryFile and a look at the
// disk. It keeps handling events while it waits, gives false when a write still runs after ten
// seconds, and true when none was started.
[[nodiscard]] bool settled(MainFrame* frame)
{
    return pumpUntil([frame] { return !frame->isRecoveryWriteRunning(); }, 10s);
}

// The tests share one recovery folder, whose files outlive a test. SetUp therefore deletes it as a
// whole, so that a file one test leaves in place is not offered for recovery in the next.
class RecoveryTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The folder itself goes too, and a missing one is no error. A test that puts a file there
        // directly has to create the folder first.
        std::filesystem::remove_all(RecoveryFile::folderPath());
        m_a = writePhoto(m_dir, "a.png");
        m_b = writePhoto(m_dir, "b.png");
        m_c = writePhoto(m_dir, "c.png");
    }

    // A started workspace with unsaved changes: two images, a brightness job
    // overridden for the second image, and the pinned output job.
    MainFrame* unsavedWindow()
    {
        MainFrame* frame = wxGetApp().getOrCreateMainFrame();
        frame->addImages(pathArray({m_a, m_b}));
        EXPECT_TRUE(frame->appendJob(findJobType("brightnessContrast"), true));
        JobPage* page = frame->getJobsPanel()->getJobPage(0);
        setJobSetting(page->getGlobalPanel(), "brightness", "25");
        // Images count from 0, so 1 is b.png. Its override is switched on before its panel is set,
        // which leaves 25 for the job and -40 for that image.
        page->setOverride(1, true);
        setJobSetting(page->getImagePanel(1), "brightness", "-40");
        pumpFor(50ms);
        EXPECT_TRUE(frame->isModified());
        return frame;
    }

    // What a killed run leaves: the window's workspace under a name of that
    // run. The window goes as with the run, its own file with it.
    std::string leaveBehind(MainFrame* frame, const std::string& name)
    {
        // The document is built from the live window, so it has to be written before the window is
        // deleted.
        WorkspaceDocument document;
        frame->buildWorkspaceDocument(document, frame->getWorkspacePath());
        const std::string path = RecoveryFile::folderPath() + "/" + name;
        EXPECT_TRUE(RecoveryFile::write(document, path));
        // Deleted without Close, so the unsaved changes raise no question and no answer needs to
        // be queued.
        delete frame;
        pumpFor(20ms);
        return path;
    }

    void discard(MainFrame* frame)
    {
        // The toolkit destroys a closed window later, from the event loop. The weak reference
        // turns null at that moment, which tells the wait below that the window is really gone.
        wxWeakRef<MainFrame> closing(frame);
        // A window without changes asks nothing, and an answer queued for it would be left over
        // for a later question.
        if (frame->isModified()) {
            m_answers.queueAnswer(wxID_NO);
        }
        frame->Close(false);
        EXPECT_TRUE(pumpUntil([&] { return !closing; }, 5s));
    }

    std::set<std::string> recoveryFiles() const
    {
        // As a set, since the order in which the files are listed does not matter to the tests.
        const std::vector<std::string> files = RecoveryFile::listFiles();
        return std::set<std::string>(files.begin(), files.end());
    }

    // Members are destroyed from the last to the first, so m_dir and m_answers are gone before
    // m_cleanup. Moving one changes what the others still find at the end of a test.
    FramesCleanup m_cleanup;
    MessageBoxAnswers m_answers;
    TempDir m_dir;
    std::string m_a;
    std::string m_b;
    std::string m_c;
};

} // namespace

TEST_F(RecoveryTest, OnlyAStartedWorkspaceWithUnsavedChangesKeepsARecoveryFile)
{
    // Marked modified before its workspace started: nothing to keep.
    MainFrame* idle = wxGetApp().getOrCreateMainFrame();
    idle->setModified(true);
    EXPECT_FALSE(idle->SaveRecoveryFile(false));
    // Started, never changed.
    MainFrame* untouched = wxGetApp().getOrCreateMainFrame();
    ASSERT_NE(untouched, idle);
    untouched->StartWorkspace();
    pumpFor(50ms);
    EXPECT_FALSE(untouched->SaveRecoveryFile(false));
    EXPECT_TRUE(recoveryFiles().empty());

    MainFrame* frame = unsavedWindow();
    const std::string path = frame->recoveryFilePath();
    // The steps run in this order on one window, each starting from the state the one before it
    // left. "written" is what SaveRecoveryFile returns, "exists" whether the file is there
    // afterwards: "no change since" writes nothing yet keeps the file, while "saved" writes
    // nothing and removes it.
    const struct
    {
        const char* step;
        std::function<void()> change;
        bool written;
        bool exists;
    } steps[] = {
        {"changed", [] {}, true, true},
        {"no change since", [] {}, false, true},
        {"saved", [&] { ASSERT_TRUE(frame->saveWorkspaceFile(m_dir.file("trip.qrs"), false)); }, false, false},
        {"changed again", [&] { frame->appendJob(findJobType("grayscale"), true); }, true, true},
        {"nothing unsaved any more", [&] { frame->setModified(false); }, false, false},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.step);
        s.change();
        pumpFor(50ms);
        EXPECT_EQ(frame->SaveRecoveryFile(false), s.written);
        ASSERT_TRUE(settled(frame));
        EXPECT_EQ(fileExists(path), s.exists);
    }
    EXPECT_EQ(recoveryFiles(), std::set<std::string>());
    frame->appendJob(findJobType("grayscale"), true);
    pumpFor(50ms);
    ASSERT_TRUE(frame->SaveRecoveryFile(false));
    ASSERT_TRUE(settled(frame));
    WorkspaceDocument read;
    ASSERT_TRUE(read.load(path));
    // The recovery file records the path of the workspace it stands for, not its own, so that a
    // restored window can go on under trip.qrs.
    EXPECT_EQ(read.path, m_dir.file("trip.qrs"));
    // Brightness and the pinned output job from unsavedWindow make two, the grayscale job of
    // "changed again" is the third and the one appended just above the fourth.
    EXPECT_EQ(read.jobs.size(), 4u);
}

TEST_F(RecoveryTest, TwoWindowsKeepFilesOfTheirOwnAndAForcedCloseKeepsTheLatestChanges)
{
    MainFrame* first = unsavedWindow();
    MainFrame* second = wxGetApp().getOrCreateMainFrame();
    ASSERT_NE(second, first);
    second->addImages(pathArray({m_c}));
    pumpFor(50ms);
    for (MainFrame* frame : {first, second}) {
        ASSERT_TRUE(frame->SaveRecoveryFile(false));
        ASSERT_TRUE(settled(frame));
    }
    const std::string firstPath = first->recoveryFilePath();
    const std::string secondPath = second->recoveryFilePath();
    EXPECT_NE(firstPath, secondPath);
    // The process id stands between dashes in the path: a process 4711 needs "-4711-" in it.
    EXPECT_NE(firstPath.find("-" + std::to_string(getpid()) + "-"), std::string::npos);
    EXPECT_EQ(recoveryFiles(), (std::set<std::string>{firstPath, secondPath}));

    // Changed after the last look and closed by force (the session ends): no
    // question, and the file holds the change.
    first->appendJob(findJobType("grayscale"), true);
    pumpFor(50ms);
    // Taken before the close, as the window cannot be asked afterwards. SaveRecoveryFile is not
    // called after the grayscale job was added, so the close itself has to write it.
    const std::string expected = workspaceOf(first);
    wxWeakRef<MainFrame> closing(first);
    // True forces the close, which the window cannot veto; discard passes false and goes through
    // the question.
    EXPECT_TRUE(first->Close(true));
    EXPECT_TRUE(pumpUntil([&] { return !closing; }, 5s));
    EXPECT_TRUE(m_answers.shown().empty());
    EXPECT_EQ(recoveryFiles(), (std::set<std::string>{firstPath, secondPath}));

    // The other window deletes its own file only.
    discard(second);
    EXPECT_EQ(recoveryFiles(), std::set<std::string>{firstPath});

    // The kept file restores the workspace as it was at the close.
    m_answers.queueAnswer(wxID_OK);
    ASSERT_EQ(MainFrame::recoverSessions(true), 1);
    ASSERT_EQ(wxGetApp().getFrames().size(), 1u);
    EXPECT_EQ(workspaceOf(wxGetApp().getFrames()[0]), expected);
}

TEST_F(RecoveryTest, OkRestoresEachReadableFileInAWindowOfItsOwnAndRefusesTheOthers)
{
    // Two workspaces of a killed run: one never saved, one saved as trip.qrs
    // and changed since.
    MainFrame* unsaved = unsavedWindow();
    const std::string unsavedText = workspaceOf(unsaved);
    const std::string leftUnsaved = leaveBehind(unsaved, "-201-4000-1-1.quorinrecovery");
    MainFrame* saved = wxGetApp().getOrCreateMainFrame();
    saved->addImages(pathArray({m_c}));
    ASSERT_TRUE(saved->saveWorkspaceFile(m_dir.file("trip.qrs"), false));
    saved->appendJob(findJobType("grayscale"), true);
    pumpFor(50ms);
    const std::string savedText = workspaceOf(saved);
    const std::string leftSaved = leaveBehind(saved, "-202-4000-1-2.quorinrecovery");
    // A damaged file, a job-list file that is no workspace, and a workspace
    // in UTF-16 nested beyond what the parser survives.
    const std::string folder = RecoveryFile::folderPath();
    writeTextFile(folder + "/-203-4000-1-3.quorinrecovery", "not compressed, not XML");
    MainFrame* lists = wxGetApp().getOrCreateMainFrame();
    lists->appendJob(findJobType("grayscale"), true);
    // A well-formed file under a recovery name: it has to be refused for its content, as neither
    // its name nor a failure to read it gives it away.
    ASSERT_TRUE(lists->saveJobListFile(folder + "/-204-4000-1-4.quorinrecovery", false));
    // Gone before the recovery, so that the windows counted below are the restored ones.
    delete lists;
    writeTextFile(folder + "/-205-4000-1-5.quorinrecovery", compress(hiddenlyNestedUtf16("workspace", 300000, false)));
    m_answers.queueAnswer(wxID_OK);
    const std::set<std::string> refused = {folder + "/-203-4000-1-3.quorinrecovery",
                                           folder + "/-204-4000-1-4.quorinrecovery",
                                           folder + "/-205-4000-1-5.quorinrecovery"};

    // Five files lie in the folder, two restorable and three refused; the result counts the
    // restored ones.
    EXPECT_EQ(MainFrame::recoverSessions(true), 2);
    ASSERT_EQ(m_answers.shown().size(), 1u) << "one question for all files";
    EXPECT_EQ(m_answers.shown()[0].caption, "Recovery");
    EXPECT_EQ(m_answers.shown()[0].message, recoveryQuestion);

    const std::vector<MainFrame*> frames = wxGetApp().getFrames();
    ASSERT_EQ(frames.size(), 2u);
    // Keyed by content, since the order in which the files are restored is not fixed here.
    std::map<std::string, MainFrame*> byWorkspace;
    for (MainFrame* frame : frames) {
        pumpFor(50ms);
        byWorkspace[workspaceOf(frame)] = frame;
        EXPECT_TRUE(frame->isModified());
        EXPECT_TRUE(frame->isWorkspaceActive());
        EXPECT_TRUE(frame->IsShown());
    }
    ASSERT_EQ(byWorkspace.count(unsavedText), 1u);
    ASSERT_EQ(byWorkspace.count(savedText), 1u);
    EXPECT_EQ(byWorkspace[unsavedText]->GetTitle(), "Quorin - Untitled workspace *");
    EXPECT_EQ(byWorkspace[savedText]->GetTitle(), "Quorin - trip.qrs *");
    EXPECT_EQ(byWorkspace[savedText]->getWorkspacePath(), m_dir.file("trip.qrs"));

    // Each restored file became its window's own; the refused ones stay as they were.
    std::set<std::string> expected = refused;
    for (MainFrame* frame : frames) {
        // The restored workspaces now lie under the new windows' own paths, so two of these and
        // the three refused files make five.
        expected.insert(frame->recoveryFilePath());
    }
    EXPECT_EQ(recoveryFiles(), expected);
    EXPECT_FALSE(fileExists(leftUnsaved));
    EXPECT_FALSE(fileExists(leftSaved));
    EXPECT_EQ(readFile(folder + "/-203-4000-1-3.quorinrecovery"), "not compressed, not XML");

    // The first look writes each window's file anew; closing without saving deletes it.
    for (MainFrame* frame : frames) {
        EXPECT_TRUE(frame->SaveRecoveryFile(false));
        ASSERT_TRUE(settled(frame));
        WorkspaceDocument read;
        ASSERT_TRUE(read.load(frame->recoveryFilePath()));
    }
    for (MainFrame* frame : frames) {
        discard(frame);
    }
    EXPECT_EQ(recoveryFiles(), refused);
}

TEST_F(RecoveryTest, CancelLeavesEveryFileForTheNextStartAndNoFilesAskNothing)
{
    EXPECT_EQ(MainFrame::recoverSessions(true), 0);
    EXPECT_TRUE(m_answers.shown().empty());

    MainFrame* frame = unsavedWindow();
    const std::string left = leaveBehind(frame, "-201-4000-1-1.quorinrecovery");
    // Kept to show that Cancel leaves the file's bytes alone and not just its name.
    const std::string content = readFile(left);
    m_answers.queueAnswer(wxID_CANCEL);
    EXPECT_EQ(MainFrame::recoverSessions(true), 0);
    EXPECT_EQ(m_answers.countWithCaption("Recovery"), 1u);
    EXPECT_TRUE(wxGetApp().getFrames().empty());
    EXPECT_EQ(recoveryFiles(), std::set<std::string>{left});
    EXPECT_EQ(readFile(left), content);
}

TEST_F(RecoveryTest, AtStartUpFilesNamedOnTheCommandLineGetAWindowBesideTheRestoredOnes)
{
    MainFrame* frame = unsavedWindow();
    const std::string restoredText = workspaceOf(frame);
    leaveBehind(frame, "-201-4000-1-1.quorinrecovery");
    // Named before the splash screen closes, as a command line would be; the window for them is
    // looked for after onSplashClosed.
    wxGetApp().openFiles(pathArray({m_c}));
    m_answers.queueAnswer(wxID_OK);

    wxCloseEvent splashClosed(wxEVT_CLOSE_WINDOW);
    wxGetApp().onSplashClosed(splashClosed);
    pumpFor(100ms);
    const std::vector<MainFrame*> frames = wxGetApp().getFrames();
    ASSERT_EQ(frames.size(), 2u);
    // The restored window comes first and the one for the named files second. The queue holds
    // resolved paths, hence realPath for the comparison.
    EXPECT_EQ(workspaceOf(frames[0]), restoredText);
    EXPECT_EQ(queuePaths(frames[1]), std::vector<std::string>{realPath(m_c)});
}

TEST_F(RecoveryTest, WhenNoFileCanBeRestoredTheStartGoesOnWithAFreshWindow)
{
    // SetUp removed the folder, and the damaged file is written straight into it.
    ASSERT_TRUE(RecoveryFile::createFolder());
    writeTextFile(RecoveryFile::folderPath() + "/-203-4000-1-3.quorinrecovery", "damaged");
    m_answers.queueAnswer(wxID_OK);
    wxCloseEvent splashClosed(wxEVT_CLOSE_WINDOW);
    wxGetApp().onSplashClosed(splashClosed);
    const std::vector<MainFrame*> frames = wxGetApp().getFrames();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_FALSE(frames[0]->isModified());
    EXPECT_TRUE(frames[0]->isEmpty());
    // The damaged file is still there: a failed restore does not delete it.
    EXPECT_EQ(recoveryFiles().size(), 1u);
}
