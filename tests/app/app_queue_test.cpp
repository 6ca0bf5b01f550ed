// SPDX-License-Identifier: GPL-3.0-or-later
// The queue of a main window at scale, following its files across a run,
// and telling in one message what a command of the user could not open.
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/dataview.h>
#include <wx/filepicker.h>
#include <wx/weakref.h>

#include "gui/controls/FolderFilterPanel.h"
#include "gui/controls/Headerbox.h"
#include "gui/controls/Thumbviewer.h"
#include "gui/dialogs/AddFolderDialog.h"
#include "gui/documents/WorkspaceDocument.h"
#include "gui/queue/InputFileDropTarget.h"
#include "gui/run/ProcessDialog.h"
#include "support/app_test_support.h"
#include "support/document_test_support.h"
#include "support/output_dialog_support.h"

using namespace std::chrono_literals;

namespace {

// A compressed file of the root given holding count jobs of the type.
std::string fileOfJobs(const char* root, size_t count, const char* type)
{
    // A count of 2 with root "workspace" and type "crop" gives <workspace><jobs><job
    // type="crop"/><job type="crop"/></jobs></workspace> before compression. The jobs carry no
    // settings.
    std::string xml = std::string("<") + root + "><jobs>";
    for (size_t i = 0; i < count; ++i) {
        xml += std::string("<job type=\"") + type + "\"/>";
    }
    return compress(xml + "</jobs></" + root + ">");
}

} // namespace

namespace {

// Confirms the folder import dialog as it comes up, noting the folder it shows.
class FolderImportAnswer : public wxModalDialogHook
{
public:
    // Registering puts the hook in front of modal dialogs for as long as this object lives; the
    // base destructor takes it out again.
    FolderImportAnswer() { Register(); }
    std::vector<std::string> shownFolders;

protected:
    // wxWidgets calls this before a dialog is shown modally. Any result but wxID_NONE becomes the
    // result of ShowModal, and the dialog does not appear.
    int Enter(wxDialog* dialog) override
    {
        AddFolderDialog* folderDialog = dynamic_cast<AddFolderDialog*>(dialog);
        if (folderDialog == nullptr) {
            // Other dialogs go on as usual.
            return wxID_NONE;
        }
        // Read now, while the dialog certainly exists; afterwards it belongs to the caller, which
        // may destroy it.
        shownFolders.push_back(toUtf8(folderDialog->getFilterPanel()->m_dirPicker->GetPath()));
        return wxID_OK;
    }
    // Pure virtual in the base class, so it needs a body even with nothing to do.
    void Exit(wxDialog*) override {}
};

// Gives each test a main window, recorded message box answers and a temporary folder. Members are
// destroyed in reverse order, so the folder goes first and the window cleanup last.
class QueueTest : public testing::Test
{
protected:
    void SetUp() override { m_frame = wxGetApp().getOrCreateMainFrame(); }
    // Runs before the members are destroyed, so no thumbnail worker is still reading when the
    // temporary folder goes. The count is static and covers the workers of every strip.
    void TearDown() override { EXPECT_TRUE(pumpUntil([] { return Thumbviewer::runningWorkers() == 0; }, 30s)); }

    InputPanel* queue() const { return m_frame->getInputPanel(); }
    // The one message box shown, or an empty text when there was none or several.
    wxString onlyMessage() const
    {
        return m_answers.shown().size() == 1 ? m_answers.shown()[0].message : wxString();
    }
    // The brightness the first job overrides for the image at this row, or "none" when the row has
    // no override, an inactive one, or one without that setting. It needs at least one job, as
    // at(0) throws otherwise.
    wxString overrideAt(int image) const
    {
        const std::vector<JobDescription> jobs = m_frame->getJobsPanel()->describeJobs();
        const auto found = jobs.at(0).overrides.find(image);
        const wxString* value = found != jobs.at(0).overrides.end() && found->second.active
                                    ? found->second.settings.find("brightness")
                                    : nullptr;
        // The value points into the local job list, so it is copied out before that list is
        // destroyed.
        return value != nullptr ? *value : wxString("none");
    }

    FramesCleanup m_cleanup;
    MessageBoxAnswers m_answers;
    TempDir m_dir;
    MainFrame* m_frame = nullptr;
};

} // namespace

TEST_F(QueueTest, AWorkspaceOfTenThousandImagesOpensWithItsStripLaidOutOnce)
{
    // One small picture under ten thousand names.
    Magick::Image picture = gradientImage(16, 12);
    // The format has to be set before writing to a blob, which has no file extension to tell it.
    // Encoding once and copying the bytes keeps ten thousand files cheap to make.
    picture.magick("PNG");
    Magick::Blob blob;
    picture.write(&blob);
    WorkspaceDocument document;
    const int count = 10000;
    for (int i = 0; i < count; ++i) {
        const std::string path = m_dir.file("p" + std::to_string(i) + ".png");
        // The temporary stream closes at the end of the statement, so each file is complete before
        // the next one starts.
        std::ofstream(path, std::ios::binary)
            .write(static_cast<const char*>(blob.data()), static_cast<std::streamsize>(blob.length()));
        // The flag marks one image as selected, the last but one (9998), far from where the strip
        // starts.
        document.images.push_back(WorkspaceImage{path, i == count - 2});
    }
    const std::string workspace = m_dir.file("large.qrs");
    ASSERT_TRUE(document.save(workspace));

    // A shown window whose strip shows already: what the open lays out is its own.
    m_frame->addImages(pathArray({writePhoto(m_dir, "first.png")}));
    pumpFor(200ms);
    Thumbviewer* strip = queue()->getThumbviewer();
    // The count so far is the baseline: the open may add one layout, not one for each image.
    const int layouts = strip->getLayoutCount();
    // The picture just added leaves the window modified, so opening asks about saving; No lets the
    // open go on.
    m_answers.queueAnswer(wxID_NO);
    ASSERT_TRUE(m_frame->openWorkspace(workspace, false));
    pumpFor(50ms);
    EXPECT_TRUE(m_frame->IsShown());
    ASSERT_EQ(queue()->getImageCount(), count);
    EXPECT_EQ(strip->getLayoutCount(), layouts + 1);
    EXPECT_EQ(queue()->getHeader()->getTitle()->GetLabel(), "Image Queue (10000)");
    EXPECT_EQ(queue()->getSelectedImage(), count - 2);
    EXPECT_EQ(m_frame->getProcessorManagers().size(), static_cast<size_t>(count));
    // The selected cell is brought into view at the far end of the strip.
    const wxRect selected = strip->getItemRect(count - 2);
    // Left edge not before 0 and right edge within the client width: the cell is wholly visible,
    // not just touched by the scroll position.
    EXPECT_GE(selected.x, 0);
    EXPECT_LE(selected.GetRight(), strip->getScrolledWindow()->GetClientSize().x);

    // Every file is queued once, whatever adds it again.
    wxArrayString again;
    for (const WorkspaceImage& image : document.images) {
        again.Add(fromUtf8(image.path));
    }
    // All ten thousand paths are in the queue already, so the count must stay as it is.
    m_frame->addImages(again);
    EXPECT_EQ(queue()->getImageCount(), count);

    // The thumbnails fill in afterwards, and lay nothing out again.
    ASSERT_TRUE(pumpUntil([strip] { return strip->getThumbnail(count - 1).IsOk(); }, 120s));
    // Workers can finish out of order, so the last thumbnail being there does not mean that the
    // others are.
    ASSERT_TRUE(pumpUntil([] { return Thumbviewer::runningWorkers() == 0; }, 120s));
    EXPECT_EQ(queue()->getImageCount(), count);
    EXPECT_EQ(strip->getLayoutCount(), layouts + 1);
    EXPECT_EQ(m_answers.countWithCaption("Error"), 0u);
}

TEST_F(QueueTest, AFileRenamedOnDiskKeepsItsRowAndItsOverride)
{
    runInsideEventLoop([&] {
        const std::string a = realPath(writePhoto(m_dir, "a.png")), b = realPath(writePhoto(m_dir, "b.png"));
        m_frame->addImages(pathArray({a, b}));
        ASSERT_TRUE(m_frame->appendJob(findJobType("brightnessContrast"), true));
        JobPage* page = m_frame->getJobsPanel()->getJobPage(0);
        // The override is switched on first; the image's own panel then takes a value apart from
        // the job's common settings.
        page->setOverride(1, true);
        setJobSetting(page->getImagePanel(1), "brightness", "-40");
        pumpFor(50ms);
        // Checked before the rename, so that a later mismatch can only come from the rename.
        ASSERT_EQ(overrideAt(1), "-40");

        // Built from the resolved folder, because the new name does not exist on disk yet.
        const std::string renamed = realPath(m_dir.path()) + "/renamed.png";
        ASSERT_EQ(std::rename(b.c_str(), renamed.c_str()), 0);
        // The new name must stand at row 1, where the old one was; removing the row and adding the
        // file again would lose the override checked next.
        ASSERT_TRUE(pumpUntil([&] { return queuePaths(m_frame) == std::vector<std::string>{a, renamed}; }, 10s));
        EXPECT_EQ(overrideAt(1), "-40");
        // The processor manager of the row must follow too, since the input file is read from
        // there.
        EXPECT_EQ(toUtf8(m_frame->getProcessorManagers().at(1)->inputFile().GetFullPath()), renamed);
    });
}

TEST_F(QueueTest, WhatChangedOnDiskDuringARunIsFollowedWhenItEndsAndARenameKeepsTheOverrides)
{
    runInsideEventLoop([&] {
        const std::string a = realPath(writePhoto(m_dir, "a.png")), b = realPath(writePhoto(m_dir, "b.png")),
                          c = realPath(writePhoto(m_dir, "c.png"));
        m_frame->addImages(pathArray({a, b, c}));
        ASSERT_TRUE(m_frame->appendJob(findJobType("brightnessContrast"), true));
        JobPage* page = m_frame->getJobsPanel()->getJobPage(0);
        page->setOverride(1, true);
        setJobSetting(page->getImagePanel(1), "brightness", "-40");
        pumpFor(50ms);
        ASSERT_EQ(overrideAt(1), "-40");

        // Puts the window into its processing state without a real run, which holds the queue
        // while the files change.
        m_frame->setProcessing();
        const std::string renamed = realPath(m_dir.path()) + "/renamed.png";
        // Three kinds of change at once: b gets a new name, a disappears and c is overwritten with
        // a picture of another size.
        ASSERT_EQ(std::rename(b.c_str(), renamed.c_str()), 0);
        ASSERT_EQ(std::remove(a.c_str()), 0);
        gradientImage(30, 20).write(c);
        // Four settling periods are long enough for the changes to show up in the queue if the run
        // did not hold them back.
        pumpFor(std::chrono::milliseconds(4 * InputPanel::settleMilliseconds));
        EXPECT_EQ(queuePaths(m_frame), (std::vector<std::string>{a, b, c}));

        // Ends the processing state, and with it the hold on the changes gathered meanwhile.
        m_frame->PostProcess(false);
        ASSERT_TRUE(pumpUntil([&] { return queuePaths(m_frame).size() == 2; }, 10s));
        EXPECT_EQ(queuePaths(m_frame), (std::vector<std::string>{renamed, c}));
        // With a gone, the renamed file moves from row 1 to row 0, and its override has to move
        // along with it.
        EXPECT_EQ(overrideAt(0), "-40") << "the renamed row kept its override while the row before it went";
        // The width of 30 is that of the overwritten file, so c was read again although its path
        // stayed the same.
        EXPECT_EQ(m_frame->getProcessorManagers().at(1)->inputWidth(), 30);
        // A file that vanished takes its row with it silently; it is not reported as an error.
        EXPECT_TRUE(m_answers.shown().empty());
    });
}

TEST_F(QueueTest, ADropNamesEveryFileItCouldNotOpenOrQueueInOneMessage)
{
    const std::string good = writePhoto(m_dir, "good.png");
    writeTextFile(m_dir.file("notes.jpg"), "not an image");
    // The length is given because the text holds zero bytes, at the first of which a plain C
    // string would end: 4 for RIFF, 4 for the size, 8 for the rest make 16.
    writeTextFile(m_dir.file("photo.webp"), std::string("RIFF\x1a\0\0\0WEBPVP8 ", 16));
    writeTextFile(m_dir.file("README"), "no extension");
    writeTextFile(m_dir.file("broken.qrs"), "not a workspace");
    writeTextFile(m_dir.file("broken.qrj"), "not a job list");
    // One job over the limit, in a file that is otherwise well formed, so that the limit is the
    // reason given.
    writeTextFile(m_dir.file("long.qrj"), fileOfJobs("preset", maxJobsInFile + 1, "resize"));
    const std::string missing = m_dir.file("missing.png");
    // The images come first; the workspace then asks about their changes.
    m_answers.queueAnswer(wxID_NO);
    InputFileDropTarget target(m_frame);
    // Eight paths go in and one of them is good, which gives the 7 files of the message.
    EXPECT_TRUE(target.OnDropFiles(0, 0,
                                   pathArray({good, m_dir.file("notes.jpg"), m_dir.file("photo.webp"),
                                              m_dir.file("README"), missing,
                                              m_dir.file("broken.qrs"), m_dir.file("broken.qrj"),
                                              m_dir.file("long.qrj")})));
    // The verdict on the images comes after the drop has returned, so the message has to be waited
    // for.
    ASSERT_TRUE(pumpUntil([this] { return m_answers.countWithCaption("Error") > 0; }, 30s));
    // Leaves time for a second message to show up, which the count below would then catch.
    pumpFor(100ms);
    ASSERT_EQ(m_answers.countWithCaption("Error"), 1u);
    ASSERT_EQ(m_answers.shown().size(), 2u);
    EXPECT_EQ(m_answers.shown()[0].caption, "Save changes?");
    // Images that got as far as being read are named by their resolved path, the others by the
    // path as it was dropped.
    const wxString expectedLines[] = {
        fromUtf8(realPath(m_dir.file("notes.jpg"))) + ": Unable to read image",
        fromUtf8(realPath(m_dir.file("photo.webp"))) + ": Format not supported (WEBP)",
        fromUtf8(m_dir.file("README")) + ": Not an image: the file has no extension",
        fromUtf8(missing) + ": File not found",
        fromUtf8(m_dir.file("broken.qrs")) + ": Not a workspace file, or damaged",
        fromUtf8(m_dir.file("broken.qrj")) + ": Not a job list file, or damaged",
        fromUtf8(m_dir.file("long.qrj")) + ": A job list holds at most 64 jobs."};
    const wxString message = m_answers.shown()[1].message;
    EXPECT_TRUE(message.StartsWith("These 7 files could not be opened or added to the queue:")) << message;
    for (const wxString& line : expectedLines) {
        // The leading line break makes sure that each file starts a line of its own; the order of
        // the lines is left open.
        EXPECT_TRUE(message.Contains("\n" + line)) << line << "\nin\n" << message;
    }
    // The unreadable images must leave no rows behind.
    EXPECT_EQ(queuePaths(m_frame), std::vector<std::string>{realPath(good)});
}

// The drop stands for every command that opens files by their kind (the
// command line, the start dialog's templates and recent files): a document
// the parser would decode from UTF-16 is refused unread, saying why.
TEST_F(QueueTest, ADroppedWorkspaceOrJobListNotInUtf8IsRefusedSayingSo)
{
    const std::string workspace = m_dir.file("nested.qrs");
    const std::string jobList = m_dir.file("wide.qrj");
    writeTextFile(workspace, compress(hiddenlyNestedUtf16("workspace", 300000, true)));
    // Apart from its encoding this is a valid job list, with a byte order mark in front, so only
    // the encoding can be the reason for refusing it.
    writeTextFile(jobList, compress(encodeText(U"\uFEFF<preset><jobs><job type=\"resize\"/></jobs></preset>",
                                               TextEncoding::utf16le)));
    InputFileDropTarget target(m_frame);
    EXPECT_TRUE(target.OnDropFiles(0, 0, pathArray({workspace, jobList})));
    ASSERT_TRUE(pumpUntil([this] { return m_answers.countWithCaption("Error") > 0; }, 30s));
    pumpFor(100ms);
    // Empty when several boxes came up, so the checks below also prove that both files share one
    // message.
    const wxString message = onlyMessage();
    EXPECT_TRUE(message.Contains("\n" + fromUtf8(jobList) + ": The file is not in UTF-8")) << message;
    EXPECT_TRUE(message.Contains("\n" + fromUtf8(workspace) + ": The file is not in UTF-8")) << message;
    // The resize job of the refused list must not have slipped in beside the output job.
    EXPECT_EQ(jobTypes(m_frame), std::vector<std::string>{"output"});
}

TEST_F(QueueTest, AThousandUnreadableImagesMakeOneShortMessage)
{
    wxArrayString paths;
    for (int i = 0; i < 1000; ++i) {
        const std::string path = m_dir.file("text" + std::to_string(i) + ".jpg");
        // The extension is one of an image, so the file is refused only once it is read.
        writeTextFile(path, "text");
        paths.Add(fromUtf8(path));
    }
    // What the open-file dialog's OK does, within its command.
    m_frame->getInputPanel()->beginAddition();
    m_frame->addImages(paths);
    m_frame->getInputPanel()->endAddition();
    // Rows whose file cannot be read are taken out again, down to an empty queue.
    ASSERT_TRUE(pumpUntil([this] { return m_frame->getInputPanel()->getImageCount() == 0; }, 60s));
    ASSERT_TRUE(pumpUntil([this] { return !m_answers.shown().empty(); }, 10s));
    pumpFor(100ms);
    const wxString message = onlyMessage();
    EXPECT_TRUE(message.StartsWith("These 1000 files could not be opened or added to the queue:")) << message;
    // Fifteen files are named and the rest only counted: 1000 - 15 = 985.
    EXPECT_TRUE(message.EndsWith("\nand 985 more files")) << message;
    // Two line breaks follow the heading, 14 part the 15 named files and one comes before the
    // closing line: 2 + 14 + 1 = 17.
    EXPECT_EQ(message.Freq('\n'), 2 + 15);
}

// A file whose read fails while a run holds the queue keeps its row until
// the run has ended (the run works on the rows' managers), refused: the
// previewer passes over it, and the run does not read it, even once it has
// become a good image; then its row goes.
TEST_F(QueueTest, AFileRefusedWhileARunHoldsTheQueueIsNotReadByTheRunAndGoesWhenTheRunEnds)
{
    const std::string good = realPath(writePhoto(m_dir, "good.png"));
    const std::string notes = m_dir.file("notes.png");
    writeTextFile(notes, "not an image");
    // Brackets the addition as a command of the user does, so that the failed read is told in a
    // message box.
    queue()->beginAddition();
    m_frame->addImages(pathArray({good, notes}));
    queue()->endAddition();
    wxWeakRef<ProcessDialog> dialog;
    // Looks the button up anew at each call, and may be called only while the dialog exists.
    auto button = [&](int id) { return wxDynamicCast(dialog->FindWindow(id), wxButton); };
    wxString refusedTask;
    OutputDialogCloser outputs;
    // Each step pairs a condition with an action that runs once it holds. The script has to stand
    // before the dialog opens, because it works the dialog while that is up.
    ModalScript script(
        {{[&] {
              dialog = findChild<ProcessDialog>(m_frame);
              return dialog && dialog->IsShown() && m_answers.countWithCaption("Error") == 1;
          },
          [&] {
              // The failure has been told by now, but the run holds the queue, so the refused row
              // is still there.
              EXPECT_EQ(queuePaths(m_frame), (std::vector<std::string>{good, realPath(notes)}));
              queue()->listCtrl->Select(1);
              // Selecting the refused row counts as no selection, which keeps the file from the
              // previewer.
              EXPECT_EQ(m_frame->getFirstSelectedItem(), -1);
              EXPECT_TRUE(m_frame->getSelectedProcessorManagers().empty());
              // From here on the file would read well, so a run that opened it would write an
              // output file and be caught by the check for notes-processed.png.
              gradientImage(24, 16).write(notes);
              click(button(wxID_OK));
          }},
         {[&] { return dialog->outputter() != nullptr && !dialog->outputter()->isRunning() &&
                       button(wxID_OK)->IsEnabled() && outputs.closed() == 1 && dialog->outputDialog() == nullptr; },
          [&] {
              // Row 1 of the task list belongs to the second image. Its text is taken before
              // Cancel, as the list goes with the dialog.
              refusedTask = findChild<wxDataViewListCtrl>(dialog.get())->GetTextValue(1, TaskColumn);
              click(button(wxID_CANCEL));
          }}},
        [&] { return dialog.get(); });

    // Locked before either read can have been heard of.
    m_frame->ProcessDialog();
    ASSERT_TRUE(pumpUntil([&] { return !m_frame->isProcessing(); }, 30s));
    EXPECT_TRUE(script.finished());
    // The run reports the earlier failure for this row, although the file on disk is a good image
    // by now.
    EXPECT_EQ(refusedTask, "Error: Unable to read image");
    EXPECT_TRUE(fileExists(m_dir.file("good-processed.png")));
    EXPECT_FALSE(fileExists(m_dir.file("notes-processed.png"))) << "the run read the refused file";
    // With the run over, the held row may go.
    ASSERT_TRUE(pumpUntil([&] { return queuePaths(m_frame).size() == 1; }, 10s));
    EXPECT_EQ(queuePaths(m_frame), std::vector<std::string>{good});
    // The failure told at the start is not told again by the run or by the removal of the row.
    EXPECT_EQ(m_answers.countWithCaption("Error"), 1u);
}

TEST_F(QueueTest, OpeningAWorkspaceTellsWhyItCouldNotButACancelledQuestionTellsNothing)
{
    // An image opened this way joins the queue and leaves the window modified, which is what makes
    // the next open ask.
    ASSERT_TRUE(m_frame->openFile(fromUtf8(writePhoto(m_dir, "a.png")), false));
    pumpFor(50ms);
    ASSERT_TRUE(m_frame->isModified());
    const std::string saved = m_dir.file("saved.qrs");
    WorkspaceDocument().save(saved);

    // Asked to save the changes first, the user cancels: nothing to tell.
    m_answers.queueAnswer(wxID_CANCEL);
    // A cancelled question counts as dealt with, so the result is true although the workspace was
    // not opened; the empty workspace path shows that.
    EXPECT_TRUE(m_frame->openFile(fromUtf8(saved), true));
    EXPECT_TRUE(m_frame->getWorkspacePath().empty());
    pumpFor(50ms);
    ASSERT_EQ(m_answers.shown().size(), 1u);
    EXPECT_EQ(m_answers.shown()[0].caption, "Save changes?");

    // A silent open, as other code makes it, tells nothing either.
    EXPECT_FALSE(m_frame->openWorkspace(m_dir.file("gone.qrs"), true));
    pumpFor(50ms);
    EXPECT_EQ(m_answers.shown().size(), 1u);

    // The same missing file as before, now opened as a command of the user.
    EXPECT_FALSE(m_frame->openFile(fromUtf8(m_dir.file("gone.qrs")), true));
    ASSERT_TRUE(pumpUntil([this] { return m_answers.shown().size() == 2; }, 10s));
    EXPECT_EQ(m_answers.shown()[1].message,
              "This file could not be opened or added to the queue:\n\n" + fromUtf8(m_dir.file("gone.qrs")) +
                  ": File not found");

    // A workspace of more jobs than a list holds, or of as many that would
    // keep the output job pinned beside them, says the limit.
    m_answers.queueAnswer(wxID_NO);
    // One answer for each pass of the loop: a refused workspace leaves the window modified, so the
    // question comes again.
    m_answers.queueAnswer(wxID_NO);
    // The first count is too large by itself, 65 against 64. The second fits by itself, but the
    // output job makes it 64 + 1 = 65.
    for (size_t count : {maxJobsInFile + 1, maxJobsInFile}) {
        const std::string many = m_dir.file("many.qrs");
        writeTextFile(many, fileOfJobs("workspace", count, "crop"));
        // Earlier errors stay in the record, so each pass waits for one more than it found.
        const size_t errors = m_answers.countWithCaption("Error");
        m_frame->openFile(fromUtf8(many), true);
        ASSERT_TRUE(pumpUntil([&] { return m_answers.countWithCaption("Error") == errors + 1; }, 10s)) << count;
        // The question about saving comes before the error, so the error is the last box shown.
        EXPECT_EQ(m_answers.shown().back().message, "This file could not be opened or added to the queue:\n\n" +
                                                        fromUtf8(many) + ": A job list holds at most 64 jobs.")
            << count;
        EXPECT_TRUE(m_frame->getWorkspacePath().empty());
    }
}

TEST_F(QueueTest, AFolderDroppedNamedOnTheCommandLineOrChosenFromTheMenuIsImportedThroughTheDialog)
{
    const std::string loose = realPath(writePhoto(m_dir, "loose.png"));
    // One call makes both levels; the octal mode leaves them open to the owner alone.
    makeDirs(m_dir.file("folder/sub"), 0700);
    const std::string top = realPath(writePhoto(m_dir, "folder/top.png"));
    const std::string below = realPath(writePhoto(m_dir, "folder/sub/below.png"));
    // Not an image, so the import has to pass over it without a word.
    writeTextFile(m_dir.file("folder/notes.txt"), "text");
    const std::string folder = m_dir.file("folder");
    // A dropped or named folder is shown whatever the last import kept.
    wxConfigBase::Get()->Write("/AddFolder/Location", fromUtf8(m_dir.file("elsewhere")));

    // Three ways into the same import. Each must end with the same dialog and the same queue, so
    // one set of checks serves them all.
    const struct {
        const char* way;
        std::function<void(MainFrame*)> open;
    } cases[] = {
        {"drop",
         [&](MainFrame* frame) {
             InputFileDropTarget target(frame);
             // The folder comes before the loose image here, yet the loose image must be queued
             // first.
             EXPECT_TRUE(target.OnDropFiles(0, 0, pathArray({folder, loose})));
         }},
        {"command line", [&](MainFrame*) { wxGetApp().openFiles(pathArray({folder, loose})); }},
        // The command shows the folder of the last import.
        {"menu",
         [&](MainFrame* frame) {
             frame->addImages(pathArray({loose}));
             // Replaces the location written above, since the menu command has no path of its own
             // to show.
             wxConfigBase::Get()->Write("/AddFolder/Location", fromUtf8(folder));
             // Sent straight to the window's handlers, as choosing the menu entry would do.
             wxCommandEvent command(wxEVT_MENU, CommandIds::ID_ADD_FOLDER);
             frame->ProcessWindowEvent(command);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.way);
        // The first pass reuses the empty window from SetUp; later passes get a new one, because
        // the last was closed.
        MainFrame* frame = wxGetApp().getOrCreateMainFrame();
        // Registered before the open, so that the dialog is answered without waiting for anyone.
        FolderImportAnswer answer;
        c.open(frame);
        pumpFor(50ms);
        // Comparing the whole list also proves that the dialog came up just once.
        EXPECT_EQ(answer.shownFolders, std::vector<std::string>{folder});
        // The loose image first, then the folder's own files before its subfolder's.
        EXPECT_EQ(queuePaths(frame), (std::vector<std::string>{loose, top, below}));
        EXPECT_TRUE(frame->IsShown());
        EXPECT_TRUE(m_answers.shown().empty());
        // Forced, so the unsaved queue cannot hold the window back with a question. After the
        // first pass m_frame no longer points to a live window, so the rest of this test uses only
        // the local pointer.
        frame->Close(true);
        pumpFor(50ms);
    }
}
