// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstdio>
#include <filesystem>

#include <gtest/gtest.h>

#include "gui/documents/RecoveryFile.h"
#include "gui/documents/WorkspaceDocument.h"
#include "gui/shell/RecoveryWriter.h"
#include "support/control_test_support.h"
#include "support/fixtures.h"

namespace {

// Drives a RecoveryWriter through queued and immediate requests, then judges it by the file left
// on disk. The documents built here differ only in their path, so the path read back tells which
// write ended last.
WorkspaceDocument workspace(const std::string& path)
{
    WorkspaceDocument document;
    document.path = path;
    document.images = {{"/photos/a.png", true}, {"/photos/b.png", false}};
    JobDescription job;
    job.typeId = "brightnessContrast";
    job.settings.add("brightness", "25");
    document.jobs = {job};
    return document;
}

// Pumps events until the writer is no longer busy; false when the limit runs out first, so callers
// assert it.
[[nodiscard]] bool idle(const RecoveryWriter& writer)
{
    return pumpUntil([&] { return !writer.isBusy(); }, 10000);
}

} // namespace

TEST(RecoveryWriter, StepsEndInTheOrderTheyWereAskedAndOnlyTheNewestWaitingOneRuns)
{
    // A file left by an earlier run could otherwise pass for one written here.
    std::filesystem::remove_all(RecoveryFile::folderPath());
    const std::string path = RecoveryFile::folderPath() + "/writer.quorinrecovery";
    {
        // The inner scope ends the writer's life before the last read below.
        RecoveryWriter writer(path);
        // A deletion asked while the write runs comes after it.
        for (int round = 0; round < 20; ++round) {
            // Both requests are made without pumping events between them; the rounds repeat this
            // because timing can vary.
            writer.write(workspace("/photos/trip.qrs"));
            writer.remove();
            ASSERT_TRUE(idle(writer));
            EXPECT_FALSE(fileExists(path)) << "round " << round;
        }
        writer.write(workspace("/photos/first.qrs"));
        writer.remove();
        writer.write(workspace("/photos/last.qrs"));
        ASSERT_TRUE(idle(writer));
        WorkspaceDocument read;
        ASSERT_TRUE(read.load(path));
        EXPECT_EQ(read.path, "/photos/last.qrs");

        // Done at once, after what runs; what waited is dropped.
        writer.write(workspace("/photos/dropped.qrs"));
        writer.write(workspace("/photos/dropped too.qrs"));
        ASSERT_TRUE(writer.writeNow(workspace("/photos/now.qrs")));
        EXPECT_FALSE(writer.isBusy());
        // Gives a dropped write time to show itself: had it still run, the path read next would
        // differ.
        pumpEvents(50);
        ASSERT_TRUE(read.load(path));
        EXPECT_EQ(read.path, "/photos/now.qrs");
        ASSERT_TRUE(writer.removeNow());
        EXPECT_FALSE(fileExists(path));

        // Going, the writer waits for the write it started.
        writer.write(workspace("/photos/going.qrs"));
    }
    // No idle() comes before this load, so only the writer's destruction can have completed the
    // file.
    WorkspaceDocument read;
    EXPECT_TRUE(read.load(path));
    EXPECT_EQ(read.path, "/photos/going.qrs");
    // The recovery folder is every test's of the program: nothing stays.
    std::remove(path.c_str());
}
