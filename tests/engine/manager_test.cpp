// SPDX-License-Identifier: GPL-3.0-or-later
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include "main/processor_manager.h"
#include "support/file_opens.h"
#include "support/fixtures.h"
#include "support/small_inode_fs.h"

namespace {

class Weighted : public Processor
{
public:
    explicit Weighted(double w, const std::string& name = "job") : m_weight(w) { setName(name); }
    Processor* clone() const override { return new Weighted(*this); }
    double weight() const override { return m_weight; }
    void process(Image* image) override
    {
        m_progress->update(0.5, "half way");
        image->magick().negate();
    }

private:
    double m_weight;
};

// Throws the library's own exception from process(), for the test that follows an error through
// the manager: reported with a prefix, kept bare in lastError(), and leaving no result.
class Failing : public Processor
{
public:
    Processor* clone() const override { return new Failing(*this); }
    void process(Image*) override { throw Magick::ErrorImage("cannot do it"); }
};

} // namespace

TEST(ProcessorManager, WithoutProcessorsTheResultIsTheInput)
{
    TempDir dir;
    ProcessorManager manager(writeGradientFile(dir.file("in.png"), 40, 20));
    // With nothing to run the total is still a small positive number, not 0.
    EXPECT_DOUBLE_EQ(manager.totalCost(), 0.0001);
    TextLog reports;
    manager.setCallback(&TextLog::record, &reports);
    manager.process();
    // Exactly two reports, the start at 0 and the end at 1: with no processors there is no job
    // name to report between them.
    ASSERT_EQ(reports.entries.size(), 2u);
    EXPECT_EQ(reports.entries.front(), std::make_pair(0.0, std::string("Starting...")));
    EXPECT_EQ(reports.entries.back(), std::make_pair(1.0, std::string("Done")));
    Image* result = nullptr;
    ASSERT_TRUE(manager.result(&result, false));
    EXPECT_EQ(result->magick().columns(), 40u);
}

TEST(ProcessorManager, CostIsWeightTimesPixels)
{
    TempDir dir;
    ProcessorManager manager(writeGradientFile(dir.file("in.png"), 1000, 500));
    Weighted p(2.0);
    // Weight 2 times 1000 x 500 pixels is 1,000,000, and a constant 0.001 comes on top. The
    // comparison is close enough to fail if that small part were lost.
    EXPECT_DOUBLE_EQ(manager.cost(&p), 1000000.001);
}

TEST(ProcessorManager, JobNamesAreReportedAtTheirShareOfTheRun)
{
    TempDir dir;
    ProcessorManager manager(writeGradientFile(dir.file("in.png"), 10, 10));
    Weighted heavy(3.0, "Job 1/2: heavy");
    Weighted light(1.0, "Job 2/2: light");
    light.enabled = false;  // still named and counted
    manager.addProcessors({&heavy, &light});
    TextLog reports;
    manager.setCallback(&TextLog::record, &reports);
    manager.process();
    EXPECT_EQ(reports.texts(),
              (std::vector<std::string>{"Starting...", "Job 1/2: heavy", "Job 2/2: light", "Done"}));
    for (const auto& e : reports.entries) {
        if (e.second == "Job 2/2: light") {
            // Both jobs see the same 10 x 10 image, so they cost about 300 and 100. The second is
            // named once the first share is done: 300 / (300 + 100) = 0.75. Were the disabled job
            // left out of the total, the fraction would be about 1. The tolerance absorbs the tiny
            // constant in each cost.
            EXPECT_NEAR(e.first, 0.75, 0.0005);
        }
        // Operation texts never reach the caller.
        EXPECT_NE(e.second, "half way");
    }
    // Fractions may repeat from one report to the next but must not go back.
    double last = 0.0;
    for (const auto& e : reports.entries) {
        EXPECT_GE(e.first, last);
        last = e.first;
    }
}

TEST(ProcessorManager, ProgressFromInsideIsThinnedToSteps)
{
    class Chatty : public Processor
    {
    public:
        Processor* clone() const override { return new Chatty(*this); }
        double weight() const override { return 1.0; }
        void process(Image*) override
        {
            for (int i = 1; i <= 20000; ++i) {
                // The divisor is a double on purpose: with integers each step but the last would
                // come out as 0.
                m_progress->update(i / 20000.0, "");
            }
        }
    };
    TempDir dir;
    ProcessorManager manager(writeGradientFile(dir.file("in.png"), 40, 20));
    Chatty p;
    manager.addProcessor(&p);
    TextLog reports;
    manager.setCallback(&TextLog::record, &reports);
    manager.process();
    // 20,000 updates must shrink to about 1,000 reports, roughly one for each thousandth of the
    // run, or one update in twenty. The bounds leave room for the start, name and end reports.
    EXPECT_GT(reports.entries.size(), 900u);
    EXPECT_LT(reports.entries.size(), 1100u);
    EXPECT_EQ(reports.entries.back().second, "Done");
}

TEST(ProcessorManager, UnreadableInputReportsTwiceAndCanRunAgain)
{
    TempDir dir;
    writeTextFile(dir.file("bad.jpg"), "nope");
    ProcessorManager manager(dir.file("bad.jpg"));
    Weighted p(1.0);
    manager.addProcessor(&p);
    for (int run = 0; run < 2; ++run) {
        TextLog reports;
        // Registered again in each pass, since the log is local to the loop body and the one from
        // the pass before is gone.
        manager.setCallback(&TextLog::record, &reports);
        manager.process();
        // The job's name is missing from the two reports, so the run ends before the processor's
        // turn. The error comes at fraction 1.0, where a good run reports "Done".
        ASSERT_EQ(reports.entries.size(), 2u);
        EXPECT_EQ(reports.entries[1], std::make_pair(1.0, std::string("Error: Unable to read image")));
        EXPECT_FALSE(manager.isRunning());
        EXPECT_FALSE(manager.hasResult());
    }
}

TEST(ProcessorManager, FailedProcessorEndsTheRunWithItsError)
{
    TempDir dir;
    ProcessorManager manager(writeGradientFile(dir.file("in.png"), 40, 20));
    Failing broken;
    // Placed behind the failing processor to show that it still gets its turn, although the run as
    // a whole ends in the error and without a result.
    Weighted after(1.0, "after");
    manager.addProcessors({&broken, &after});
    TextLog reports;
    manager.setCallback(&TextLog::record, &reports);
    manager.process();
    EXPECT_EQ(reports.entries.back().second, "Error: cannot do it");
    EXPECT_EQ(manager.lastError(), "cannot do it");
    EXPECT_FALSE(manager.hasResult());
    // The run went on with the next processor.
    EXPECT_THAT(reports.texts(), testing::Contains("after"));
}

TEST(ProcessorManager, AbortBeforeTheFirstProcessorRunsNothing)
{
    TempDir dir;
    ProcessorManager manager(writeGradientFile(dir.file("in.png"), 40, 20));
    Weighted p(1.0, "job");
    manager.addProcessor(&p);
    TextLog reports;
    // The callback is a plain function with one data pointer, so this struct carries both the
    // manager to abort and the log to fill. abort() is thus called from within process(), during
    // its first report.
    struct Aborter
    {
        ProcessorManager* manager;
        TextLog* reports;
        static void onReport(double f, std::string text, void* data)
        {
            Aborter* self = static_cast<Aborter*>(data);
            // Logged before aborting, so "Starting..." stays ahead of any report that abort()
            // might lead to.
            TextLog::record(f, text, self->reports);
            if (text == "Starting...") {
                self->manager->abort();
            }
        }
    } aborter{&manager, &reports};
    manager.setCallback(&Aborter::onReport, &aborter);
    manager.process();
    // Not even the input is read.
    EXPECT_EQ(reports.texts(), (std::vector<std::string>{"Starting...", "Aborted"}));
    EXPECT_FALSE(manager.hasResult());
    EXPECT_FALSE(manager.isRunning());
}

TEST(ProcessorManager, UniqueOutputFilesCollapseAdjacentRepeats)
{
    class Writer : public Processor
    {
    public:
        std::vector<std::string> paths;
        Processor* clone() const override { return new Writer(*this); }
        void process(Image* image) override
        {
            for (const std::string& path : paths) {
                writeImage(image, path);
            }
        }
    };
    TempDir dir;
    ProcessorManager manager(writeGradientFile(dir.file("in.png"), 40, 20));
    Writer writer;
    const std::string a = dir.file("a.png"), b = dir.file("b.png");
    writer.paths = {a, a, b, a};
    manager.addProcessor(&writer);
    manager.process();
    EXPECT_EQ(manager.outputFiles(), (std::vector<std::string>{a, a, b, a}));
    // A path is dropped only when it equals the one just before it: a, a, b, a becomes a, b, a.
    // The last a stays because b was written in between.
    EXPECT_EQ(manager.uniqueOutputFiles(), (std::vector<std::string>{a, b, a}));
}

TEST(ProcessorManager, MoveIsRecordedWithTheOldPlace)
{
    TempDir dir;
    ProcessorManager manager(writeGradientFile(dir.file("in.png"), 40, 20));
    // The move is made directly, without process(), so the run state is set up by hand first.
    manager.resetRunState();
    Image image(dir.file("in.png"));
    ASSERT_TRUE(manager.moveSourceFile(nullptr, &image, dir.file("moved.png"), true));
    EXPECT_TRUE(manager.sourceMoved());
    // The current input follows the file to its new name, while the input at the start keeps the
    // old one.
    EXPECT_EQ(manager.inputFile().GetFullName(), "moved.png");
    EXPECT_EQ(manager.inputFileAtStart().GetFullName(), "in.png");
    EXPECT_TRUE(fileExists(dir.file("moved.png")));
}

TEST(ProcessorManager, CloneCopiesProcessorsAndImages)
{
    TempDir dir;
    ProcessorManager manager(writeGradientFile(dir.file("in.png"), 40, 20));
    Weighted p(1.0);
    manager.addProcessor(&p);
    // Run before cloning, so that there is a result for the copy to take over.
    manager.process();
    std::unique_ptr<ProcessorManager> copy(manager.clone());
    ASSERT_EQ(copy->processors().size(), 1u);
    // The cloned processor must point to the manager that now holds it; a pointer left on the
    // original would tie the copy to another manager's state and lifetime.
    EXPECT_EQ(copy->processors()[0]->manager(), copy.get());
    EXPECT_TRUE(copy->hasResult());
    EXPECT_EQ(copy->inputFileName(), "in.png");
}

// Measuring an input for a run's admission takes its size from the file
// system, never by reading the file through, also where the file system
// keeps no birth time and a file's identity would read its content: a run
// measures every input before the first begins.
TEST(ProcessorManager, MemoryCostReadsNoMoreOfTheFileThanItsHeaderWhereNoBirthTimeIsKept)
{
    SmallInodeFileSystem disk;
    if (!disk.isMounted()) {
        GTEST_SKIP() << disk.skipReason();
    }
    const std::string photo = disk.copyInPhoto("photo.bmp", false);
    ProcessorManager manager(photo);
    // The header, read once for the size.
    ASSERT_GT(manager.inputWidth(), 0);
    FileOpens opens(photo);
    // Without a working watch the count below would be 0 whatever memoryCost() did, and the test
    // would pass for nothing.
    ASSERT_TRUE(opens.isWatching());
    EXPECT_GT(manager.memoryCost(), 0u);
    // The watch began after inputWidth() had read the header, so that open is not counted; from
    // then on the file must not be opened at all.
    EXPECT_EQ(opens.takeCount(), 0);
}
