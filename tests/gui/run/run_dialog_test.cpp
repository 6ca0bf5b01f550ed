// SPDX-License-Identifier: GPL-3.0-or-later
#include <chrono>
#include <set>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wx/checkbox.h>
#include <wx/dataview.h>
#include <wx/dir.h>
#include <wx/gauge.h>
#include <wx/listctrl.h>
#include <wx/stattext.h>
#include <wx/uiaction.h>
#include <wx/weakref.h>
#include <wx/windowptr.h>

#include "gui/base/ReadVerdict.h"
#include "gui/controls/Thumbviewer.h"
#include "gui/run/Outputter.h"
#include "gui/run/ProcessDialog.h"
#include "gui/run/ProcessOutputDialog.h"
#include "processors/brightness_contrast.h"
#include "processors/delete.h"
#include "processors/move.h"
#include "processors/output.h"
#include "support/file_opens.h"
#include "support/hostile_files.h"
#include "support/output_dialog_support.h"
#include "support/run_support.h"

using namespace std::chrono_literals;

namespace {

// Fails the image's run inside the operation, as a broken job does.
class FailingTestProcessor : public Processor
{
public:
    Processor* clone() const override { return new FailingTestProcessor(*this); }
    // The text of the exception is what the image's row shows, as "Error: broken pixels".
    void process(Image*) override { throw std::runtime_error("broken pixels"); }
};

// A run dialog over the managers, shown modeless so that the test drives
// it from its own loop; every message box is answered by the hook.
class RunDialogTest : public testing::Test
{
protected:
    // Tests that destroy their dialog themselves leave the weak reference null and skip this.
    // Otherwise the deletion waits for the event loop, so events are pumped until the window has
    // really gone.
    void TearDown() override
    {
        if (m_dialog != nullptr) {
            m_dialog->Destroy();
            EXPECT_TRUE(pumpUntil([this] { return !m_dialog; }, 10s));
        }
    }

    // The fixture follows one dialog at a time. A test that opens several has to destroy each and
    // wait for it to go before opening the next, or TearDown would clean up just the last.
    ProcessDialog* open(const std::vector<ProcessorManager*>& managers, const JobListWriter& writer = {})
    {
        ProcessDialog* dialog = new ProcessDialog(nullptr, writer, "Process", managers);
        m_dialog = dialog;
        dialog->Show();
        return dialog;
    }

    // Null once the dialog has been destroyed. The helpers below look their control up again at
    // each call, so they need a living dialog but keep no stale pointers.
    ProcessDialog* dialog() const { return m_dialog.get(); }
    wxDataViewListCtrl* list() const { return findChild<wxDataViewListCtrl>(dialog()); }
    wxString task(int row) const { return rowTask(list(), row); }
    long progress(int row) const { return rowProgress(list(), row); }
    void tick(int row, bool ticked) const { list()->SetToggleValue(ticked, row, 0); }
    wxButton* startButton() const { return buttonOf(dialog(), wxID_OK); }
    wxButton* cancelButton() const { return buttonOf(dialog(), wxID_CANCEL); }
    wxGauge* gauge() const { return findChild<wxGauge>(dialog()); }
    wxCheckBox* saveJobListBox() const { return findChild<wxCheckBox>(dialog()); }
    wxStaticText* elapsedTime() const
    {
        // Looked up by its window name, as searching by class could return another static text of
        // the dialog.
        return wxDynamicCast(wxWindow::FindWindowByName("elapsedTime", dialog()), wxStaticText);
    }
    // Three conditions in order: a run was started at all, its worker has stopped, and the dialog
    // has enabled "Start" again. The last one separates a worker that has merely stopped from a
    // dialog that is ready for another run.
    bool runEnded() const
    {
        return dialog()->outputter() != nullptr && !dialog()->outputter()->isRunning() &&
               startButton()->IsEnabled();
    }
    // Clicks "Start", noting how many output dialogs were closed before.
    bool start()
    {
        // Noted before the click, so that an output dialog of this run cannot be counted among the
        // earlier ones.
        m_closedBeforeRun = m_outputs.closed();
        return click(startButton());
    }
    // The run has ended and, when it processed an image, its output dialog
    // was shown modal and closed.
    [[nodiscard]] bool waitForRunEnd()
    {
        return pumpUntil(
            [this] {
                // A run without processed images opens no output dialog, so there is none to wait
                // for. Otherwise the count must have grown: in a second run, one dialog closed
                // before the start means waiting for the second.
                return runEnded() && (dialog()->outputter()->processedManagers().empty() ||
                                      m_outputs.closed() > m_closedBeforeRun);
            },
            60s);
    }
    // The bar must be beyond the percentage, not just at it: with 10, a row showing 10 has not yet
    // passed.
    bool rowStarted(int row, long percent) const { return task(row) != "Waiting..." && progress(row) > percent; }

    MessageBoxAnswers m_answers;
    // Counts closed output dialogs over the whole test, not per run, hence the number kept in
    // m_closedBeforeRun.
    OutputDialogCloser m_outputs;
    int m_closedBeforeRun = 0;
    // Weak, because wxWidgets deletes the window; it turns null at that moment, which is what the
    // waits for its end look at.
    wxWeakRef<ProcessDialog> m_dialog;
};

// Bare file names, without the folder. Hidden files are included, so a leftover temporary file
// would spoil a comparison, and subfolders are not entered, as wxDIR_DIRS is not given. The set
// makes the result independent of the order on disk.
std::set<std::string> filesIn(const std::string& folder)
{
    std::set<std::string> names;
    wxArrayString found;
    wxDir::GetAllFiles(fromUtf8(folder), &found, wxEmptyString, wxDIR_FILES | wxDIR_HIDDEN);
    for (const wxString& path : found) {
        names.insert(toUtf8(wxFileName(path).GetFullName()));
    }
    return names;
}

// A PNG output job into the folder.
OutputProcessor runPngOutput(const TempDir& folder, const std::string& filename, bool overwrite)
{
    OutputProcessor output;
    output.type = 3;
    output.folder = folder.path();
    output.filename = filename;
    output.overwrite = overwrite;
    return output;
}

} // namespace

TEST(RunElapsedTime, CountsWholeHoursBeyondADay)
{
    // 3723 seconds are one hour, two minutes and three seconds. 360000 are exactly 100 hours: they
    // are not turned into days, and the hours grow to three digits.
    const struct {
        std::int64_t seconds;
        const char* shown;
    } cases[] = {{0, "00:00:00"}, {5, "00:00:05"}, {3723, "01:02:03"}, {5400, "01:30:00"}, {360000, "100:00:00"}};
    for (const auto& c : cases) {
        EXPECT_EQ(formatElapsedTime(c.seconds), c.shown) << c.seconds;
    }
}

TEST_F(RunDialogTest, RunOverManyImagesEndsEveryRowDoneAndListsTheWrittenFiles)
{
    const int count = 200;
    BrightnessTestProcessor brightness;
    WriterTestProcessor writer;
    TempDir outputs;
    writer.folder = outputs.path();
    RunInputs images(count, {&brightness, &writer});
    open(images.managers());
    for (int row = 0; row < count; ++row) {
        EXPECT_EQ(task(row), "Idle");
    }

    ASSERT_TRUE(start());
    // While a run is under way the start button and the job list box are locked, and the cancel
    // button serves as "Abort"; the checks after the run see this undone.
    EXPECT_FALSE(startButton()->IsEnabled());
    EXPECT_FALSE(saveJobListBox()->IsEnabled());
    EXPECT_EQ(cancelButton()->GetLabel(), "Abort");
    EXPECT_TRUE(elapsedTime()->IsEnabled());
    ASSERT_TRUE(waitForRunEnd());

    for (int row = 0; row < count; ++row) {
        EXPECT_EQ(task(row), "Done") << row;
        EXPECT_EQ(progress(row), 100) << row;
    }
    // 1000 is the full gauge. It is reached at the end of every run here, including those aborted
    // or with failed images.
    EXPECT_EQ(gauge()->GetValue(), 1000);
    EXPECT_TRUE(dialog()->hasProcessedImages());
    EXPECT_EQ(cancelButton()->GetLabel(), "Cancel");
    EXPECT_TRUE(cancelButton()->IsEnabled());
    // The clock goes back to zero when the run ends, so the time taken has to be read from the
    // summary or from elapsedMilliseconds().
    EXPECT_EQ(elapsedTime()->GetLabel(), "00:00:00");
    EXPECT_FALSE(elapsedTime()->IsEnabled());

    ASSERT_EQ(m_answers.shown().size(), 1u);
    EXPECT_EQ(m_answers.shown()[0].caption, "Finished processing");
    // Built from the dialog's own measure of the run, so the texts agree whatever time the machine
    // needed.
    EXPECT_EQ(m_answers.shown()[0].message,
              wxString::Format("Finished processing 200 images in %s.",
                               formatElapsedTime(dialog()->elapsedMilliseconds() / 1000)));
    ASSERT_EQ(m_outputs.closed(), 1);
    const std::vector<std::string> listed = m_outputs.listed();
    ASSERT_EQ(listed.size(), static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        // Listed in the order of the inputs, even though images are processed several at a time
        // and may finish in another order.
        EXPECT_EQ(listed[i], writer.outputPath(*images.manager(i)));
        Magick::Image input(images.manager(i)->inputPath());
        Magick::Image output(listed[i]);
        // A clear difference from the input proves that the brightness step took effect before the
        // write and that the file is no mere copy.
        EXPECT_GT(maxChannelDifference(input, output), 10.0) << listed[i];
    }
}

TEST_F(RunDialogTest, AbortInTheMiddleStopsTheImagesUnderWayAndSaysWhatWasWritten)
{
    // Each image takes two seconds, so that one is surely half-way when the
    // abort comes, whatever the machine's speed.
    SlowTestProcessor slow;
    // 100 steps of 20 ms make the two seconds.
    slow.steps = 100;
    slow.stepTime = 20ms;
    WriterTestProcessor writer;
    TempDir outputs;
    writer.folder = outputs.path();
    RunInputs images(30, {&slow, &writer});
    open(images.managers());
    // The same chain serves all 30 images, so rows differ only in how far the run had come when
    // the abort arrived.
    ASSERT_TRUE(start());
    // Images are processed several at a time: some are done, others under way.
    const auto halfWay = [this] {
        // Begins at row 1, as row 0 has to be done at that moment. A row between 10 and 50 percent
        // has begun but still has much of its work ahead, which leaves time for the abort to reach
        // it.
        for (int row = 1; row < 30; ++row) {
            if (task(row) != "Done" && rowStarted(row, 10) && progress(row) < 50) {
                return true;
            }
        }
        return false;
    };
    ASSERT_TRUE(pumpUntil([&] { return task(0) == "Done" && halfWay(); }, 60s));

    // Queued before the click, because the question is asked and answered while the click is being
    // handled.
    m_answers.queueAnswer(wxID_YES);
    ASSERT_TRUE(click(cancelButton()));
    EXPECT_FALSE(cancelButton()->IsEnabled());
    ASSERT_TRUE(waitForRunEnd());
    EXPECT_GE(slow.interrupted->load(), 1);

    ASSERT_GE(m_answers.shown().size(), 1u);
    EXPECT_EQ(m_answers.shown()[0].caption, "Processing images");
    EXPECT_EQ(m_answers.shown()[0].message, "Do you really want to cancel?");
    size_t processed = 0;
    size_t abortedRows = 0;
    for (int row = 0; row < 30; ++row) {
        const wxString text = task(row);
        EXPECT_TRUE(text == "Done" || text == "Aborted" || text == "Waiting...") << row << ": " << text;
        const std::string output = writer.outputPath(*images.manager(static_cast<size_t>(row)));
        // A finished image was written, one never begun was not; an aborted
        // one may have been, when the abort came after its write.
        if (text != "Aborted") {
            EXPECT_EQ(fileExists(output), text == "Done") << row;
        }
        // Only a finished image shows a full bar.
        EXPECT_EQ(progress(row), text == "Done" ? 100 : 0) << row;
        // Done and aborted images both count as processed; those still waiting were never begun.
        // The sum has to equal the outputter's own list.
        processed += text != "Waiting..." ? 1 : 0;
        abortedRows += text == "Aborted" ? 1 : 0;
    }
    EXPECT_GE(abortedRows, 1u);
    EXPECT_EQ(gauge()->GetValue(), 1000);
    EXPECT_EQ(dialog()->outputter()->processedManagers().size(), processed);
    // No file is partial, and the summary counts every one.
    const std::set<std::string> written = filesIn(outputs.path());
    for (const std::string& name : written) {
        EXPECT_NO_THROW(Magick::Image(outputs.file(name))) << name;
    }
    EXPECT_EQ(m_answers.shown().back().caption, "Processing aborted");
    EXPECT_EQ(m_answers.shown().back().message,
              wxString::Format("Processing was aborted after %s. %s",
                               formatElapsedTime(dialog()->elapsedMilliseconds() / 1000),
                               written.size() == 1 ? wxString("1 image was written.")
                                                   : wxString::Format("%zu images were written.", written.size())));
    ASSERT_EQ(m_outputs.closed(), 1);
    // The output dialog lists what was written, so a file written by an image aborted afterwards
    // is among them.
    EXPECT_EQ(m_outputs.listed().size(), written.size());
}

TEST_F(RunDialogTest, SkippedOutputsShowWhyOnTheirRowAndTheSummaryCountsThem)
{
    TempDir outputs;
    // "[name]" stands for the input's name, so img001.png is written as img001.png in the output
    // folder, where the older file lies in its way. Without overwriting, that image is skipped.
    OutputProcessor output = runPngOutput(outputs, "[name].png", false);
    RunInputs images(3, {&output});
    writeTextFile(outputs.file("img001.png"), "an older file");
    open(images.managers());
    ASSERT_TRUE(start());
    ASSERT_TRUE(waitForRunEnd());

    EXPECT_EQ(task(0), "Done");
    EXPECT_EQ(task(1), "Skipped: file already exists");
    EXPECT_EQ(task(2), "Done");
    // A skipped image shows an empty bar, like a failed one, although the run did deal with it.
    EXPECT_EQ((std::vector<long>{progress(0), progress(1), progress(2)}), (std::vector<long>{100, 0, 100}));
    EXPECT_EQ(readFile(outputs.file("img001.png")), "an older file");
    EXPECT_EQ(m_answers.shown().back().caption, "Finished processing");
    // The skipped image is still one of the three processed: 2 written and 1 skipped make up the
    // 3.
    EXPECT_EQ(m_answers.shown().back().message,
              wxString::Format("Finished processing 3 images in %s. 2 images were written, 1 was skipped.",
                               formatElapsedTime(dialog()->elapsedMilliseconds() / 1000)));
}

TEST_F(RunDialogTest, ReturnInTheListStartsTheRunWithEveryTickKept)
{
    BrightnessTestProcessor brightness;
    WriterTestProcessor writer;
    TempDir outputs;
    writer.folder = outputs.path();
    RunInputs images(2, {&brightness, &writer});
    open(images.managers());
    // Simulated keys go to whichever window has the focus, so the dialog is raised and the list
    // focused before they are sent.
    dialog()->Raise();
    list()->SetFocus();
    list()->SelectRow(0);
    ASSERT_TRUE(pumpUntil([] { return wxWindow::FindFocus() != nullptr; }, 2s));

    // A letter first, which starts the list's search, changes nothing either.
    wxUIActionSimulator keys;
    // The run is started by a key and not through start(), so the count that waitForRunEnd
    // compares with is noted here.
    m_closedBeforeRun = m_outputs.closed();
    keys.Char('i');
    pumpFor(200ms);
    keys.Char(WXK_RETURN);
    // The outputter comes into being with the run, so this tells that Return was taken as "Start".
    ASSERT_TRUE(pumpUntil([this] { return dialog()->outputter() != nullptr; }, 5s));
    ASSERT_TRUE(waitForRunEnd());

    // Return could also have acted on the selected row and switched its tick off, in which case
    // that image would have been left out.
    EXPECT_TRUE(list()->GetToggleValue(0, TickColumn));
    EXPECT_TRUE(list()->GetToggleValue(1, TickColumn));
    EXPECT_EQ(task(0), "Done");
    EXPECT_EQ(task(1), "Done");
    EXPECT_EQ(filesIn(outputs.path()), (std::set<std::string>{"img000-processed.png", "img001-processed.png"}));
}

TEST_F(RunDialogTest, HostileFilesEndInTheirTextsAndTheGoodOnesBesideThemAreProcessed)
{
    // Starts with no images but with the folder for them; the files are written first and added
    // one by one below.
    RunInputs images(0);
    const std::vector<HostileFile> hostile = writeHostileFiles(images.inputs().path());
    GrowingFile growing(images.inputs().file("growing.jpg"), 1 << 20);
    const std::string good = writeGradientFile(images.inputs().file("good.png"), 40, 30, 1h);
    const std::string alsoGood = writeGradientFile(images.inputs().file("also-good.png"), 30, 40, 1h);
    const std::string vanishing = writeGradientFile(images.inputs().file("vanishing.png"), 30, 40, 1h);
    BrightnessContrastProcessor tone;
    tone.brightness = 0.1;
    TempDir outputs;
    OutputProcessor output;
    output.type = 3;
    output.folder = outputs.path();
    output.filename = "[name]-out.png";
    DeleteProcessor remove;
    // The delete step comes last, so an input may vanish only after its output was written. An
    // input that fails earlier in the chain must still be there afterwards.
    const std::vector<Processor*> chain = {&tone, &output, &remove};
    images.add(good, chain);
    for (const HostileFile& file : hostile) {
        images.add(file.path, chain);
    }
    images.add(growing.path(), chain);
    images.add(vanishing, chain);
    images.add(alsoGood, chain);
    // Removed after it was added, so the run meets an input that existed when the list was made
    // and is gone when it is read.
    ASSERT_EQ(std::remove(vanishing.c_str()), 0);
    open(images.managers());
    ASSERT_TRUE(start());
    ASSERT_TRUE(waitForRunEnd());

    // Rows in the order added: the good file at 0, the hostile ones from 1 to n, then growing,
    // vanishing and the second good one at n + 3. With four hostile files, for example, these are
    // rows 5, 6 and 7.
    const int last = static_cast<int>(hostile.size()) + 3;
    EXPECT_EQ(task(0), "Done");
    EXPECT_EQ(task(last), "Done");
    for (size_t i = 0; i < hostile.size(); ++i) {
        EXPECT_EQ(task(static_cast<int>(i) + 1), fromUtf8(hostile[i].runText)) << hostile[i].path;
        struct stat status;
        // lstat looks at the directory entry itself, so a symbolic link counts as present even
        // when its target does not exist.
        EXPECT_EQ(lstat(hostile[i].path.c_str(), &status), 0) << hostile[i].path;
    }
    EXPECT_EQ(task(last - 2), "Error: Unable to read image");
    EXPECT_EQ(task(last - 1), "Error: Unable to read image");
    EXPECT_TRUE(fileExists(growing.path()));
    // Both good inputs went through the whole chain, whose last step deletes them.
    EXPECT_FALSE(fileExists(good));
    EXPECT_FALSE(fileExists(alsoGood));
    EXPECT_EQ(filesIn(outputs.path()), (std::set<std::string>{"good-out.png", "also-good-out.png"}));
    EXPECT_EQ(m_answers.shown().back().message,
              wxString::Format("Finished processing %d images in %s, but with one or more errors. "
                               "2 images were written.",
                               last + 1, formatElapsedTime(dialog()->elapsedMilliseconds() / 1000)));
}

// An abort that stops the library mid-write, in each format, leaves no file under the output's name.
TEST_F(RunDialogTest, AbortDuringAWriteLeavesNoPartialFileUnderTheFinalName)
{
    // Each format has its own writing code in the library, so each is stopped in the middle once,
    // with a new dialog and a new folder.
    for (const char* extension : {"jpg", "png", "tif"}) {
        SCOPED_TRACE(extension);
        AbortedWriterTestProcessor writer;
        writer.extension = extension;
        TempDir outputs;
        writer.folder = outputs.path();
        RunInputs images(1, {&writer});
        ProcessDialog* run = open(images.managers());
        ASSERT_TRUE(start());
        // The abort has to arrive while the file is being written, so the click waits for the
        // writer's flag and not for a progress figure.
        ASSERT_TRUE(pumpUntil([&] { return writer.writing->load(); }, 30s));
        m_answers.queueAnswer(wxID_YES);
        ASSERT_TRUE(click(cancelButton()));
        ASSERT_TRUE(waitForRunEnd());

        EXPECT_EQ(task(0), "Aborted");
        const std::string path = writer.outputPath(*images.manager(0));
        EXPECT_FALSE(fileExists(path)) << readFile(path).size() << " bytes under " << path;
        // The manager must not report the file either, or it would count as an output that does
        // not exist.
        EXPECT_TRUE(images.manager(0)->outputFiles().empty());
        // Destroyed within the round, since open() puts the next dialog into the same weak
        // reference.
        run->Destroy();
        EXPECT_TRUE(pumpUntil([this] { return !m_dialog; }, 10s));
    }
}

TEST_F(RunDialogTest, AbortAnsweredNoLetsTheRunGoOnWhileTheElapsedTimeCounts)
{
    SlowTestProcessor slow;
    slow.steps = 25;
    RunInputs images(8, {&slow});
    open(images.managers());
    ASSERT_TRUE(start());
    ASSERT_TRUE(pumpUntil([this] { return rowStarted(0, 10); }, 30s));
    // With "No" the click has to leave the run as it was: the button stays enabled and still reads
    // "Abort".
    m_answers.queueAnswer(wxID_NO);
    ASSERT_TRUE(click(cancelButton()));
    EXPECT_TRUE(cancelButton()->IsEnabled());
    EXPECT_EQ(cancelButton()->GetLabel(), "Abort");

    std::set<wxString> shownTimes;
    ASSERT_TRUE(pumpUntil(
        [this, &shownTimes] {
            // Collected at each poll, because the label returns to zero at the end and the times
            // in between can be seen only while the run goes on.
            shownTimes.insert(elapsedTime()->GetLabel());
            return runEnded();
        },
        60s));
    for (int row = 0; row < 8; ++row) {
        EXPECT_EQ(task(row), "Done") << row;
    }
    EXPECT_EQ(elapsedTime()->GetLabel(), "00:00:00");
    // The clock ticks once a second while the run goes on; how long the run
    // takes depends on the machine, so only a run that surely spanned a
    // tick is held to having shown one, and a busy machine may take the
    // loop past a whole second.
    shownTimes.erase("00:00:00");
    if (dialog()->elapsedMilliseconds() >= 1500) {
        EXPECT_FALSE(shownTimes.empty());
    }
}

TEST_F(RunDialogTest, FailedInputsShowTheirErrorAndTheRunGoesOn)
{
    BrightnessTestProcessor brightness;
    FailingTestProcessor failing;
    RunInputs images(0);
    const std::string good = images.inputs().file("good.png");
    gradientImage(16, 16).write(good);
    const std::string broken = images.inputs().file("broken.png");
    writeTextFile(broken, "not a picture");
    images.add(good, {&brightness});
    images.add(broken, {&brightness});
    // No file is ever written under this name, so the read fails for lack of a file, while the one
    // before it fails on its content.
    images.add(images.inputs().file("missing.png"), {&brightness});
    // The same file as the first and the last row, so this error comes from the operation and not
    // from reading the image.
    images.add(good, {&failing});
    images.add(good, {&brightness});
    open(images.managers());
    ASSERT_TRUE(start());
    ASSERT_TRUE(waitForRunEnd());

    EXPECT_EQ(task(0), "Done");
    EXPECT_EQ(task(1), "Error: Unable to read image");
    EXPECT_EQ(task(2), "Error: Unable to read image");
    EXPECT_EQ(task(3), "Error: broken pixels");
    EXPECT_EQ(task(4), "Done");
    // A failed image has no completed progress to show.
    std::vector<long> bars;
    for (int row = 0; row < 5; ++row) {
        bars.push_back(progress(row));
    }
    EXPECT_EQ(bars, (std::vector<long>{100, 0, 0, 0, 100}));
    EXPECT_EQ(gauge()->GetValue(), 1000);
    EXPECT_TRUE(dialog()->hasProcessedImages());
    // Failed images do not keep the output dialog away; it is shown here although no file was
    // written.
    EXPECT_EQ(m_outputs.closed(), 1);
    EXPECT_EQ(m_answers.shown().back().caption, "Finished processing with errors");
    // The brightness step changes images in memory and no step writes them, hence "No image was
    // written" even for the two done rows.
    EXPECT_EQ(m_answers.shown().back().message,
              wxString::Format("Finished processing 5 images in %s, but with one or more errors. "
                               "No image was written.",
                               formatElapsedTime(dialog()->elapsedMilliseconds() / 1000)));
}

TEST_F(RunDialogTest, OnlyTickedRowsRunAndEachWritesItsJobListBesideTheImage)
{
    RunInputs images(3);
    TempDir elsewhere;
    const std::string victim = elsewhere.file("victim.txt");
    writeTextFile(victim, "keep me");
    // The job list's name is the image's full file name with the extension added, so img000.png
    // gets img000.png.qrj.
    const std::string first = images.manager(0)->inputPath() + ".qrj";
    // A link under the job list's name that points to a file elsewhere. Writing through it would
    // change that file.
    ASSERT_EQ(symlink(victim.c_str(), first.c_str()), 0);
    const std::string third = images.manager(2)->inputPath() + ".qrj";
    writeTextFile(third, "an older job list");

    // The index handed over is the image's position in the dialog, not among the ticked rows: with
    // row 1 left out, the third image still gets "settings of image 2".
    JobListWriter writer{"qrj", [](wxOutputStream& stream, int imageIndex) {
                             const std::string text = "settings of image " + std::to_string(imageIndex);
                             stream.Write(text.data(), text.size());
                             return true;
                         }};
    open(images.managers(), writer);
    tick(1, false);
    saveJobListBox()->SetValue(true);
    ASSERT_TRUE(start());
    ASSERT_TRUE(waitForRunEnd());

    EXPECT_EQ(task(0), "Done");
    EXPECT_EQ(task(1), "Skipped");
    EXPECT_EQ(task(2), "Done");
    // An unticked image is not processed at all, unlike one skipped by its output step, which
    // counts among the processed.
    EXPECT_EQ(dialog()->outputter()->processedManagers().size(), 2u);
    EXPECT_EQ(readFile(first), "settings of image 0");
    EXPECT_EQ(readFile(third), "settings of image 2");
    EXPECT_FALSE(fileExists(images.manager(1)->inputPath() + ".qrj"));
    // The planted link was replaced, not followed.
    EXPECT_EQ(readFile(victim), "keep me");
    // Three images and two job lists, with hidden files counted too, so no temporary file stayed
    // behind.
    EXPECT_EQ(filesIn(images.inputs().path()),
              (std::set<std::string>{"img000.png", "img000.png.qrj", "img001.png", "img002.png", "img002.png.qrj"}));
}

TEST_F(RunDialogTest, ASecondRunAfterTheOutputsWereClosedRestartsTheRowsAndShowsItsOwnOutputs)
{
    BrightnessTestProcessor brightness;
    RunInputs images(2, {&brightness});
    open(images.managers());
    ASSERT_TRUE(start());
    ASSERT_TRUE(waitForRunEnd());
    ASSERT_EQ(m_outputs.closed(), 1);

    tick(0, false);
    ASSERT_TRUE(start());
    // This row read "Done" with a full bar after the first run. The new start resets it, and since
    // it is not ticked it is marked as skipped at once.
    EXPECT_EQ(task(0), "Skipped");
    EXPECT_EQ(progress(0), 0);
    EXPECT_TRUE(dialog()->outputter()->isRunning());
    ASSERT_TRUE(waitForRunEnd());

    // The closer counts over both runs, so two means that the second run brought up an output
    // dialog of its own.
    EXPECT_EQ(m_outputs.closed(), 2);
    EXPECT_EQ(task(1), "Done");
    // Just the ticked row counts, so the summary speaks of 1 image although the list has 2.
    EXPECT_EQ(m_answers.shown().back().message,
              wxString::Format("Finished processing 1 image in %s. No image was written.",
                               formatElapsedTime(dialog()->elapsedMilliseconds() / 1000)));
}

// The queue's verdicts hold through the run and what follows it: a file the
// queue refused, whether known when the run starts or told once it is under
// way (a row just added or reloaded), is read neither by the run nor for the
// thumbnails of its output dialog. The files are good images here, so that
// any read would succeed.
TEST_F(RunDialogTest, AFileTheQueueRefusedIsReadNeitherByTheRunNorByItsOutputDialog)
{
    WriterTestProcessor writer;
    TempDir outputs;
    writer.folder = outputs.path();
    RunInputs images(3, {&writer});
    // Made without a text, this verdict is still open; it is given further down, while the run is
    // under way.
    const std::shared_ptr<ReadVerdict> late = readVerdict(nullptr);
    // Watching begins after the inputs were written and before the dialog exists, so opens made by
    // creating the files do not count and those made by the dialog do.
    FileOpens knownOpens(images.manager(1)->inputPath()), lateOpens(images.manager(2)->inputPath());
    ASSERT_TRUE(knownOpens.isWatching() && lateOpens.isWatching());
    // The output dialog is held until the first thumbnail is there and no thumbnail worker is
    // left. A read of the refused files would have happened by then and be counted below.
    m_outputs.setLook([](ProcessOutputDialog* shown) {
        EXPECT_TRUE(pumpUntil([&] {
            return shown->getThumbviewer()->getThumbnail(0).IsOk() && Thumbviewer::runningWorkers() == 0;
        }));
    });
    open(images.managers());
    // One verdict for each image, in the order of the managers: an empty text lets the image be
    // read, any other text refuses it and becomes the row's error, and the last is not known yet.
    dialog()->setReadVerdicts({readVerdict(""), readVerdict("Unable to read image"), late});

    ASSERT_TRUE(start());
    // Done, the first input was measured with every input readable then.
    ASSERT_TRUE(pumpUntil([&] { return task(0) == "Done"; }));
    // Until its verdict is given, the third file must stay unopened, even though the first image
    // is already done.
    EXPECT_EQ(lateOpens.takeCount(), 0) << "measured while the queue was reading it";
    // Given while the run is under way; the run then ends this row with the text as its error and
    // does not open the file.
    late->give("Image too large (40000 x 40000)");
    ASSERT_TRUE(waitForRunEnd());

    EXPECT_EQ(task(1), "Error: Unable to read image");
    EXPECT_EQ(task(2), "Error: Image too large (40000 x 40000)");
    EXPECT_EQ(filesIn(outputs.path()), std::set<std::string>{"img000-processed.png"});
    EXPECT_EQ(knownOpens.takeCount(), 0);
    EXPECT_EQ(lateOpens.takeCount(), 0);
}

TEST_F(RunDialogTest, TheOutputDialogRunsModalOverTheRunDialogAndClosedGoesAway)
{
    RunInputs images(1);
    open(images.managers());
    wxWeakRef<ProcessOutputDialog> outputs;
    wxWindow* parent = nullptr;
    // Parent and reference are taken while the output dialog is alive. Afterwards the parent
    // serves for a comparison of addresses only.
    m_outputs.setLook([&](ProcessOutputDialog* shown) {
        outputs = shown;
        parent = shown->GetParent();
    });
    ASSERT_TRUE(start());
    ASSERT_TRUE(waitForRunEnd());

    EXPECT_EQ(m_outputs.closed(), 1);
    // The run dialog waited underneath.
    EXPECT_EQ(parent, dialog());
    EXPECT_TRUE(pumpUntil([&] { return !outputs; }, 5s));
    // The run dialog must also have forgotten its pointer, or it would refer to a deleted window.
    EXPECT_EQ(dialog()->outputDialog(), nullptr);
    EXPECT_TRUE(dialog()->IsShown());
    EXPECT_TRUE(dialog()->IsEnabled());
    EXPECT_TRUE(startButton()->IsEnabled());
}

TEST_F(RunDialogTest, DestroyingTheDialogWhileItsWorkerRunsNeitherCrashesNorHangs)
{
    SlowTestProcessor slow;
    RunInputs images(6, {&slow});
    open(images.managers());
    ASSERT_TRUE(start());
    // The second image being past 10 percent makes sure that a worker is inside an operation when
    // the dialog goes.
    ASSERT_TRUE(pumpUntil([this] { return rowStarted(1, 10); }, 30s));

    m_dialog->Destroy();
    // Far shorter than the other waits for a dialog's end, so a destruction that is held up by the
    // run fails here.
    ASSERT_TRUE(pumpUntil([this] { return !m_dialog; }, 2s));
    // Gives events that the workers had sent before they stopped time to arrive with the dialog
    // gone.
    pumpFor(200ms);
    for (ProcessorManager* manager : images.managers()) {
        EXPECT_FALSE(manager->isRunning());
    }
}

TEST(RunDialogModal, StartWithNothingTickedAsksForImagesThenCancelEndsTheDialog)
{
    MessageBoxAnswers answers;
    RunInputs images(2);
    // wxWindowPtr calls Destroy where an ordinary smart pointer would delete, as wxWidgets windows
    // require.
    wxWindowPtr<ProcessDialog> dialog(new ProcessDialog(nullptr, {}, "Process", images.managers()));
    wxDataViewListCtrl* list = findChild<wxDataViewListCtrl>(dialog.get());
    // Set up before ShowModal, which blocks until the dialog ends. Each step pairs a condition
    // with an action, carried out from within the modal loop.
    ModalScript script(
        {{[] { return true; },
          [&] {
              list->SetToggleValue(false, 0, 0);
              list->SetToggleValue(false, 1, 0);
              EXPECT_TRUE(click(buttonOf(dialog.get(), wxID_OK)));
              EXPECT_EQ(rowTask(list, 0), "Skipped");
              EXPECT_EQ(rowTask(list, 1), "Skipped");
              EXPECT_TRUE(buttonOf(dialog.get(), wxID_OK)->IsEnabled());
              // Without a ticked image no run is created, and the dialog stays open after the
              // message.
              EXPECT_EQ(dialog->outputter(), nullptr);
              EXPECT_TRUE(dialog->IsModal());
          }},
         {[] { return true; }, [&] { EXPECT_TRUE(click(buttonOf(dialog.get(), wxID_CANCEL))); }}},
        [&] { return dialog.get(); });

    // Returns once the second step has clicked "Cancel"; without that step the call would not come
    // back.
    EXPECT_EQ(dialog->ShowModal(), wxID_CANCEL);
    EXPECT_TRUE(script.finished());
    ASSERT_EQ(answers.shown().size(), 1u);
    EXPECT_EQ(answers.shown()[0].caption, "No image selected");
    EXPECT_EQ(answers.shown()[0].message, "Please select images to process");
    EXPECT_FALSE(dialog->hasProcessedImages());
}

TEST(RunDialogModal, ClosingWhileTheWorkerRunsActsAsAbortAndNeverEndsTheDialog)
{
    MessageBoxAnswers answers;
    SlowTestProcessor slow;
    // Row 0 is expected to end as "Aborted", so the first image must not get through before the
    // abort. The processor is therefore held before the inputs take it.
    slow.held->store(true);
    RunInputs images(6, {&slow});
    wxWindowPtr<ProcessDialog> dialog(new ProcessDialog(nullptr, {}, "Process", images.managers()));
    wxDataViewListCtrl* list = findChild<wxDataViewListCtrl>(dialog.get());
    wxButton* cancel = buttonOf(dialog.get(), wxID_CANCEL);
    // The outputter is null until the first start, so it is checked before it is asked.
    auto running = [&] { return dialog->outputter() != nullptr && dialog->outputter()->isRunning(); };
    auto started = [&] { return running() && rowTask(list, 0) != "Waiting..."; };
    OutputDialogCloser outputs;
    ModalScript script(
        {{[] { return true; }, [&] { click(buttonOf(dialog.get(), wxID_OK)); }},
         {started,
          [&] {
              answers.queueAnswer(wxID_NO);
              // Close returns false when the dialog refuses to close. It does so for both answers:
              // "No" leaves the run going, and "Yes" only begins the abort while the dialog stays
              // open.
              EXPECT_FALSE(dialog->Close());
              EXPECT_TRUE(running());
              EXPECT_TRUE(cancel->IsEnabled());
              answers.queueAnswer(wxID_YES);
              EXPECT_FALSE(dialog->Close());
              EXPECT_FALSE(cancel->IsEnabled());
              // Ignored while the abort is under way: no question, no end.
              EXPECT_FALSE(dialog->Close());
              EXPECT_TRUE(dialog->IsModal());
          }},
         // Once the output dialog's own loop has returned: only the innermost
         // modal loop can end.
         {[&] { return !running() && cancel->IsEnabled() && outputs.closed() == 1 && dialog->outputDialog() == nullptr; },
          [&] {
              EXPECT_TRUE(dialog->IsModal());
              // With no run left, closing is no longer an abort: it ends the modal loop, and
              // ShowModal returns wxID_CANCEL.
              dialog->Close();
          }}},
        [&] { return dialog.get(); });

    EXPECT_EQ(dialog->ShowModal(), wxID_CANCEL);
    EXPECT_TRUE(script.finished());
    // Three closes were tried during the run but only two questions asked, as the third fell into
    // the abort already under way.
    EXPECT_EQ(answers.countWithCaption("Processing images"), 2u);
    EXPECT_EQ(rowTask(list, 0), "Aborted");
    // An aborted image counts as processed, so this holds although the first image was never
    // finished.
    EXPECT_TRUE(dialog->hasProcessedImages());
}

TEST_F(RunDialogTest, ANameEveryImageSharesKeepsTheFirstImagesFileAndEachStartIsARunOfItsOwn)
{
    TempDir outputs;
    // The name has no "[name]" in it, so all seven images aim at the same file. Overwriting is
    // allowed, but it covers files from before the run and not those that this run wrote.
    OutputProcessor output = runPngOutput(outputs, "photo.png", true);
    RunInputs images(7, {&output});
    // The second image differs from the others, to tell which one a file holds.
    const std::string second = toUtf8(images.manager(1)->inputFile().GetFullPath());
    Magick::Image(Magick::Geometry(16, 16), Magick::Color("red")).write(second);
    setModificationAge(second, std::chrono::hours(1));
    // There before the run: overwrite replaces it.
    writeTextFile(outputs.file("photo.png"), "an older file");
    open(images.managers());
    // The second start leaves the first image out: the next one replaces
    // what the first run wrote.
    for (int first = 0; first < 2; ++first) {
        SCOPED_TRACE(first);
        if (first == 1) {
            tick(0, false);
        }
        ASSERT_TRUE(start());
        ASSERT_TRUE(waitForRunEnd());

        EXPECT_EQ(task(first), "Done");
        for (int row = first + 1; row < 7; ++row) {
            EXPECT_EQ(task(row), "Skipped: file written for another image in this run") << row;
        }
        EXPECT_EQ(filesIn(outputs.path()), std::set<std::string>{"photo.png"});
        // The signature is computed from the pixels, so it tells whose picture the file holds: the
        // first image's after round 0, the red second one's after round 1.
        EXPECT_EQ(Magick::Image(outputs.file("photo.png")).signature(),
                  Magick::Image(toUtf8(images.manager(static_cast<size_t>(first))->inputFile().GetFullPath()))
                      .signature());
        // Seven images run in round 0 and six in round 1. One is written each time, which leaves 6
        // and then 5 skipped.
        const int count = 7 - first;
        EXPECT_EQ(m_answers.shown().back().message,
                  wxString::Format("Finished processing %d images in %s. 1 image was written, %d were skipped.", count,
                                   formatElapsedTime(dialog()->elapsedMilliseconds() / 1000), count - 1));
    }
}

TEST_F(RunDialogTest, ARunThatOnlyMovedOrCopiedSaysSoInItsSummary)
{
    // The chain holds no output step, so nothing counts as written and the summary names what was
    // done with the files instead.
    const struct {
        bool copy;
        const char* told;
    } cases[] = {{false, "2 images were moved."}, {true, "2 images were copied."}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.told);
        TempDir sorted;
        MoveProcessor move;
        move.folder = sorted.path();
        move.copy = c.copy;
        RunInputs images(2, {&move});
        ProcessDialog* run = open(images.managers());
        ASSERT_TRUE(start());
        ASSERT_TRUE(waitForRunEnd());

        EXPECT_EQ(filesIn(sorted.path()), (std::set<std::string>{"img000.png", "img001.png"}));
        EXPECT_EQ(m_answers.shown().back().message,
                  wxString::Format("Finished processing 2 images in %s. %s",
                                   formatElapsedTime(dialog()->elapsedMilliseconds() / 1000), c.told));
        // The next round opens another dialog under the same reference, so this one has to be gone
        // first.
        run->Destroy();
        EXPECT_TRUE(pumpUntil([this] { return !m_dialog; }, 10s));
    }
}

// The job list beside an image takes the place of no file of the run: here
// a copy of the image that a copy job wrote under that name (an output's
// name always ends in its format's extension). Not written, it is a step
// the image skipped, told on its row and counted by the summary.
TEST_F(RunDialogTest, TheJobListBesideAnImageNeverReplacesAResultOfTheRun)
{
    RunInputs images(2);
    MoveProcessor copy;
    copy.copy = true;
    copy.folder = images.inputs().path();
    // A fixed name that equals the job list's name for the first image, in the same folder. Both
    // images try to copy to it.
    copy.filename = "img000.png.qrj";
    for (ProcessorManager* manager : images.managers()) {
        manager->addProcessor(&copy);
    }
    JobListWriter writer{"qrj", [](wxOutputStream& stream, int imageIndex) {
                             const std::string text = "settings of image " + std::to_string(imageIndex);
                             stream.Write(text.data(), text.size());
                             return true;
                         }};
    open(images.managers(), writer);
    saveJobListBox()->SetValue(true);
    ASSERT_TRUE(start());
    ASSERT_TRUE(waitForRunEnd());

    // The first image has two steps, its copy and its job list. The copy takes the name, so the
    // job list is the 1 of 2 that was skipped.
    EXPECT_EQ(task(0), "Done, 1 of 2 skipped: file written for this image in this run");
    // The first image's copy already holds the name, so this copy is skipped. The image's own job
    // list has another name and is written, as the last check shows, yet the row tells of the
    // skipped copy.
    EXPECT_EQ(task(1), "Skipped: file written for another image in this run");
    EXPECT_EQ(progress(0), 100);
    EXPECT_EQ(progress(1), 0);
    // The two skips belong to different images and steps: the first image's job list and the
    // second image's copy.
    EXPECT_EQ(m_answers.shown().back().message,
              wxString::Format("Finished processing 2 images in %s. 1 image was copied, 2 were skipped.",
                               formatElapsedTime(dialog()->elapsedMilliseconds() / 1000)));
    ASSERT_NE(readFile(images.inputs().file("img000.png.qrj")), "settings of image 0");
    // ImageMagick recognises the picture by its content, so the job list's extension does not keep
    // it from being read and compared with the first input.
    const Magick::Image result(images.inputs().file("img000.png.qrj"));
    EXPECT_LE(maxChannelDifference(result, Magick::Image(images.manager(0)->inputPath())), 1.0);
    EXPECT_EQ(readFile(images.inputs().file("img001.png.qrj")), "settings of image 1");
}
