// SPDX-License-Identifier: GPL-3.0-or-later
// The queue following its files on disk, and what one command could not
// queue told in one report.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>
#include <wx/fswatcher.h>
#include <wx/listctrl.h>

#include "gui/base/ReadVerdict.h"
#include "gui/controls/Thumbviewer.h"
#include "gui/queue/InputPanel.h"
#include "gui/queue/QueueOwner.h"
#include "gui/run/ProcessDialog.h"
#include "main/platform.h"
#include "support/fixtures.h"
#include "support/gui_wait.h"
#include "support/output_dialog_support.h"
#include "support/run_support.h"
#include "support/small_inode_fs.h"

using namespace std::chrono_literals;

namespace {

// The window's part, recorded: which rows got a new manager and what was reported.
class RecordingOwner : public QueueOwner
{
public:
    bool openFiles(const wxArrayString&, bool) override { return false; }
    void showAddImagesDialog() override {}
    void replaceProcessorManager(int index, const wxFileName& file) override
    {
        replaced.emplace_back(index, toUtf8(file.GetFullPath()));
    }
    void reportProblems(const std::vector<QueueProblem>& problems) override { reports.push_back(problems); }

    int replacementsOf(const std::string& path) const
    {
        int count = 0;
        for (const auto& each : replaced) {
            count += each.second == path ? 1 : 0;
        }
        return count;
    }

    std::vector<std::pair<int, std::string>> replaced;
    std::vector<std::vector<QueueProblem>> reports;
};

std::string pngBytes(size_t width, size_t height, const char* colour)
{
    Magick::Image image(Magick::Geometry(width, height), Magick::Color(colour));
    image.magick("PNG");
    Magick::Blob blob;
    image.write(&blob);
    return std::string(static_cast<const char*>(blob.data()), blob.length());
}

class QueueWatchTest : public testing::Test
{
protected:
    void TearDown() override { EXPECT_TRUE(pumpUntil([] { return Thumbviewer::runningWorkers() == 0; })); }

    // The queue in a shown window; made inside the running loop, where its
    // watcher can be made.
    void makeQueue()
    {
        m_queue = new InputPanel(m_frame.frame(), &m_owner, wxID_ANY, wxHSCROLL);
        m_frame.fill(m_queue);
    }
    std::string write(const std::string& name, const char* colour = "red", const TempDir* dir = nullptr) const
    {
        const std::string path = (dir != nullptr ? *dir : m_dir).file(name);
        writeTextFile(path, pngBytes(24, 16, colour));
        return realPath(path);
    }
    void add(const std::vector<std::string>& paths)
    {
        for (const std::string& path : paths) {
            m_queue->addImagePath(fromUtf8(path));
        }
        // The files change once the queue has read them: a file renamed
        // under its first read is another case.
        ASSERT_TRUE(pumpUntil(
            [this] {
                for (const auto& verdict : m_queue->readVerdicts()) {
                    if (!verdict || !verdict->isGiven()) {
                        return false;
                    }
                }
                return true;
            },
            30000));
    }
    std::vector<std::string> rows() const
    {
        std::vector<std::string> paths;
        for (int row = 0; row < m_queue->getImageCount(); ++row) {
            paths.push_back(toUtf8(m_queue->getImageFile(row)->GetFullPath()));
        }
        return paths;
    }
    [[nodiscard]] bool waitForRows(const std::vector<std::string>& expected) const
    {
        return pumpUntil([&] { return rows() == expected; }, 10000);
    }
    // Long enough for changes to settle and be followed.
    static void settle() { pumpFor(std::chrono::milliseconds(4 * InputPanel::settleMilliseconds)); }
    // Until the queue has been told every change made so far: the watcher
    // tells them in order, so a rename made last is told last.
    void waitUntilToldSoFar()
    {
        static int markers = 0;
        const std::string from = write(".marker" + std::to_string(markers) + ".png");
        const std::string to = realPath(m_dir.path()) + "/.marker" + std::to_string(++markers) + "-moved.png";
        bool told = false;
        auto listen = [&](wxFileSystemWatcherEvent& event) {
            told = told || toUtf8(event.GetNewPath().GetFullPath()) == to;
            event.Skip();
        };
        m_queue->Bind(wxEVT_FSWATCHER, listen);
        ASSERT_EQ(std::rename(from.c_str(), to.c_str()), 0);
        EXPECT_TRUE(pumpUntil([&] { return told; }, 30000));
        m_queue->Unbind(wxEVT_FSWATCHER, listen);
    }
    // How the toolkit tells a rename that the kernel reports in two reads:
    // the old name gone, then the new one come, each a rename onto itself.
    void tellRenameInHalves(const std::string& from, const std::string& to) const
    {
        for (const std::string& path : {from, to}) {
            tellRename(path, path);
        }
    }
    void tellRename(const std::string& from, const std::string& to) const
    {
        wxFileSystemWatcherEvent event(wxFSW_EVENT_RENAME, wxFileName(fromUtf8(from)), wxFileName(fromUtf8(to)));
        m_queue->GetEventHandler()->ProcessEvent(event);
    }

    TempDir m_dir;
    TestFrame m_frame;
    RecordingOwner m_owner;
    InputPanel* m_queue = nullptr;
};

} // namespace

TEST_F(QueueWatchTest, ARenamedFileKeepsItsRowAWrittenOneReloadsOnceADeletedOneGoes)
{
    runInsideEventLoop([&] {
        makeQueue();
        const std::string a = write("a.png"), b = write("b.png"), c = write("c.png");
        add({a, b, c});
        m_queue->listCtrl->Select(1);
        pumpFor(30ms);

        const std::string renamed = realPath(m_dir.path()) + "/renamed.png";
        ASSERT_EQ(std::rename(b.c_str(), renamed.c_str()), 0);
        ASSERT_TRUE(waitForRows({a, renamed, c}));
        EXPECT_EQ(m_queue->getSelectedImage(), 1);
        EXPECT_EQ(m_owner.replacementsOf(renamed), 1);

        // One write in pieces sends a modify event for each piece.
        FILE* out = std::fopen(c.c_str(), "wb");
        ASSERT_NE(out, nullptr);
        const std::string bytes = pngBytes(40, 30, "blue");
        for (size_t offset = 0; offset < bytes.size(); offset += 64) {
            std::fwrite(bytes.data() + offset, 1, std::min<size_t>(64, bytes.size() - offset), out);
            std::fflush(out);
            pumpFor(5ms);
        }
        std::fclose(out);
        ASSERT_TRUE(pumpUntil([&] { return m_owner.replacementsOf(c) > 0; }, 10000));
        settle();
        EXPECT_EQ(m_owner.replacementsOf(c), 1);
        EXPECT_EQ(rows(), (std::vector<std::string>{a, renamed, c}));

        ASSERT_EQ(std::remove(a.c_str()), 0);
        ASSERT_TRUE(waitForRows({renamed, c}));
        EXPECT_EQ(m_queue->getSelectedImage(), 0) << "the renamed row moved up and stays selected";
    });
}

TEST_F(QueueWatchTest, SavesThroughATemporaryFileAndMovesInAndOutAreTakenFromTheDisk)
{
    runInsideEventLoop([&] {
        makeQueue();
        TempDir elsewhere;
        const std::string a = write("a.png"), b = write("b.png");
        add({a, b});

        // A save that writes a temporary file and renames it over the image.
        const std::string temporary = write(".a.png.part", "lime");
        ASSERT_EQ(std::rename(temporary.c_str(), a.c_str()), 0);
        ASSERT_TRUE(pumpUntil([&] { return m_owner.replacementsOf(a) > 0; }, 10000));
        EXPECT_EQ(rows(), (std::vector<std::string>{a, b}));

        // Out of the watched folder: the row goes. In under a queued name: it reloads.
        ASSERT_EQ(std::rename(b.c_str(), elsewhere.file("b.png").c_str()), 0);
        ASSERT_TRUE(waitForRows({a}));
        const int before = m_owner.replacementsOf(a);
        const std::string incoming = write("a.png", "yellow", &elsewhere);
        ASSERT_EQ(std::rename(incoming.c_str(), a.c_str()), 0);
        ASSERT_TRUE(pumpUntil([&] { return m_owner.replacementsOf(a) > before; }, 10000));
        EXPECT_EQ(rows(), (std::vector<std::string>{a}));

        // A file of the folder that is not queued changes nothing.
        write("other.png");
        settle();
        EXPECT_EQ(rows(), (std::vector<std::string>{a}));
    });
}

TEST_F(QueueWatchTest, ALockedQueueKeepsItsRowsAndTakesTheNewNamesWhenTheLockEnds)
{
    runInsideEventLoop([&] {
        makeQueue();
        const std::string a = write("a.png"), b = write("b.png"), c = write("c.png");
        add({a, b, c});
        m_queue->setProcessing(true);
        const std::string first = realPath(m_dir.path()) + "/first.png";
        const std::string second = realPath(m_dir.path()) + "/second.png";
        ASSERT_EQ(std::rename(a.c_str(), first.c_str()), 0);
        ASSERT_EQ(std::rename(first.c_str(), second.c_str()), 0);
        ASSERT_EQ(std::remove(b.c_str()), 0);
        writeTextFile(c, pngBytes(30, 30, "blue"));
        waitUntilToldSoFar();
        EXPECT_EQ(rows(), (std::vector<std::string>{a, b, c}));
        EXPECT_TRUE(m_owner.replaced.empty());

        // The new names follow at once; what else changed is for the window's
        // follow-up of the run, which this queue has no part in.
        m_queue->setProcessing(false);
        EXPECT_EQ(rows(), (std::vector<std::string>{second, b, c}));
        settle();
        EXPECT_EQ(rows(), (std::vector<std::string>{second, b, c}));
    });
}

TEST_F(QueueWatchTest, ARenameToldInTwoHalvesIsFollowedLockedOrNot)
{
    // No loop runs, so no watcher is made: the test tells what it does.
    makeQueue();
    const std::string a = write("a.png"), b = write("b.png"), c = write("c.png");
    add({a, b, c});
    const std::string folder = realPath(m_dir.path()) + "/";

    // A file renamed keeps its row; a file deleted while another came does
    // not take the newcomer's name.
    ASSERT_EQ(std::rename(a.c_str(), (folder + "first.png").c_str()), 0);
    tellRenameInHalves(a, folder + "first.png");
    ASSERT_EQ(std::remove(c.c_str()), 0);
    const std::string other = write("other.png");
    tellRenameInHalves(c, other);
    ASSERT_TRUE(waitForRows({folder + "first.png", b}));

    // Locked, then renamed again in one read: the row takes the last name
    // when the lock ends.
    m_queue->setProcessing(true);
    ASSERT_EQ(std::rename(b.c_str(), (folder + "mid.png").c_str()), 0);
    tellRenameInHalves(b, folder + "mid.png");
    ASSERT_EQ(std::rename((folder + "mid.png").c_str(), (folder + "last.png").c_str()), 0);
    tellRename(folder + "mid.png", folder + "last.png");
    EXPECT_EQ(rows(), (std::vector<std::string>{folder + "first.png", b}));
    m_queue->setProcessing(false);
    EXPECT_EQ(rows(), (std::vector<std::string>{folder + "first.png", folder + "last.png"}));

    // Renamed twice, the second rename split across two reads: the name the
    // first gave has gone on by the time the row takes it.
    for (const bool locked : {true, false}) {
        SCOPED_TRACE(locked ? "locked" : "not locked");
        const std::string from = rows().front();
        const std::string mid = folder + "mid" + std::to_string(locked) + ".png";
        const std::string to = folder + "to" + std::to_string(locked) + ".png";
        m_queue->setProcessing(locked);
        ASSERT_EQ(std::rename(from.c_str(), mid.c_str()), 0);
        ASSERT_EQ(std::rename(mid.c_str(), to.c_str()), 0);
        tellRename(from, mid);
        tellRenameInHalves(mid, to);
        m_queue->setProcessing(false);
        EXPECT_TRUE(waitForRows({to, folder + "last.png"}));
        ASSERT_EQ(rows(), (std::vector<std::string>{to, folder + "last.png"}));
    }
}

// Where the file system keeps no birth times, a row whose file went takes
// the name its own file came under, never that of a newcomer which took
// its inode with its size and its second, as a copy that keeps times can.
TEST_F(QueueWatchTest, ARowFollowsItsOwnFileButNoNewcomerOnItsInodeWhereNoBirthTimeTells)
{
    SmallInodeFileSystem disk;
    if (!disk.isMounted()) {
        GTEST_SKIP() << disk.skipReason();
    }
    makeQueue();
    for (const bool locked : {false, true}) {
        SCOPED_TRACE(locked ? "locked" : "not locked");
        const std::string tag = locked ? "-locked" : "";
        const std::string kept = disk.copyInPhoto("kept" + tag + ".bmp", false);
        const std::string gone = disk.copyInPhoto("gone" + tag + ".bmp", false);
        add({kept, gone});
        // The content is read with the thumbnails.
        ASSERT_TRUE(pumpUntil([&] {
            return m_queue->getThumbviewer()->getThumbnail(0).IsOk() && m_queue->getThumbviewer()->getThumbnail(1).IsOk();
        }));
        const std::string renamed = disk.file("renamed" + tag + ".bmp");
        ASSERT_EQ(std::rename(kept.c_str(), renamed.c_str()), 0);
        const FileIdentity deleted = fileIdentity(gone);
        ASSERT_EQ(std::remove(gone.c_str()), 0);
        const std::string newcomer = disk.copyInPhoto("newcomer" + tag + ".bmp", true);
        ASSERT_EQ(fileIdentity(newcomer).inode, deleted.inode) << "the newcomer took the deleted file's inode";

        m_queue->setProcessing(locked);
        tellRenameInHalves(kept, renamed);
        tellRenameInHalves(gone, newcomer);
        m_queue->setProcessing(false);
        // Once locked, a row whose file went is the window's to remove.
        if (locked) {
            EXPECT_EQ(rows(), (std::vector<std::string>{renamed, gone}));
        } else {
            EXPECT_TRUE(waitForRows({renamed})) << rows().back();
        }
        m_queue->clearImages();
    }
}

// Told of a rename whose new name has been left again, the queue gives the
// row that name without reading it: a run over the queue then ends that row
// with the file's absence, and never waits for a verdict no read will give.
TEST_F(QueueWatchTest, ARowRenamedToANameAlreadyLeftHasItsVerdictAndARunOverItEnds)
{
    TempDir elsewhere;
    const std::string folder = realPath(m_dir.path()) + "/";
    const struct {
        const char* left;
        bool locked;
        std::function<void(const std::string& path)> leave;
    } cases[] = {
        {"deleted", false, [](const std::string& path) { std::remove(path.c_str()); }},
        {"moved out", false,
         [&](const std::string& path) { std::rename(path.c_str(), elsewhere.file("out.png").c_str()); }},
        {"renamed on", false, [&](const std::string& path) { std::rename(path.c_str(), (folder + "on.png").c_str()); }},
        {"deleted while the queue was locked", true, [](const std::string& path) { std::remove(path.c_str()); }},
    };
    makeQueue();
    MessageBoxAnswers answers;
    OutputDialogCloser outputs;
    BrightnessTestProcessor tone;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.left);
        const std::string a = write("a.png"), b = folder + "b.png";
        add({a});
        ASSERT_EQ(std::rename(a.c_str(), b.c_str()), 0);
        c.leave(b);
        m_queue->setProcessing(c.locked);
        tellRename(a, b);
        m_queue->setProcessing(false);
        ASSERT_EQ(rows(), std::vector<std::string>{b});
        const std::shared_ptr<const ReadVerdict> verdict = m_queue->readVerdicts().at(0);
        ASSERT_TRUE(verdict && verdict->isGiven());
        EXPECT_EQ(verdict->refusal(), "File not found");

        // The run over the queue, as the window starts it within the time
        // the queue gives a change to settle.
        ProcessorManager manager(b);
        manager.addProcessor(&tone);
        ProcessDialog* dialog = new ProcessDialog(nullptr, {}, "Process", {&manager});
        dialog->setReadVerdicts(m_queue->readVerdicts());
        m_queue->setProcessing(true);
        dialog->Show();
        const int shown = outputs.closed();
        ASSERT_TRUE(click(buttonOf(dialog, wxID_OK)));
        ASSERT_TRUE(pumpUntil([&] { return !dialog->isProcessing() && outputs.closed() > shown; }));
        EXPECT_EQ(rowTask(findChild<wxDataViewListCtrl>(dialog), 0), "Error: File not found");
        dialog->Destroy();
        m_queue->setProcessing(false);
        m_queue->clearImages();
        std::remove((folder + "on.png").c_str());
        pumpFor(30ms);
    }
}

TEST_F(QueueWatchTest, AFolderIsWatchedWhileOneOfItsFilesIsQueued)
{
    runInsideEventLoop([&] {
        makeQueue();
        TempDir other;
        const std::string a = write("a.png"), b = write("b.png"), c = write("c.png", "red", &other);
        add({a, b, c});
        const std::string here = realPath(m_dir.path()) + "/";
        const std::string there = realPath(other.path()) + "/";
        std::vector<std::string> both = {here, there};
        std::sort(both.begin(), both.end());
        EXPECT_EQ(m_queue->watchedFolders(), both);
        m_queue->removeImage(wxFileName(fromUtf8(c)));
        m_queue->removeImage(wxFileName(fromUtf8(a)));
        pumpFor(30ms);
        EXPECT_EQ(m_queue->watchedFolders(), std::vector<std::string>{here});

        // A rename into another watched folder moves the registration along.
        add({c});
        ASSERT_EQ(std::rename(b.c_str(), other.file("moved.png").c_str()), 0);
        ASSERT_TRUE(waitForRows({realPath(other.file("moved.png")), c}));
        EXPECT_EQ(m_queue->watchedFolders(), std::vector<std::string>{there});

        m_queue->clearImages();
        pumpFor(30ms);
        EXPECT_TRUE(m_queue->watchedFolders().empty());
    });
}

TEST_F(QueueWatchTest, WhatACommandCouldNotQueueIsReportedOnceWhenItsThumbnailsWereTried)
{
    makeQueue();
    std::vector<std::string> good;
    for (int i = 0; i < 20; ++i) {
        good.push_back(write("good" + std::to_string(i) + ".png"));
    }
    writeTextFile(m_dir.file("notes.jpg"), "not an image");
    const std::string missing = m_dir.file("missing.png");

    m_queue->beginAddition();
    // A command inside the command, as a dropped folder's import is.
    m_queue->beginAddition();
    for (const std::string& path : good) {
        m_queue->addImagePath(fromUtf8(path));
    }
    m_queue->endAddition();
    m_queue->addImagePath(fromUtf8(m_dir.file("notes.jpg")));
    m_queue->addImagePath(fromUtf8(missing));
    m_queue->refuse("/nowhere/list.qrj", "File not found");
    m_queue->endAddition();
    ASSERT_TRUE(pumpUntil([&] { return !m_owner.reports.empty(); }, 30000));
    ASSERT_TRUE(pumpUntil([] { return Thumbviewer::runningWorkers() == 0; }));
    pumpFor(30ms);

    ASSERT_EQ(m_owner.reports.size(), 1u);
    std::set<std::string> told;
    for (const QueueProblem& problem : m_owner.reports[0]) {
        told.insert(toUtf8(problem.path) + ": " + toUtf8(problem.reason));
    }
    EXPECT_EQ(told, (std::set<std::string>{realPath(m_dir.file("notes.jpg")) + ": Unable to read image",
                                           missing + ": File not found", "/nowhere/list.qrj: File not found"}));
    EXPECT_TRUE(waitForRows(good));

    // Images added outside any command are reported by nobody.
    m_queue->addImagePath(fromUtf8(m_dir.file("notes.jpg")));
    ASSERT_TRUE(pumpUntil([&] { return rows() == good; }, 10000));
    EXPECT_EQ(m_owner.reports.size(), 1u);
}
