// SPDX-License-Identifier: GPL-3.0-or-later
#include <chrono>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <thread>

#include <gtest/gtest.h>

#include "gui/base/ReadVerdict.h"
#include "gui/run/Outputter.h"
#include "processors/brightness_contrast.h"
#include "processors/output.h"
#include "support/run_support.h"

using namespace std::chrono_literals;

namespace {

// One event as it stood when the handler ran. The log copies it out of the wx event, so a test can
// go through the whole run after it has ended.
struct Entry
{
    wxEventType type;
    double imageProgress;
    double overallProgress;
    std::string text;
    int index;
    // Not owned. The tests compare it by address with the managers of their inputs.
    ProcessorManager* manager;
    // Sampled from isRunning() inside the handler, because asking after the run could not show
    // what a handler sees at the moment of the event.
    bool runningInHandler;
    std::chrono::steady_clock::time_point time;
};

// Everything an Outputter reports, in the order the handlers saw it.
class OutputterLog
{
public:
    // Binds one recorder to all three event types, so a single list keeps their order relative to
    // each other. The recorder holds pointers to this log and to the outputter, so the log has to
    // stay at its address while events can arrive, and it has to be bound before start() to miss
    // nothing.
    explicit OutputterLog(Outputter& outputter)
    {
        auto record = [this, &outputter](OutputterEvent& event) {
            m_entries.push_back({event.GetEventType(), event.m_imageProgress, event.m_overallProgress, event.m_text,
                                 event.m_index, event.m_manager, outputter.isRunning(),
                                 std::chrono::steady_clock::now()});
            // Skipping leaves the event to other handlers, so the log only listens.
            event.Skip();
        };
        outputter.Bind(EVT_OUTPUTTER_PROGRESS, record);
        outputter.Bind(EVT_OUTPUTTER_IMAGE_DONE, record);
        outputter.Bind(EVT_OUTPUTTER_FINISHED, record);
    }

    const std::vector<Entry>& entries() const { return m_entries; }
    // The entries of one type in the order they arrived, as copies. A negative index, the default,
    // takes every input. An empty result means no such event has been handled yet, so callers
    // check for that before they use front() or back() where it can happen.
    std::vector<Entry> of(wxEventType type, int index = -1) const
    {
        std::vector<Entry> found;
        for (const Entry& entry : m_entries) {
            if (entry.type == type && (index < 0 || entry.index == index)) {
                found.push_back(entry);
            }
        }
        return found;
    }
    bool finished() const { return !of(EVT_OUTPUTTER_FINISHED).empty(); }
    // Pumps events until the finish event is in the log, and gives false if it has not come within
    // 30 seconds. The test's own thread has to pump, or the handlers would not get to run.
    [[nodiscard]] bool waitForFinish() { return pumpUntil([this] { return finished(); }, 30s); }
    // The last status text an input reported.
    std::string finalText(int index) const
    {
        // Reports without a text are passed over, so a later report that carries only numbers does
        // not hide the last status. The text stays empty if the input has reported none, which
        // lets a test wait for the first one.
        std::string text;
        for (const Entry& entry : of(EVT_OUTPUTTER_PROGRESS, index)) {
            if (!entry.text.empty()) {
                text = entry.text;
            }
        }
        return text;
    }

private:
    std::vector<Entry> m_entries;
};

// Sets both the cores and the cap on workers, so that neither is left at a default that could hold
// the count below the one asked for. The other limits keep their defaults.
BatchLimits workers(unsigned count)
{
    BatchLimits limits = defaultBatchLimits();
    limits.cores = count;
    limits.maxWorkers = count;
    return limits;
}

// An Outputter over the managers, with the log of what it reports.
struct LoggedRun
{
    // The log's constructor binds to the outputter, so the outputter has to exist first. Members
    // are built in the order they are declared, which is why outputter stands above log below.
    explicit LoggedRun(const std::vector<ProcessorManager*>& managers) : outputter(managers), log(outputter) {}
    // Delegates first, so the limits are set on a complete outputter and before any test can start
    // it.
    LoggedRun(const std::vector<ProcessorManager*>& managers, const BatchLimits& limits) : LoggedRun(managers)
    {
        outputter.setLimits(limits);
    }
    // Does not look at what start() returns: a run that did not start shows up as a wait that ends
    // in false.
    [[nodiscard]] bool runToEnd()
    {
        outputter.start();
        return log.waitForFinish();
    }

    Outputter outputter;
    OutputterLog log;
};

// Checks only what has been pumped so far, so a test that wants to catch a second finish event
// pumps a little longer before it calls this. The first assertion leaves this helper, not the
// test, and keeps back() from being called on an empty log.
void expectFinishedOnceAndLast(const OutputterLog& log)
{
    ASSERT_FALSE(log.entries().empty());
    EXPECT_EQ(log.of(EVT_OUTPUTTER_FINISHED).size(), 1u);
    EXPECT_EQ(log.entries().back().type, EVT_OUTPUTTER_FINISHED);
    EXPECT_FALSE(log.entries().back().runningInHandler);
}

} // namespace

TEST(Outputter, EmptyListFinishesOnceWithNothingProcessed)
{
    LoggedRun run({});
    ASSERT_TRUE(run.outputter.start());
    // Even with no inputs the run does not end inside start(): it counts as running until the
    // finish event is pumped.
    EXPECT_TRUE(run.outputter.isRunning());
    ASSERT_TRUE(run.log.waitForFinish());
    // Time for a second finish event to turn up, if one were sent.
    pumpFor(100ms);

    expectFinishedOnceAndLast(run.log);
    EXPECT_EQ(run.log.entries().size(), 1u);
    EXPECT_TRUE(run.outputter.processedManagers().empty());
}

TEST(Outputter, OneWorkerReportsEveryInputInOrderWithOverallProgressByShare)
{
    BrightnessTestProcessor brightness;
    RunInputs inputs(2, {&brightness});
    LoggedRun run(inputs.managers(), workers(1));
    ASSERT_TRUE(run.runToEnd());
    pumpFor(100ms);

    expectFinishedOnceAndLast(run.log);
    const std::vector<Entry> done = run.log.of(EVT_OUTPUTTER_IMAGE_DONE);
    ASSERT_EQ(done.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(done[i].index, i);
        EXPECT_EQ(done[i].manager, inputs.manager(i));
        EXPECT_EQ(run.log.finalText(i), "Done");
        for (const Entry& progress : run.log.of(EVT_OUTPUTTER_PROGRESS, i)) {
            EXPECT_EQ(progress.manager, inputs.manager(i));
            // Two inputs of equal cost share the run half and half.
            EXPECT_GE(progress.overallProgress, 0.5 * i - 1e-9);
            EXPECT_LE(progress.overallProgress, 0.5 * (i + 1) + 1e-9);
            // The overall progress is the shares of the inputs before this one plus this one's
            // part of its own share. For input 1 at 0.4 that is 0.5 * 1 + 0.5 * 0.4 = 0.7.
            EXPECT_NEAR(progress.overallProgress, 0.5 * i + 0.5 * progress.imageProgress, 1e-9);
        }
    }
    EXPECT_NEAR(run.log.of(EVT_OUTPUTTER_PROGRESS, 1).back().overallProgress, 1.0, 1e-9);
    EXPECT_EQ(run.log.of(EVT_OUTPUTTER_PROGRESS, 0).front().text, "Starting...");
    EXPECT_EQ(run.outputter.processedManagers(), inputs.managers());
}

TEST(Outputter, AbortIsAcceptedOnlyOnceAndOnlyWhileRunning)
{
    RunInputs inputs(1);
    // A file written just now is watched before it is read, so the abort
    // lands before the worker reaches it.
    setModificationAge(inputs.manager(0)->inputPath(), 0s);
    LoggedRun run(inputs.managers());
    EXPECT_FALSE(run.outputter.abort());

    // No events are pumped between start() and the two calls of abort(), so the second call is
    // refused because an abort is already under way, not because the run has ended.
    run.outputter.start();
    EXPECT_TRUE(run.outputter.abort());
    EXPECT_FALSE(run.outputter.abort());
    ASSERT_TRUE(run.log.waitForFinish());

    expectFinishedOnceAndLast(run.log);
    EXPECT_TRUE(run.log.of(EVT_OUTPUTTER_IMAGE_DONE).empty());
    EXPECT_TRUE(run.outputter.processedManagers().empty());
    // The flag outlasts the run, so a run that was aborted can still be told from one that
    // completed. It does not make a later abort() acceptable.
    EXPECT_TRUE(run.outputter.isAborting());
    EXPECT_FALSE(run.outputter.abort());
}

TEST(Outputter, InputsRunAtOnceReportTheirOwnProgressAndTheOverallProgressNeverGoesBack)
{
    SlowTestProcessor slow;
    slow.steps = 10;
    slow.together = 4;
    RunInputs inputs(12, {&slow});
    LoggedRun run(inputs.managers(), workers(4));
    ASSERT_TRUE(run.runToEnd());

    expectFinishedOnceAndLast(run.log);
    double overall = 0.0;
    size_t mostAtOnce = 0;
    // The inputs that have reported but are not done yet. A progress event puts an index in and
    // the done event takes it out, so the size of the set is the number of inputs being worked on
    // at that point of the log.
    std::set<int> underWay;
    for (const Entry& entry : run.log.entries()) {
        if (entry.type == EVT_OUTPUTTER_PROGRESS) {
            EXPECT_GE(entry.overallProgress, overall - 1e-9);
            // Keeps the highest value so far instead of the latest. A dip within the tolerance is
            // let pass but does not lower the bar, so many tiny steps back cannot add up
            // unnoticed.
            overall = std::max(overall, entry.overallProgress);
            EXPECT_EQ(entry.manager, inputs.manager(static_cast<size_t>(entry.index)));
            underWay.insert(entry.index);
        } else if (entry.type == EVT_OUTPUTTER_IMAGE_DONE) {
            // Every report of an input comes before its done event.
            EXPECT_EQ(underWay.erase(entry.index), 1u) << entry.index;
        }
        mostAtOnce = std::max(mostAtOnce, underWay.size());
    }
    EXPECT_NEAR(overall, 1.0, 1e-9);
    // Fewer than four would mean that the workers did not overlap, more that an input began before
    // a worker was free for it.
    EXPECT_EQ(mostAtOnce, 4u);
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(run.log.of(EVT_OUTPUTTER_PROGRESS, i).front().text, "Starting...") << i;
        EXPECT_EQ(run.log.finalText(i), "Done") << i;
    }
    EXPECT_EQ(run.log.of(EVT_OUTPUTTER_IMAGE_DONE).size(), 12u);
    // The managers come in the order of the list, although inputs run side by side need not end in
    // that order.
    EXPECT_EQ(run.outputter.processedManagers(), inputs.managers());
}

TEST(Outputter, AbortWithFourWorkersBusyStopsThemAllAndBeginsNoOtherInput)
{
    SlowTestProcessor slow;
    slow.steps = 200;
    slow.held->store(true);
    RunInputs inputs(12, {&slow});
    LoggedRun run(inputs.managers(), workers(4));
    run.outputter.start();
    // Counts the inputs whose latest report is beyond 0.05. Having been read is not enough: the
    // abort below has to meet four operations that are really under way.
    const auto busy = [&] {
        int started = 0;
        for (int i = 0; i < 12; ++i) {
            const std::vector<Entry> reports = run.log.of(EVT_OUTPUTTER_PROGRESS, i);
            started += !reports.empty() && reports.back().imageProgress > 0.05 ? 1 : 0;
        }
        return started;
    };
    ASSERT_TRUE(pumpUntil([&] { return busy() == 4; }, 30s));
    ASSERT_TRUE(run.outputter.abort());
    ASSERT_TRUE(run.log.waitForFinish());

    // Each of the four was stopped half-way, not waited for.
    EXPECT_EQ(slow.interrupted->load(), 4);
    expectFinishedOnceAndLast(run.log);
    std::vector<ProcessorManager*> started;
    for (int i = 0; i < 12; ++i) {
        // An input without a single report was never begun, so it must not have a done event
        // either. One that was begun ends with the text "Aborted" and still gets exactly one done
        // event.
        if (run.log.of(EVT_OUTPUTTER_PROGRESS, i).empty()) {
            EXPECT_TRUE(run.log.of(EVT_OUTPUTTER_IMAGE_DONE, i).empty()) << i;
            continue;
        }
        started.push_back(inputs.manager(static_cast<size_t>(i)));
        EXPECT_EQ(run.log.finalText(i), "Aborted") << i;
        EXPECT_EQ(run.log.of(EVT_OUTPUTTER_IMAGE_DONE, i).size(), 1u) << i;
    }
    EXPECT_EQ(started.size(), 4u);
    // An aborted run must not end on a report that looks complete.
    EXPECT_LT(run.log.of(EVT_OUTPUTTER_PROGRESS).back().overallProgress, 1.0);
    EXPECT_EQ(run.outputter.processedManagers(), started);
    // Goes through all twelve managers, the eight never begun as well as the four stopped: none
    // may keep an input image or count as running.
    for (ProcessorManager* manager : inputs.managers()) {
        EXPECT_FALSE(manager->hasInputImage());
        EXPECT_FALSE(manager->isRunning());
    }
}

TEST(Outputter, FourWorkersWriteTheSameFilesWithTheSamePixelsAsOne)
{
    const int count = 40;
    TempDir inputsFolder;
    std::vector<std::string> paths;
    for (int i = 0; i < count; ++i) {
        // Each picture has its own width and its own marked pixel, so results swapped between
        // workers would show. For i = 39 it is 79 x 33 with the mark at x = 39; the mark is always
        // inside, as the width is 40 + i.
        Magick::Image image = gradientImage(40 + i, 30 + i % 9);
        image.pixelColor(static_cast<size_t>(i), 0, Magick::ColorRGB(1.0, 0.0, i / 40.0));
        paths.push_back(inputsFolder.file("photo" + std::to_string(i) + ".png"));
        image.write(paths.back());
        // An old modification time keeps the run from watching each of these new files before it
        // reads it.
        setModificationAge(paths.back(), 1h);
    }
    // Pictures by worker count, then by file name. They are read into memory because each pass has
    // its own output folder, which goes out of scope before the two sets are compared.
    std::map<unsigned, std::map<std::string, Magick::Image>> written;
    for (unsigned workerCount : {1u, 4u}) {
        SCOPED_TRACE(testing::Message() << workerCount << " workers");
        TempDir out;
        BrightnessContrastProcessor tone;
        tone.brightness = 0.1;
        tone.contrast = 0.2;
        OutputProcessor output;
        output.type = 3;
        output.folder = out.path();
        output.filename = "[name]-processed.png";
        RunInputs inputs(0);
        for (const std::string& path : paths) {
            inputs.add(path, {&tone, &output});
        }
        LoggedRun run(inputs.managers(), workers(workerCount));
        ASSERT_TRUE(run.runToEnd());
        for (const std::string& name : folderEntries(out.path())) {
            written[workerCount][name] = Magick::Image(out.file(name));
        }
        EXPECT_EQ(written[workerCount].size(), paths.size());
    }
    // Equal counts here and every name of the first set found in the second make the two sets of
    // names the same. The sizes are compared before the pixels, so a picture of the wrong size is
    // reported as that.
    ASSERT_EQ(written[1].size(), written[4].size());
    for (const auto& file : written[1]) {
        ASSERT_EQ(written[4].count(file.first), 1u) << file.first;
        const Magick::Image& parallel = written[4].at(file.first);
        ASSERT_EQ(parallel.size(), file.second.size()) << file.first;
        EXPECT_EQ(maxChannelDifference(file.second, parallel), 0.0) << file.first;
    }
}

TEST(Outputter, AManagerThatTakesAnothersResultRunsAfterItWhateverTheWorkers)
{
    SlowTestProcessor slow;
    BrightnessTestProcessor brightness;
    RunInputs inputs(1, {&slow, &brightness});
    // Has the same path as the first manager, so the pixels tell where its input came from: read
    // from the file, the picture would be changed once, taken from the first result, twice. The
    // slow step in the first manager gives the second, with workers to spare, every chance to
    // start too early.
    ProcessorManager* after = inputs.add(inputs.manager(0)->inputPath(), {&brightness});
    after->setInputManager(inputs.manager(0));
    LoggedRun run(inputs.managers(), workers(4));
    // Results are freed by default, and both are needed after the run.
    run.outputter.setKeepResults(true);
    ASSERT_TRUE(run.runToEnd());

    EXPECT_EQ(run.log.finalText(0), "Done");
    EXPECT_EQ(run.log.finalText(1), "Done");
    Image* first = nullptr;
    Image* second = nullptr;
    ASSERT_TRUE(inputs.manager(0)->result(&first, false));
    ASSERT_TRUE(after->result(&second, false));
    // The second ran its job over the first one's result.
    Magick::Image twice = first->magick();
    // The first result already holds this change once, so applying it again gives what the second
    // manager should have made.
    twice.brightnessContrast(30.0, 20.0);
    EXPECT_EQ(maxChannelDifference(twice, second->magick()), 0.0);
}

TEST(Outputter, ResultsAreKeptOnlyWhenAskedAndInputsAreAlwaysFreed)
{
    BrightnessTestProcessor brightness;
    for (bool keep : {false, true}) {
        SCOPED_TRACE(keep ? "keep results" : "free results");
        // New inputs for each pass, so that no result of the pass before can be mistaken for one
        // of this pass.
        RunInputs inputs(2, {&brightness});
        LoggedRun run(inputs.managers());
        run.outputter.setKeepResults(keep);
        run.outputter.start();
        ASSERT_TRUE(run.log.waitForFinish());
        for (ProcessorManager* manager : inputs.managers()) {
            EXPECT_EQ(manager->hasResult(), keep);
            EXPECT_FALSE(manager->hasInputImage());
        }
    }
}

TEST(Outputter, GrowingFileIsReadOnlyOnceItsSizeSettles)
{
    TempDir dir;
    Magick::Blob blob;
    Magick::Image picture = gradientImage(64, 64);
    picture.magick("PNG");
    picture.write(&blob);
    const std::string path = dir.file("arriving.png");
    const char* data = static_cast<const char*>(blob.data());
    const size_t chunks = 8;
    // Rounded up, so that eight chunks cover the whole file. For 1000 bytes a chunk is 126: seven
    // of them make 882 and the last write is the remaining 118.
    const size_t chunk = blob.length() / chunks + 1;
    std::ofstream out(path, std::ios::binary);
    out.write(data, static_cast<std::streamsize>(chunk));
    // Without the flush the bytes could stay in the stream's buffer and the file on disk would not
    // show its new size.
    out.flush();

    BrightnessTestProcessor brightness;
    RunInputs inputs(0);
    inputs.add(path, {&brightness});
    LoggedRun run(inputs.managers());
    run.outputter.start();
    std::chrono::steady_clock::time_point lastWrite;
    // From here on the stream belongs to this thread alone. It also sets lastWrite, which the test
    // reads only after join().
    std::thread writer([&] {
        for (size_t written = chunk; written < blob.length(); written += chunk) {
            std::this_thread::sleep_for(50ms);
            out.write(data + written, static_cast<std::streamsize>(std::min(chunk, blob.length() - written)));
            out.flush();
            lastWrite = std::chrono::steady_clock::now();
        }
    });
    // The outcome is kept and asserted after the join: a failed assertion returns from the test,
    // and destroying a thread that has not been joined ends the program.
    const bool finished = run.log.waitForFinish();
    writer.join();
    ASSERT_TRUE(finished);

    EXPECT_EQ(run.log.finalText(0), "Done");
    // Looks at the very first report, not at the result, so it shows that the input was not even
    // begun until the file had been still for a while.
    EXPECT_GE(run.log.of(EVT_OUTPUTTER_PROGRESS, 0).front().time, lastWrite + 240ms);
}

TEST(Outputter, AbortEndsTheWaitForAFileThatKeepsGrowing)
{
    TempDir dir;
    const std::string path = dir.file("endless.png");
    std::atomic<bool> stop{false};
    std::ofstream out(path, std::ios::binary);
    out.put('x');
    out.flush();
    std::thread writer([&] {
        while (!stop) {
            out.put('x');
            out.flush();
            std::this_thread::sleep_for(20ms);
        }
    });
    RunInputs inputs(0);
    inputs.add(path, {});
    LoggedRun run(inputs.managers());
    run.outputter.start();
    // Long enough for the run to be waiting on the file, which grows every 20 ms and so never
    // settles.
    pumpFor(600ms);
    run.outputter.abort();
    // The limit of one second is the point of the test: the wait itself has to notice the abort.
    // The writer is stopped and joined before the assertion, which could otherwise leave with the
    // thread still running.
    const bool finished = pumpUntil([&] { return run.log.finished(); }, 1s);
    stop = true;
    writer.join();

    ASSERT_TRUE(finished);
    EXPECT_TRUE(run.log.of(EVT_OUTPUTTER_IMAGE_DONE).empty());
    EXPECT_TRUE(run.outputter.processedManagers().empty());
}

TEST(Outputter, FilesWrittenBeforeTheRunAreReadWithoutWaiting)
{
    const int count = 20;
    BrightnessTestProcessor brightness;
    RunInputs inputs(count, {&brightness});
    LoggedRun run(inputs.managers());
    const auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(run.runToEnd());

    // Watching each file for a change would cost every input a poll interval.
    EXPECT_LT(std::chrono::steady_clock::now() - started, count * 250ms);
    EXPECT_EQ(run.log.of(EVT_OUTPUTTER_IMAGE_DONE).size(), static_cast<size_t>(count));
}

TEST(Outputter, InputWhoseSetUpThrowsEndsAsFailedAndTheRunGoesOn)
{
    ThrowingTestProcessor throwing;
    BrightnessTestProcessor brightness;
    RunInputs inputs(0);
    TempDir dir;
    const std::string first = dir.file("first.png");
    const std::string second = dir.file("second.png");
    gradientImage(8, 8).write(first);
    gradientImage(8, 8).write(second);
    inputs.add(first, {&throwing});
    inputs.add(second, {&brightness});
    LoggedRun run(inputs.managers());
    ASSERT_TRUE(run.runToEnd());

    expectFinishedOnceAndLast(run.log);
    // The status text puts "Error: " before the message, while lastError() gives the message
    // alone.
    EXPECT_EQ(run.log.finalText(0), "Error: set-up failed");
    EXPECT_EQ(inputs.manager(0)->lastError(), "set-up failed");
    EXPECT_EQ(run.log.finalText(1), "Done");
    // An input that fails in its set-up still gets its done event, unlike one that the queue
    // refused.
    EXPECT_EQ(run.log.of(EVT_OUTPUTTER_IMAGE_DONE).size(), 2u);
}

// The queue's verdicts on the inputs' files: one that reads is run, one the
// queue refused is never read (its file is a good one here, so a read would
// write it), and one whose verdict is still to come is waited for.
TEST(Outputter, AnInputIsReadOnlyOnceTheQueueReadItAndNeverWhenTheQueueRefusedIt)
{
    TempDir out;
    WriterTestProcessor writer;
    writer.folder = out.path();
    RunInputs inputs(3, {&writer});
    const std::shared_ptr<ReadVerdict> pending = readVerdict(nullptr);
    LoggedRun run(inputs.managers(), workers(1));
    // One verdict for each input, in the order of the managers. The last one is kept by the test
    // as well, so that it can be given while the run waits for it.
    run.outputter.setReadVerdicts({readVerdict(""), readVerdict("Unable to read image"), pending});
    ASSERT_TRUE(run.outputter.start());
    // With one worker, the error text of input 1 shows that the run has got past it, so only input
    // 2 can be holding the run open.
    ASSERT_TRUE(pumpUntil([&] { return !run.log.finalText(1).empty(); }, 30s));
    EXPECT_FALSE(run.log.finished());
    EXPECT_TRUE(run.log.of(EVT_OUTPUTTER_PROGRESS, 2).empty()) << "read before the queue's read ended";

    pending->give("File too small for an image of 12000 x 12000");
    ASSERT_TRUE(run.log.waitForFinish());
    expectFinishedOnceAndLast(run.log);
    EXPECT_EQ(run.log.finalText(0), "Done");
    EXPECT_TRUE(fileExists(writer.outputPath(*inputs.manager(0))));
    EXPECT_EQ(run.log.finalText(1), "Error: Unable to read image");
    EXPECT_EQ(run.log.finalText(2), "Error: File too small for an image of 12000 x 12000");
    for (size_t refused : {1, 2}) {
        EXPECT_FALSE(fileExists(writer.outputPath(*inputs.manager(refused)))) << refused;
        // A refused input reports its error as progress but gets no done event.
        EXPECT_TRUE(run.log.of(EVT_OUTPUTTER_IMAGE_DONE, static_cast<int>(refused)).empty()) << refused;
    }
    EXPECT_EQ(inputs.manager(1)->lastError(), "Unable to read image");
    // Counted as errors of the run, and the run's progress still ends whole.
    EXPECT_EQ(run.outputter.processedManagers(), inputs.managers());
    EXPECT_NEAR(run.log.of(EVT_OUTPUTTER_PROGRESS).back().overallProgress, 1.0, 1e-9);
}

// A verdict that never comes holds the run only until the user aborts it.
TEST(Outputter, AbortEndsTheWaitForTheQueuesVerdict)
{
    RunInputs inputs(2);
    LoggedRun run(inputs.managers(), workers(1));
    const std::shared_ptr<ReadVerdict> read = std::make_shared<ReadVerdict>();
    read->give(std::string());
    // Nothing keeps a pointer to the second verdict here, so it cannot be given later.
    run.outputter.setReadVerdicts({read, std::make_shared<ReadVerdict>()});
    ASSERT_TRUE(run.outputter.start());
    // Once input 0 is done, the verdict for input 1 is all that the single worker has left to wait
    // for, so the abort is aimed at that wait.
    ASSERT_TRUE(pumpUntil([&] { return !run.log.of(EVT_OUTPUTTER_IMAGE_DONE, 0).empty(); }, 30s));
    ASSERT_TRUE(run.outputter.abort());
    ASSERT_TRUE(run.log.waitForFinish());
    EXPECT_TRUE(run.log.of(EVT_OUTPUTTER_PROGRESS, 1).empty());
    EXPECT_EQ(run.outputter.processedManagers(), std::vector<ProcessorManager*>{inputs.manager(0)});
}

TEST(Outputter, DestroyingARunningOutputterStopsItsWorkerFirst)
{
    SlowTestProcessor slow;
    slow.steps = 100;
    slow.stepTime = 20ms;
    slow.held->store(true);
    RunInputs inputs(4, {&slow});
    // Held by pointer, so the test can choose the moment of destruction. The inputs are declared
    // first and therefore outlive it, also when an assertion leaves the test early.
    auto outputter = std::make_unique<Outputter>(inputs.managers());
    bool progressed = false;
    // Under way: the operation itself has reported, not only the read.
    outputter->Bind(EVT_OUTPUTTER_PROGRESS, [&](OutputterEvent& event) {
        progressed = progressed || event.m_imageProgress > 0.05;
        event.Skip();
    });
    outputter->start();
    ASSERT_TRUE(pumpUntil([&] { return progressed; }, 30s));

    // No abort() comes before this: the destructor has to stop the work by itself, and the count
    // of interrupted operations is read as soon as it returns.
    outputter.reset();
    // The image under way was stopped half-way, not waited for.
    EXPECT_GE(slow.interrupted->load(), 1);
    // Events left over from the run get their turn while the Outputter no longer exists, and only
    // then are the managers checked.
    pumpFor(100ms);
    for (ProcessorManager* manager : inputs.managers()) {
        EXPECT_FALSE(manager->isRunning());
        EXPECT_FALSE(manager->hasInputImage());
    }
}
