// SPDX-License-Identifier: GPL-3.0-or-later
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wx/checkbox.h>
#include <wx/config.h>
#include <wx/dataview.h>
#include <wx/fileconf.h>
#include <wx/filepicker.h>
#include <wx/fswatcher.h>
#include <wx/spinctrl.h>
#include <wx/sstream.h>
#include <wx/stattext.h>
#include <wx/weakref.h>

#include "gui/controls/FolderFilterPanel.h"
#include "gui/controls/NumberCtrl.h"
#include "gui/queue/InputPanel.h"
#include "gui/run/ProcessMonitorDialog.h"
#include "processors/brightness_contrast.h"
#include "processors/delete.h"
#include "processors/output.h"
#include "support/hostile_files.h"
#include "support/run_support.h"
#include "support/small_inode_fs.h"

using namespace std::chrono_literals;

namespace {

// Writes the result over the input itself, as an output job with the
// input's own name and folder does.
class InPlaceWriterTestProcessor : public Processor
{
public:
    Processor* clone() const override { return new InPlaceWriterTestProcessor(*this); }
    double weight() const override { return 0.5; }
    void process(Image* image) override { writeImage(image, manager()->inputPath()); }
};

// Holds each image at its start until the test opens it.
class GateTestProcessor : public Processor
{
public:
    std::shared_ptr<std::atomic<bool>> open = std::make_shared<std::atomic<bool>>(false);

    Processor* clone() const override { return new GateTestProcessor(*this); }
    void process(Image*) override
    {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!*open && std::chrono::steady_clock::now() < giveUp) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
};

std::string pngBytes(size_t width, size_t height)
{
    Magick::Image image = gradientImage(width, height);
    image.magick("PNG");
    Magick::Blob blob;
    image.write(&blob);
    return std::string(static_cast<const char*>(blob.data()), blob.length());
}

// A monitor dialog shown modeless, driven by the test from inside a running
// event loop; its configuration lives in memory and every message box is
// answered by the hook.
class MonitorDialogTest : public testing::Test
{
protected:
    void SetUp() override
    {
        wxStringInputStream nothing(wxEmptyString);
        m_previousConfig = wxConfigBase::Set(new wxFileConfig(nothing));
        m_writer.folder = m_outputs.path();
        m_chain = {&m_brightness, &m_writer};
    }
    void TearDown() override
    {
        closeDialog();
        delete wxConfigBase::Set(m_previousConfig);
    }

    ProcessMonitorDialog* open(const JobListWriter& writer = {"qrj", {}})
    {
        m_dialog = new ProcessMonitorDialog(
            nullptr,
            [this](ProcessorManager& manager) {
                ++m_filled;
                manager.clearProcessors();
                for (Processor* processor : m_chain) {
                    manager.addProcessor(processor);
                }
            },
            writer, "Monitor folder", InputPanel::getFormatNames(), InputPanel::getFormatExtensions());
        m_dialog->Show();
        return m_dialog;
    }
    void closeDialog()
    {
        if (m_dialog) {
            m_dialog->Destroy();
            EXPECT_TRUE(pumpUntil([this] { return !m_dialog; }, 10s));
        }
    }

    FolderFilterPanel* filter() const { return findChild<FolderFilterPanel>(m_dialog.get()); }
    wxDataViewListCtrl* list() const { return findChild<wxDataViewListCtrl>(m_dialog.get()); }
    wxButton* startButton() const { return buttonOf(m_dialog.get(), wxID_OK); }
    wxButton* cancelButton() const { return buttonOf(m_dialog.get(), wxID_CANCEL); }
    wxCheckBox* saveJobListBox() const
    {
        return wxDynamicCast(wxWindow::FindWindowByName("saveJobList", m_dialog.get()), wxCheckBox);
    }
    wxString windowLabel(const wxString& name) const
    {
        return wxWindow::FindWindowByName(name, m_dialog.get())->GetLabel();
    }
    bool settingsShown() const { return filter()->GetParent()->IsShown(); }

    int rows() const { return static_cast<int>(list()->GetItemCount()); }
    wxString task(int row) const { return rowTask(list(), row); }
    std::string input(int row) const { return toUtf8(list()->GetTextValue(row, InputColumn)); }
    long progress(int row) const { return rowProgress(list(), row); }
    std::vector<std::string> inputs() const
    {
        std::vector<std::string> all;
        for (int row = 0; row < rows(); ++row) {
            all.push_back(input(row));
        }
        return all;
    }

    bool start(const std::string& folder, bool includeSubfolders = false)
    {
        filter()->m_dirPicker->SetPath(fromUtf8(folder));
        filter()->m_includeSubfoldersCheck->SetValue(includeSubfolders);
        return click(startButton()) && m_dialog->isMonitoring();
    }
    // The row's file has ended its run with the text. The row reads the
    // image's last report before the run has ended: the job list beside it
    // and what the monitor learns of its files come after.
    [[nodiscard]] bool waitForTask(int row, const wxString& text, std::chrono::milliseconds limit = 30s) const
    {
        return pumpUntil([&] { return rows() > row && runEnded(row) && task(row) == text; }, limit);
    }
    // A run takes one file at a time, so a later row means this one's ended.
    bool runEnded(int row) const { return rows() > row + 1 || !m_dialog->isProcessing(); }
    [[nodiscard]] bool waitForStarted(int row) const
    {
        return pumpUntil([&] { return rows() > row && progress(row) > 0; }, 30s);
    }
    [[nodiscard]] bool waitForIdle() const
    {
        return pumpUntil([this] { return !m_dialog->isProcessing() && startButton()->IsEnabled(); }, 30s);
    }

    // A small image appears in the watched folder, as a quick copy brings it.
    void drop(const std::string& name) const { writeTextFile(m_watched.file(name), pngBytes(16, 16)); }
    // The start of a copy that broke off: no image can be read from it.
    static std::string truncatedCopy() { return pngBytes(16, 16).substr(0, 40); }
    static bool isFinal(const wxString& text)
    {
        return text == "Done" || text.StartsWith("Error: ") || text.StartsWith("Skipped: ");
    }
    bool finished(int row) const { return isFinal(task(row)); }
    // The final tasks and the progress of the rows of one input, oldest first.
    std::vector<std::pair<std::string, long>> finishedRowsOf(const std::string& path) const
    {
        std::vector<std::pair<std::string, long>> found;
        for (int row = 0; row < rows(); ++row) {
            if (input(row) == path && finished(row)) {
                found.emplace_back(toUtf8(task(row)), progress(row));
            }
        }
        return found;
    }
    // Every row, for the message of a failed wait.
    std::string shownRows() const
    {
        std::string shown;
        for (int row = 0; row < rows(); ++row) {
            shown += "\n" + input(row) + ": " + toUtf8(task(row)) + " " + std::to_string(progress(row));
        }
        return shown;
    }
    // What the watcher tells, told by the test itself.
    void tell(int changeType, const std::string& path, const std::string& newPath) const
    {
        wxFileSystemWatcherEvent event(changeType, wxFileName(fromUtf8(path)), wxFileName(fromUtf8(newPath)));
        m_dialog->GetEventHandler()->ProcessEvent(event);
    }
    // A busy machine's rename: the kernel's two halves in separate reads,
    // which the toolkit tells as a file gone and a file come.
    void tellRenameInHalves(const std::string& from, const std::string& to) const
    {
        for (const std::string& path : {from, to}) {
            tell(wxFSW_EVENT_RENAME, path, path);
        }
    }
    // Monitoring of the watched folder, with "a.png" under way.
    bool monitorWithFirstFileUnderWay()
    {
        open();
        if (!start(m_watched.path())) {
            return false;
        }
        drop("a.png");
        return waitForStarted(0);
    }

    // The path the dialog shows for a file of the watched folder.
    std::string watched(const std::string& name) const { return realPath(m_watched.path()) + "/" + name; }
    void slowDown(int steps)
    {
        m_slow.steps = steps;
        m_slow.stepTime = 20ms;
        m_chain = {&m_slow, &m_writer};
    }

    TempDir m_watched;
    TempDir m_outputs;
    TempDir m_outside;
    BrightnessTestProcessor m_brightness;
    SlowTestProcessor m_slow;
    WriterTestProcessor m_writer;
    std::vector<Processor*> m_chain;
    int m_filled = 0;
    MessageBoxAnswers m_answers;
    wxConfigBase* m_previousConfig = nullptr;
    wxWeakRef<ProcessMonitorDialog> m_dialog;
};

} // namespace

TEST_F(MonitorDialogTest, AFileCopiedInIsProcessedOnlyOnceItHasStoppedGrowing)
{
    runInsideEventLoop([&] {
        open();
        // A size condition needs the whole header, which a copy writes late.
        findChild<NumberCtrl>(filter())->setValue(10);
        ASSERT_TRUE(start(m_watched.path()));
        EXPECT_FALSE(settingsShown());
        EXPECT_EQ(startButton()->GetLabel(), "Monitoring...");
        EXPECT_FALSE(startButton()->IsEnabled());
        EXPECT_EQ(cancelButton()->GetLabel(), "Abort");
        EXPECT_EQ(windowLabel("folderPath"), fromUtf8(realPath(m_watched.path()) + "/"));

        const std::string bytes = pngBytes(32, 24);
        FILE* copy = std::fopen(m_watched.file("slow.png").c_str(), "wb");
        ASSERT_NE(copy, nullptr);
        const size_t piece = bytes.size() / 4 + 1;
        for (size_t offset = 0; offset < bytes.size(); offset += piece) {
            pumpFor(400ms);
            EXPECT_EQ(rows(), 0) << "started while the copy was at " << offset << " bytes";
            std::fwrite(bytes.data() + offset, 1, std::min(piece, bytes.size() - offset), copy);
            std::fflush(copy);
        }
        std::fclose(copy);

        ASSERT_TRUE(waitForTask(0, "Done"));
        EXPECT_EQ(input(0), watched("slow.png"));
        EXPECT_EQ(progress(0), 100);
        const std::string output = m_outputs.file("slow-processed.png");
        ASSERT_TRUE(fileExists(output));
        EXPECT_GT(maxChannelDifference(Magick::Image(m_watched.file("slow.png")), Magick::Image(output)), 10.0);
        EXPECT_NE(windowLabel("elapsedTime"), "00:00:00");
        EXPECT_TRUE(m_dialog->isMonitoring());
    });
}

// A copy from a slow or stalled source stops for longer than the file needs
// to look settled, its file still open: only the whole file is processed.
TEST_F(MonitorDialogTest, ACopyThatPausesHalfWayIsProcessedOnlyOnceWhole)
{
    const std::string source = m_outside.file("photo.jpg");
    Magick::Image photo = gradientImage(320, 240);
    photo.quality(95);
    photo.write(source);
    const size_t half = readFile(source).size() / 2;
    const std::string copyCommand = "{ head -c " + std::to_string(half) + " '" + source + "'; sleep 2; tail -c +" +
                                    std::to_string(half + 1) + " '" + source + "'; } > '" +
                                    m_watched.file("paused.jpg") + "'";
    runInsideEventLoop([&] {
        open();
        ASSERT_TRUE(start(m_watched.path()));
        std::atomic<bool> copied{false};
        std::thread copy([&] {
            runCommand(copyCommand);
            copied = true;
        });
        bool startedHalfWay = false;
        EXPECT_TRUE(pumpUntil(
            [&] {
                startedHalfWay = startedHalfWay || (!copied && rows() > 0);
                return copied.load();
            },
            30s));
        copy.join();
        EXPECT_FALSE(startedHalfWay) << "processed while the copy was paused";
        ASSERT_TRUE(waitForTask(0, "Done"));
        pumpFor(1500ms);
        EXPECT_EQ(rows(), 1);
        Magick::Image whole(source);
        whole.brightnessContrast(30.0, 20.0);
        whole.clamp();
        EXPECT_LE(maxChannelDifference(Magick::Image(m_outputs.file("paused-processed.png")), whole), 1.0);
    });
}

TEST_F(MonitorDialogTest, AFileMovedInIsProcessedWhileRenamesAndChangesInsideStartNothing)
{
    runInsideEventLoop([&] {
        open();
        ASSERT_TRUE(start(m_watched.path()));

        writeTextFile(m_outside.file("moved.png"), pngBytes(16, 16));
        setModificationAge(m_outside.file("moved.png"), 1h);
        ASSERT_EQ(std::rename(m_outside.file("moved.png").c_str(), m_watched.file("moved.png").c_str()), 0);
        ASSERT_TRUE(waitForTask(0, "Done"));
        EXPECT_EQ(input(0), watched("moved.png"));

        ASSERT_EQ(std::rename(m_watched.file("moved.png").c_str(), m_watched.file("renamed.png").c_str()), 0);
        writeTextFile(m_watched.file("renamed.png"), pngBytes(17, 17));
        ASSERT_EQ(std::rename(m_watched.file("renamed.png").c_str(), m_outside.file("out.png").c_str()), 0);
        pumpFor(2500ms);
        EXPECT_EQ(rows(), 1);

        // A download lands under a name of its own, then takes the image's.
        drop("download.png.part");
        ASSERT_EQ(std::rename(m_watched.file("download.png.part").c_str(), m_watched.file("download.png").c_str()),
                  0);
        ASSERT_TRUE(waitForTask(1, "Done"));
        EXPECT_EQ(input(1), watched("download.png"));
        pumpFor(1500ms);
        EXPECT_EQ(rows(), 2);
    });
}

// A file that gave no result (a broken-off copy, an output that existed) is
// looked at again however it changes; one done is taken again only as a new
// file, never for a change in place such as a tagging tool's.
// A file saved again under its name (a converter's new export) is a new
// arrival, however it is written; so is one that gave no result.
TEST_F(MonitorDialogTest, AFileThatGaveNoResultOrIsSavedAgainIsTakenAgain)
{
    OutputProcessor output;
    output.type = 3;
    output.folder = m_outputs.path();
    output.filename = "[name]-out.png";
    output.overwrite = false;
    m_chain = {&output};
    enum Change { WrittenInPlace, RenamedOver, MovedOver, DeletedAndWrittenAgain, Touched };
    const struct {
        const char* name;
        const char* first;
        Change change;
        const char* again;
    } cases[] = {
        {"failed-in-place.png", "Error: Unable to read image", WrittenInPlace, "Done"},
        {"failed-renamed-over.png", "Error: Unable to read image", RenamedOver, "Done"},
        {"failed-moved-over.png", "Error: Unable to read image", MovedOver, "Done"},
        {"failed-written-anew.png", "Error: Unable to read image", DeletedAndWrittenAgain, "Done"},
        {"failed-touched.png", "Error: Unable to read image", Touched, "Error: Unable to read image"},
        {"skipped-in-place.png", "Skipped: file already exists", WrittenInPlace, "Done"},
        {"skipped-touched.png", "Skipped: file already exists", Touched, "Done"},
        {"done-in-place.png", "Done", WrittenInPlace, "Done"},
        {"done-touched.png", "Done", Touched, "Done"},
        {"done-moved-over.png", "Done", MovedOver, "Done"},
        {"done-renamed-over.png", "Done", RenamedOver, "Done"},
        {"done-written-anew.png", "Done", DeletedAndWrittenAgain, "Done"},
    };
    const int count = static_cast<int>(std::size(cases));
    const auto percent = [](const std::string& text) { return text == "Done" ? 100L : 0L; };
    runInsideEventLoop([&] {
        open();
        ASSERT_TRUE(start(m_watched.path()));
        for (const auto& c : cases) {
            const std::string name = c.name;
            const bool failed = name.compare(0, 6, "failed") == 0;
            if (name.compare(0, 7, "skipped") == 0) {
                writeTextFile(m_outputs.file(name.substr(0, name.size() - 4) + "-out.png"), "an older file");
            }
            writeTextFile(m_watched.file(name), failed ? truncatedCopy() : pngBytes(16, 16));
        }
        ASSERT_TRUE(pumpUntil(
            [&] {
                for (int row = 0; row < rows(); ++row) {
                    if (!finished(row)) {
                        return false;
                    }
                }
                return rows() == count;
            },
            30s));
        for (const std::string& name : folderEntries(m_outputs.path())) {
            std::remove(m_outputs.file(name).c_str());
        }

        for (const auto& c : cases) {
            const std::string path = m_watched.file(c.name);
            const std::string complete = pngBytes(20, 20);
            switch (c.change) {
            case WrittenInPlace:
                writeTextFile(path, complete);
                break;
            case RenamedOver:
                writeTextFile(m_watched.file(std::string(".") + c.name + ".part"), complete);
                ASSERT_EQ(std::rename(m_watched.file(std::string(".") + c.name + ".part").c_str(), path.c_str()), 0);
                break;
            case MovedOver:
                writeTextFile(m_outside.file(c.name), complete);
                ASSERT_EQ(std::rename(m_outside.file(c.name).c_str(), path.c_str()), 0);
                break;
            case DeletedAndWrittenAgain:
                ASSERT_EQ(std::remove(path.c_str()), 0);
                writeTextFile(path, complete);
                break;
            case Touched:
                setModificationAge(path, 2h);
                break;
            }
        }
        // Files take their turns in the order they were told (a move in is
        // told after the other events of its read): once a file dropped
        // after the changes is done, every write and touch was decided.
        drop("last.png");
        ASSERT_TRUE(pumpUntil(
            [&] {
                for (const auto& c : cases) {
                    if (c.again != nullptr && finishedRowsOf(watched(c.name)).size() < 2) {
                        return false;
                    }
                }
                return !finishedRowsOf(watched("last.png")).empty();
            },
            30s))
            << shownRows();
        int taken = 0;
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            std::vector<std::pair<std::string, long>> expected = {{c.first, percent(c.first)}};
            if (c.again != nullptr) {
                expected.emplace_back(c.again, percent(c.again));
            }
            EXPECT_EQ(finishedRowsOf(watched(c.name)), expected);
            taken += static_cast<int>(expected.size());
        }
        EXPECT_EQ(rows(), taken + 1) << shownRows();
    });
}

// The kernel tells a rename inside the folder in two halves when it is busy:
// the monitor knows a file it has seen by what it is on disk, not its name.
TEST_F(MonitorDialogTest, ARenameToldInTwoHalvesBringsNoFileAgainThatTheMonitorHasSeen)
{
    // Told for a folder inside that the watcher does not see (subfolders
    // are not monitored), so that the halves alone reach the monitor.
    ASSERT_TRUE(makeDirs(m_watched.file("unseen"), 0700));
    const std::string here = realPath(m_watched.path()) + "/unseen/";
    const std::string outputs = realPath(m_outputs.path()) + "/";
    const auto arrives = [&](const std::string& name, const std::string& bytes) {
        writeTextFile(here + name, bytes);
        setModificationAge(here + name, 1h);
        tell(wxFSW_EVENT_CREATE, here + name, here + name);
    };
    const auto renameInHalves = [&](const std::string& from, const std::string& to) {
        ASSERT_EQ(std::rename(from.c_str(), to.c_str()), 0);
        tellRenameInHalves(from, to);
    };
    runInsideEventLoop([&] {
        open();
        ASSERT_TRUE(start(m_watched.path()));
        arrives("a.png", pngBytes(16, 16));
        ASSERT_TRUE(waitForTask(0, "Done"));
        arrives("broken.png", truncatedCopy());
        ASSERT_TRUE(waitForTask(1, "Error: Unable to read image"));

        renameInHalves(here + "a.png", here + "b.png");
        renameInHalves(here + "broken.png", here + "still-broken.png");
        renameInHalves(outputs + "a-processed.png", outputs + "renamed-output.png");
        // A download under a name of its own is new under the image's name.
        writeTextFile(here + ".c.png.part", pngBytes(16, 16));
        tell(wxFSW_EVENT_CREATE, here + ".c.png.part", here + ".c.png.part");
        renameInHalves(here + ".c.png.part", here + "c.png");
        ASSERT_TRUE(waitForTask(2, "Done"));

        // The failed file is known under its new name: a complete copy over
        // it is taken.
        writeTextFile(here + "still-broken.png", pngBytes(16, 16));
        tell(wxFSW_EVENT_MODIFY, here + "still-broken.png", here + "still-broken.png");
        ASSERT_TRUE(waitForTask(3, "Done"));
        EXPECT_EQ(inputs(), (std::vector<std::string>{here + "a.png", here + "broken.png", here + "c.png",
                                                      here + "still-broken.png"}));
    });
}

TEST_F(MonitorDialogTest, WhatTheMonitorKnowsOfAFileFollowsItsRenames)
{
    slowDown(25);
    runInsideEventLoop([&] {
        ASSERT_TRUE(monitorWithFirstFileUnderWay());
        // Renamed while it waits its turn, a file is processed under its new name.
        drop("waiting.png");
        ASSERT_EQ(std::rename(m_watched.file("waiting.png").c_str(), m_watched.file("renamed.png").c_str()), 0);
        ASSERT_TRUE(waitForTask(1, "Done"));
        EXPECT_EQ(input(1), watched("renamed.png"));

        writeTextFile(m_watched.file("broken.png"), truncatedCopy());
        ASSERT_TRUE(waitForTask(2, "Error: Unable to read image"));
        ASSERT_EQ(std::rename(m_watched.file("broken.png").c_str(), m_watched.file("still-broken.png").c_str()), 0);
        writeTextFile(m_watched.file("still-broken.png"), pngBytes(16, 16));
        ASSERT_TRUE(waitForTask(3, "Done"));
        EXPECT_EQ(inputs(), (std::vector<std::string>{watched("a.png"), watched("renamed.png"), watched("broken.png"),
                                                      watched("still-broken.png")}));
    });
}

// Where the file system keeps no birth times, a new photo copied with its
// times kept can take over the inode of one deleted, with its size and its
// second: it is a new image all the same, under a name of its own or under
// the old one.
TEST_F(MonitorDialogTest, ANewPhotoOnTheInodeOfADeletedOneIsProcessedWhereNoBirthTimeTellsThemApart)
{
    SmallInodeFileSystem disk;
    if (!disk.isMounted()) {
        GTEST_SKIP() << disk.skipReason();
    }
    const struct {
        const char* name;
        const char* replacement;
    } cases[] = {{"a.bmp", "b.bmp"}, {"c.bmp", "c.bmp"}};
    runInsideEventLoop([&] {
        open();
        ASSERT_TRUE(start(disk.folder()));
        int marker = 0;
        for (const auto& c : cases) {
            SCOPED_TRACE(c.replacement);
            const FileIdentity original = fileIdentity(disk.copyInPhoto(c.name, false));
            ASSERT_TRUE(pumpUntil([&] { return !finishedRowsOf(disk.file(c.name)).empty(); }, 30s)) << shownRows();
            ASSERT_EQ(std::remove(disk.file(c.name).c_str()), 0);
            const FileIdentity replacement = fileIdentity(disk.copyInPhoto(c.replacement, true));
            ASSERT_EQ(replacement.inode, original.inode) << "the new photo took the deleted one's inode";
            ASSERT_EQ(replacement.size, original.size);
            ASSERT_EQ(replacement.modifiedNanoseconds, original.modifiedNanoseconds);
            // Files take their turns in the order they came: once a file
            // copied after it is done, the new photo was decided.
            const std::string next = "next" + std::to_string(marker++) + ".png";
            writeTextFile(disk.file(next), pngBytes(12, 12));
            setModificationAge(disk.file(next), 1h);
            ASSERT_TRUE(pumpUntil([&] { return !finishedRowsOf(disk.file(next)).empty(); }, 30s)) << shownRows();
            const size_t before = std::string(c.name) == c.replacement ? 1 : 0;
            ASSERT_EQ(finishedRowsOf(disk.file(c.replacement)).size(), before + 1) << shownRows();
            EXPECT_EQ(finishedRowsOf(disk.file(c.replacement)).back(), (std::pair<std::string, long>("Done", 100)));
        }
    });
}

TEST_F(MonitorDialogTest, OwnOutputInsideTheWatchedFoldersIsNeverProcessedAgain)
{
    InPlaceWriterTestProcessor inPlace;
    const struct {
        const char* placement;
        std::function<void()> arrange;
        bool includeSubfolders;
        // Whether the input's name holds an output afterwards.
        bool overInput;
    } cases[] = {
        {"beside the input", [&] { m_writer.folder = m_watched.path(); }, false, false},
        {"over the input itself", [&] { m_chain = {&m_brightness, &inPlace}; }, false, true},
        {"in a watched subfolder",
         [&] {
             makeDirs(m_watched.file("out"), 0700);
             m_writer.folder = m_watched.file("out");
         },
         true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.placement);
        m_chain = {&m_brightness, &m_writer};
        c.arrange();
        runInsideEventLoop([&] {
            open();
            ASSERT_TRUE(start(m_watched.path(), c.includeSubfolders));
            drop("first.png");
            ASSERT_TRUE(waitForTask(0, "Done"));
            pumpFor(2500ms);
            EXPECT_EQ(rows(), 1);
            // Touched, the outputs stay what they were (an input touched is
            // saved again, a new arrival).
            for (const std::string& folder : {m_watched.path(), m_watched.file("out")}) {
                for (const std::string& name : folderEntries(folder)) {
                    if (isRegularFile(folder + "/" + name) && (c.overInput || name != "first.png")) {
                        setModificationAge(folder + "/" + name, 2h);
                    }
                }
            }

            drop("second.png");
            ASSERT_TRUE(waitForTask(1, "Done"));
            pumpFor(2500ms);
            EXPECT_EQ(inputs(), (std::vector<std::string>{watched("first.png"), watched("second.png")}));
            closeDialog();
        });
        std::remove(m_watched.file("first.png").c_str());
        std::remove(m_watched.file("second.png").c_str());
    }
}

TEST_F(MonitorDialogTest, WhatIsNoRegularFileIsSkippedAndAnUnreadableImageEndsInItsError)
{
    runInsideEventLoop([&] {
        open();
        ASSERT_TRUE(start(m_watched.path()));
        ASSERT_EQ(mkfifo(m_watched.file("pipe.png").c_str(), 0600), 0);
        FifoReaderWatch pipeWatch(m_watched.file("pipe.png"));
        ASSERT_TRUE(makeDirs(m_watched.file("folder.png"), 0700));
        pumpFor(100ms);
        writeTextFile(m_watched.file("broken.png"), "no image in here");
        pumpFor(100ms);
        drop("good.png");

        ASSERT_TRUE(waitForTask(1, "Done"));
        EXPECT_EQ(inputs(), (std::vector<std::string>{watched("broken.png"), watched("good.png")}));
        EXPECT_EQ(task(0), "Error: Unable to read image");
        pumpFor(1500ms);
        EXPECT_EQ(rows(), 2);
        EXPECT_FALSE(pipeWatch.wasRead());
    });
}

TEST_F(MonitorDialogTest, FilesArrivingDuringARunWaitTheirTurnOldestFirst)
{
    slowDown(50);
    // The first file stays under way until both have arrived.
    m_slow.held->store(true);
    runInsideEventLoop([&] {
        ASSERT_TRUE(monitorWithFirstFileUnderWay());
        for (const char* name : {"c.png", "b.png"}) {
            drop(name);
            pumpFor(50ms);
        }
        EXPECT_EQ(rows(), 1);
        m_slow.held->store(false);
        ASSERT_TRUE(waitForTask(2, "Done", 60s));
        EXPECT_EQ(inputs(), (std::vector<std::string>{watched("a.png"), watched("c.png"), watched("b.png")}));
        EXPECT_EQ(task(0), "Done");
        EXPECT_EQ(task(1), "Done");
        EXPECT_EQ(m_filled, 3);
    });
}

// A file that has arrived while another is processed is already an input
// of the monitoring: the other's output, named as it is, leaves it whole.
TEST_F(MonitorDialogTest, AFileWaitingItsTurnIsNoPlaceForTheOutputOfTheFileBeforeIt)
{
    GateTestProcessor gate;
    OutputProcessor output;
    output.type = 3;
    output.folder = m_watched.path();
    output.filename = "b.png";
    output.overwrite = true;
    m_chain = {&gate, &output};
    runInsideEventLoop([&] {
        open();
        ASSERT_TRUE(start(m_watched.path()));
        drop("a.png");
        ASSERT_TRUE(pumpUntil([&] { return rows() == 1; }, 30s));
        const std::string waiting = pngBytes(20, 20);
        writeTextFile(m_watched.file("b.png"), waiting);
        tell(wxFSW_EVENT_CREATE, m_watched.file("b.png"), m_watched.file("b.png"));
        *gate.open = true;
        ASSERT_TRUE(pumpUntil([&] { return rows() == 2 && finished(1); }, 60s)) << shownRows();
        EXPECT_EQ(task(0), "Skipped: file is the original of another image in this run");
        EXPECT_EQ(input(1), watched("b.png"));
        EXPECT_EQ(Magick::Image(m_watched.file("b.png")).columns(), 20u);
    });
}

TEST_F(MonitorDialogTest, SubfoldersAreWatchedOnlyWhenIncluded)
{
    makeDirs(m_watched.file("sub/deep"), 0700);
    runInsideEventLoop([&] {
        open();
        ASSERT_TRUE(start(m_watched.path(), false));
        drop("sub/inner.png");
        pumpFor(100ms);
        drop("top.png");
        ASSERT_TRUE(waitForTask(0, "Done"));
        pumpFor(1500ms);
        EXPECT_EQ(inputs(), std::vector<std::string>{watched("top.png")});
        closeDialog();

        open();
        ASSERT_TRUE(start(m_watched.path(), true));
        drop("sub/deep/inner.png");
        ASSERT_TRUE(waitForTask(0, "Done"));
        // A folder of photos dragged in brings its images, at any depth.
        makeDirs(m_outside.file("album/nested"), 0700);
        writeTextFile(m_outside.file("album/a.png"), pngBytes(16, 16));
        writeTextFile(m_outside.file("album/nested/b.png"), pngBytes(16, 16));
        ASSERT_EQ(std::rename(m_outside.file("album").c_str(), m_watched.file("album").c_str()), 0);
        ASSERT_TRUE(waitForTask(2, "Done"));
        drop("album/nested/later.png");
        ASSERT_TRUE(waitForTask(3, "Done"));
        EXPECT_EQ(inputs(), (std::vector<std::string>{watched("sub/deep/inner.png"), watched("album/a.png"),
                                                      watched("album/nested/b.png"),
                                                      watched("album/nested/later.png")}));
    });
}

TEST_F(MonitorDialogTest, AbortWhileAFileIsProcessedStopsItAndDropsTheQueue)
{
    slowDown(250);
    m_slow.held->store(true);
    runInsideEventLoop([&] {
        ASSERT_TRUE(monitorWithFirstFileUnderWay());
        drop("b.png");
        pumpFor(100ms);

        m_answers.queueAnswer(wxID_YES);
        ASSERT_TRUE(click(cancelButton()));
        EXPECT_FALSE(m_dialog->isMonitoring());
        EXPECT_FALSE(cancelButton()->IsEnabled());
        EXPECT_FALSE(startButton()->IsEnabled());
        ASSERT_TRUE(waitForIdle());
        // The file under way was stopped half-way, not waited for.
        EXPECT_EQ(m_slow.interrupted->load(), 1);
        ASSERT_GE(m_answers.shown().size(), 1u);
        EXPECT_EQ(m_answers.shown()[0].caption, "Processing images");
        EXPECT_EQ(m_answers.shown()[0].message, "Do you really want to cancel?");
        EXPECT_EQ(task(0), "Aborted");
        EXPECT_EQ(progress(0), 0);
        // The rows stay in view; the first button brings the settings back.
        EXPECT_FALSE(settingsShown());
        EXPECT_EQ(startButton()->GetLabel(), "New monitoring...");
        EXPECT_EQ(cancelButton()->GetLabel(), "Cancel");
        EXPECT_TRUE(cancelButton()->IsEnabled());
        EXPECT_EQ(windowLabel("elapsedTime"), "00:00:00");
        pumpFor(2s);
        EXPECT_EQ(rows(), 1);
        EXPECT_TRUE(list()->IsShownOnScreen());
        // The summary follows once the run has stopped.
        ASSERT_EQ(m_answers.shown().size(), 2u);
        EXPECT_EQ(m_answers.shown()[1].caption, "Monitoring stopped");
        EXPECT_TRUE(m_answers.shown()[1].message.EndsWith(" 1 image was processed, 1 of them failed or was aborted."))
            << m_answers.shown()[1].message;

        // Abort while waiting returns at once; the next start clears the rows.
        ASSERT_TRUE(click(startButton()));
        EXPECT_TRUE(settingsShown());
        EXPECT_EQ(rows(), 1);
        EXPECT_EQ(startButton()->GetLabel(), "Start monitoring");
        ASSERT_TRUE(start(m_watched.path()));
        EXPECT_EQ(rows(), 0);
        m_answers.queueAnswer(wxID_YES);
        ASSERT_TRUE(click(cancelButton()));
        EXPECT_TRUE(settingsShown());
        EXPECT_TRUE(startButton()->IsEnabled());
        drop("after.png");
        pumpFor(2s);
        EXPECT_EQ(rows(), 0);
    });
}

TEST_F(MonitorDialogTest, ACloseWhileMonitoringIsTheAbortButtonAndNeverEndsARun)
{
    slowDown(250);
    m_slow.held->store(true);
    runInsideEventLoop([&] {
        ASSERT_TRUE(monitorWithFirstFileUnderWay());

        m_answers.queueAnswer(wxID_NO);
        EXPECT_FALSE(m_dialog->Close());
        EXPECT_TRUE(m_dialog->isProcessing());
        EXPECT_TRUE(cancelButton()->IsEnabled());
        m_answers.queueAnswer(wxID_YES);
        EXPECT_FALSE(m_dialog->Close());
        // Ignored while the run winds down: no question, no end.
        EXPECT_FALSE(m_dialog->Close());
        EXPECT_EQ(m_answers.shown().size(), 2u);
        ASSERT_TRUE(waitForIdle());
        EXPECT_EQ(task(0), "Aborted");

        EXPECT_TRUE(m_dialog->Close());
        EXPECT_FALSE(m_dialog->IsShown());
    });
}

TEST_F(MonitorDialogTest, DestroyingTheDialogWhileAFileIsProcessedNeitherCrashesNorHangs)
{
    slowDown(500);
    m_slow.held->store(true);
    runInsideEventLoop([&] {
        ASSERT_TRUE(monitorWithFirstFileUnderWay());
        drop("b.png");

        m_dialog->Destroy();
        ASSERT_TRUE(pumpUntil([this] { return !m_dialog; }, 10s));
        EXPECT_EQ(m_slow.interrupted->load(), 1);
        drop("c.png");
        pumpFor(1500ms);
        EXPECT_FALSE(fileExists(m_outputs.file("a-processed.png")));
    });
}

TEST_F(MonitorDialogTest, SettingsComeFromTheConfigurationAndAreStoredAtEachStart)
{
    runInsideEventLoop([&] {
        open();
        EXPECT_EQ(filter()->m_dirPicker->GetPath(), "");
        EXPECT_FALSE(filter()->m_ignoreJobListCheck->IsChecked());
        EXPECT_FALSE(filter()->m_includeSubfoldersCheck->IsChecked());
        EXPECT_FALSE(saveJobListBox()->IsChecked());
        closeDialog();

        wxConfigBase* config = wxConfigBase::Get();
        config->Write("/MonitorProcess/Location", fromUtf8(m_watched.path()));
        config->Write("/MonitorProcess/IgnoreImagesWithJobListFile", true);
        config->Write("/MonitorProcess/IncludeSubFolders", true);
        open();
        EXPECT_EQ(filter()->m_dirPicker->GetPath(), fromUtf8(m_watched.path()));
        EXPECT_TRUE(filter()->m_ignoreJobListCheck->IsChecked());
        EXPECT_TRUE(filter()->m_includeSubfoldersCheck->IsChecked());

        // A wrong folder is refused, and stored all the same.
        const std::string missing = m_watched.file("missing");
        filter()->m_ignoreJobListCheck->SetValue(false);
        EXPECT_FALSE(start(missing, false));
        ASSERT_EQ(m_answers.shown().size(), 1u);
        EXPECT_EQ(m_answers.shown()[0].caption, "Error");
        EXPECT_EQ(m_answers.shown()[0].message, "You must enter an existing folder");
        EXPECT_TRUE(settingsShown());
        EXPECT_TRUE(startButton()->IsEnabled());
        EXPECT_EQ(config->Read("/MonitorProcess/Location", wxEmptyString), fromUtf8(missing));
        EXPECT_FALSE(config->ReadBool("/MonitorProcess/IgnoreImagesWithJobListFile", true));
        EXPECT_FALSE(config->ReadBool("/MonitorProcess/IncludeSubFolders", true));
    });
}

TEST_F(MonitorDialogTest, TheJobListOfTheGlobalSettingsIsSavedBesideEachImageAndNotProcessed)
{
    std::vector<int> indexes;
    const JobListWriter writer{"qrj", [&](wxOutputStream& stream, int imageIndex) {
                                   indexes.push_back(imageIndex);
                                   const char text[] = "job list";
                                   return stream.Write(text, sizeof text - 1).IsOk();
                               }};
    runInsideEventLoop([&] {
        open(writer);
        saveJobListBox()->SetValue(true);
        filter()->m_ignoreJobListCheck->SetValue(true);
        ASSERT_TRUE(start(m_watched.path()));
        drop("a.png");
        ASSERT_TRUE(waitForTask(0, "Done"));
        EXPECT_EQ(readFile(m_watched.file("a.png.qrj")), "job list");
        EXPECT_EQ(indexes, std::vector<int>{-1});

        // An image that brings its job list along is left alone: the image
        // after it is the next one taken.
        writeTextFile(m_watched.file("b.png.qrj"), "job list");
        drop("b.png");
        drop("c.png");
        ASSERT_TRUE(waitForTask(1, "Done")) << shownRows();
        EXPECT_EQ(inputs(), (std::vector<std::string>{watched("a.png"), watched("c.png")}));
        EXPECT_EQ(readFile(m_watched.file("b.png.qrj")), "job list");
    });
}


TEST_F(MonitorDialogTest, HostileFilesEndInTheirTextsAndNoOriginalIsDeleted)
{
    BrightnessContrastProcessor tone;
    tone.brightness = 0.1;
    OutputProcessor output;
    output.type = 3;
    output.folder = m_outputs.path();
    output.filename = "[name]-out.png";
    output.overwrite = false;
    DeleteProcessor remove;
    m_chain = {&tone, &output, &remove};
    writeTextFile(m_outputs.file("kept-out.png"), "an older file");
    runInsideEventLoop([&] {
        open();
        ASSERT_TRUE(start(m_watched.path()));
        const std::vector<HostileFile> hostile = writeHostileFiles(m_watched.path());
        FifoReaderWatch pipeWatch(m_watched.file("pipe.jpg"));
        drop("kept.png");
        drop("good.png");
        ASSERT_TRUE(pumpUntil([&] { return rows() > 0 && input(rows() - 1) == watched("good.png") &&
                                           task(rows() - 1) == "Done"; },
                              60s));

        std::map<std::string, wxString> shown;
        for (int row = 0; row < rows(); ++row) {
            shown[input(row)] = task(row);
        }
        for (const HostileFile& file : hostile) {
            struct stat status;
            EXPECT_EQ(lstat(file.path.c_str(), &status), 0) << file.path;
            const std::string name = wxFileName(fromUtf8(file.path)).GetFullName().ToStdString();
            if (file.isFile) {
                EXPECT_EQ(shown[watched(name)], fromUtf8(file.runText)) << name;
            } else {
                EXPECT_EQ(shown.count(watched(name)), 0u) << name;
            }
        }
        EXPECT_FALSE(pipeWatch.wasRead());
        EXPECT_EQ(shown[watched("kept.png")], "Skipped: file already exists");
        EXPECT_TRUE(fileExists(m_watched.file("kept.png")));
        EXPECT_EQ(readFile(m_outputs.file("kept-out.png")), "an older file");
        EXPECT_FALSE(fileExists(m_watched.file("good.png")));
        EXPECT_TRUE(fileExists(m_outputs.file("good-out.png")));
    });
}

// A link made in the folder while it is monitored, or moved into it, is
// followed as the walk follows one: only where it stays inside. Arrivals
// are told in order, so a file taken through a link, made first, would be
// the first row.
TEST_F(MonitorDialogTest, ALinkThatArrivesIsFollowedOnlyInsideTheChosenFolder)
{
    makeDirs(m_watched.file("sub"), 0700);
    makeDirs(m_outside.file("elsewhere"), 0700);
    writeTextFile(m_outside.file("elsewhere/out.png"), pngBytes(16, 16));
    writeTextFile(m_outside.file("single.png"), pngBytes(16, 16));
    runInsideEventLoop([&] {
        open();
        ASSERT_TRUE(start(m_watched.path(), true));
        // Out to a folder, out to a file, a link out moved in, and one to a
        // folder inside that is watched already.
        ASSERT_EQ(symlink(m_outside.file("elsewhere").c_str(), m_watched.file("away").c_str()), 0);
        ASSERT_EQ(symlink(m_outside.file("single.png").c_str(), m_watched.file("linked.png").c_str()), 0);
        ASSERT_EQ(symlink(m_outside.file("elsewhere").c_str(), m_outside.file("moved").c_str()), 0);
        ASSERT_EQ(std::rename(m_outside.file("moved").c_str(), m_watched.file("moved").c_str()), 0);
        ASSERT_EQ(symlink(m_watched.file("sub").c_str(), m_watched.file("again").c_str()), 0);
        drop("sub/in.png");
        ASSERT_TRUE(waitForTask(0, "Done")) << shownRows();
        EXPECT_EQ(inputs(), std::vector<std::string>{watched("sub/in.png")});
    });
}

// With its subfolders the monitor watches every folder inside the chosen
// one, also through a link, but no link out of it: what arrives elsewhere
// is never processed. Arrivals are told in order, so the file out there,
// made first, would be the first row.
TEST_F(MonitorDialogTest, WithSubfoldersNoLinkOutOfTheChosenFolderIsWatched)
{
    makeDirs(m_watched.file("sub"), 0700);
    makeDirs(m_outside.file("elsewhere"), 0700);
    ASSERT_EQ(symlink(m_outside.file("elsewhere").c_str(), m_watched.file("away").c_str()), 0);
    ASSERT_EQ(symlink(m_watched.file("sub").c_str(), m_watched.file("again").c_str()), 0);
    runInsideEventLoop([&] {
        open();
        ASSERT_TRUE(start(m_watched.path(), true));
        writeTextFile(m_outside.file("elsewhere/out.png"), pngBytes(16, 16));
        drop("sub/in.png");
        ASSERT_TRUE(waitForTask(0, "Done")) << shownRows();
        EXPECT_EQ(inputs(), std::vector<std::string>{watched("sub/in.png")});
    });
}

// Abort keeps the rows of every file the monitoring met, errors included,
// and sums the monitoring up, what it left out too.
TEST_F(MonitorDialogTest, AbortKeepsTheRowsAndSumsTheMonitoringUp)
{
    slowDown(250);
    runInsideEventLoop([&] {
        open();
        ASSERT_TRUE(start(m_watched.path()));
        drop("good.png");
        ASSERT_TRUE(waitForTask(0, "Done"));
        writeTextFile(m_watched.file("broken.png"), truncatedCopy());
        ASSERT_TRUE(waitForTask(1, "Error: Unable to read image")) << shownRows();
        writeTextFile(m_watched.file("phone.heic"), "");
        ASSERT_TRUE(pumpUntil([&] { return rows() == 3; }, 30s));
        m_slow.held->store(true);
        drop("late.png");
        ASSERT_TRUE(waitForStarted(3));

        m_answers.queueAnswer(wxID_YES);
        ASSERT_TRUE(click(cancelButton()));
        ASSERT_TRUE(waitForIdle());
        ASSERT_TRUE(pumpUntil([&] { return m_answers.shown().size() == 2; }, 30s));
        EXPECT_TRUE(list()->IsShownOnScreen());
        EXPECT_EQ(inputs(), (std::vector<std::string>{watched("good.png"), watched("broken.png"),
                                                       watched("phone.heic"), watched("late.png")}));
        EXPECT_EQ(task(0), "Done");
        EXPECT_EQ(task(1), "Error: Unable to read image");
        EXPECT_EQ(task(2), "Skipped: format not supported (HEIC)");
        EXPECT_EQ(task(3), "Aborted");
        EXPECT_EQ(m_answers.shown()[1].caption, "Monitoring stopped");
        EXPECT_TRUE(m_answers.shown()[1].message.EndsWith(
            " 3 images were processed, 2 of them failed or were aborted. Left out: 1 HEIC: format not supported."))
            << m_answers.shown()[1].message;
    });
}

// Every image file of a format that the queue does not open gets one row
// that says so, however it arrives; other files get none.
TEST_F(MonitorDialogTest, ImageFilesOfFormatsNotOpenedGetARowSayingSo)
{
    runInsideEventLoop([&] {
        open();
        ASSERT_TRUE(start(m_watched.path(), true));
        writeTextFile(m_watched.file("phone.heic"), "");
        // Written twice: still one row.
        writeTextFile(m_watched.file("web.webp"), "first");
        writeTextFile(m_watched.file("web.webp"), "second");
        writeTextFile(m_watched.file("notes.txt"), "text");
        writeTextFile(m_watched.file(".hidden.heic"), "");
        // Saved under a temporary name, then renamed.
        writeTextFile(m_watched.file("export.tmp"), "");
        ASSERT_EQ(std::rename(m_watched.file("export.tmp").c_str(), m_watched.file("export.avif").c_str()), 0);
        // A folder moved in with such a file inside.
        ASSERT_TRUE(makeDirs(m_outside.file("card"), 0700));
        writeTextFile(m_outside.file("card/raw.cr3"), "");
        ASSERT_EQ(std::rename(m_outside.file("card").c_str(), m_watched.file("card").c_str()), 0);
        drop("last.png");
        ASSERT_TRUE(pumpUntil([&] { return !finishedRowsOf(watched("last.png")).empty(); }, 30s)) << shownRows();
        pumpFor(500ms);
        const std::map<std::string, std::string> expected = {
            {watched("phone.heic"), "Skipped: format not supported (HEIC)"},
            {watched("web.webp"), "Skipped: format not supported (WebP)"},
            {watched("export.avif"), "Skipped: format not supported (AVIF)"},
            {watched("card/raw.cr3"), "Skipped: format not supported (CR3)"},
            {watched("last.png"), "Done"},
        };
        std::map<std::string, std::string> shown;
        for (int row = 0; row < rows(); ++row) {
            shown[input(row)] = toUtf8(task(row));
        }
        EXPECT_EQ(shown, expected);
        EXPECT_EQ(rows(), 5) << shownRows();
    });
}

// The list takes the height that the dialog is given.
TEST_F(MonitorDialogTest, TheListGrowsWithTheDialog)
{
    runInsideEventLoop([&] {
        open();
        ASSERT_TRUE(start(m_watched.path()));
        ASSERT_TRUE(pumpUntil([&] { return list()->GetSize().GetHeight() > 0; }, 10s));
        const int before = list()->GetSize().GetHeight();
        const wxSize size = m_dialog->GetSize();
        m_dialog->SetSize(size.GetWidth(), size.GetHeight() + 300);
        EXPECT_TRUE(pumpUntil([&] { return list()->GetSize().GetHeight() >= before + 250; }, 10s))
            << before << " -> " << list()->GetSize().GetHeight();
    });
}
