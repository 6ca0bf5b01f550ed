// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "main/batch_scheduler.h"
#include "main/image.h"
#include "main/memory_budget.h"
#include "main/platform.h"
#include "main/processor_manager.h"
#include "main/run_reads.h"
#include "processors/auto_contrast.h"
#include "processors/auto_gamma.h"
#include "processors/blur.h"
#include "processors/brightness_contrast.h"
#include "processors/charcoal.h"
#include "processors/delete.h"
#include "processors/emboss.h"
#include "processors/image_overlay.h"
#include "processors/move.h"
#include "processors/negate.h"
#include "processors/noise.h"
#include "processors/oil_paint.h"
#include "processors/output.h"
#include "processors/pixelate.h"
#include "processors/posterize.h"
#include "processors/sepia.h"
#include "processors/solarize.h"
#include "processors/strip.h"
#include "support/fixtures.h"
#include "support/hostile_files.h"
#include "support/small_inode_fs.h"

namespace {

BatchLimits limitsOf(unsigned workers, std::uint64_t budget = UINT64_MAX)
{
    BatchLimits limits;
    limits.cores = workers;
    limits.maxWorkers = workers;
    limits.memoryBudget = budget;
    return limits;
}

// Inputs that stay in process until as many run at once as expected (or no
// more can come), so that how many the scheduler lets run together shows
// without relying on timing.
class Gathering
{
public:
    explicit Gathering(int expected) : m_expected(expected) {}

    // An input that must run alone notes whether others run, without waiting.
    void process(bool alone = false)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        ++m_running;
        m_most = std::max(m_most, m_running);
        m_threadsAtMost = std::max<long>(
            m_threadsAtMost, static_cast<long>(MagickCore::GetMagickResourceLimit(MagickCore::ThreadResource)));
        if (alone) {
            m_aloneRanWithOthers = m_aloneRanWithOthers || m_running > 1;
        } else if (++m_arrived == m_expected) {
            // The group is complete: it goes on together.
            m_arrived = 0;
            ++m_group;
            m_changed.notify_all();
        } else {
            const int group = m_group;
            m_changed.wait_for(lock, std::chrono::seconds(5), [this, group] { return m_group != group; });
        }
        --m_running;
    }
    int most() const { return m_most; }
    long threadsAtMost() const { return m_threadsAtMost; }
    bool aloneRanWithOthers() const { return m_aloneRanWithOthers; }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_expected;
    int m_running = 0;
    int m_arrived = 0;
    int m_group = 0;
    int m_most = 0;
    long m_threadsAtMost = 0;
    bool m_aloneRanWithOthers = false;
};

// The managers through the scheduler as a run takes them: admitted by
// their memory, processed, their images freed. Returns each one's last text.
// The managers make one run, which knows their originals before any is
// processed, and whose inputs name their files in list order.
// A monitoring of a folder gives each batch the names of the one before.
std::vector<std::string> runBatch(const std::vector<ProcessorManager*>& managers, const BatchLimits& limits,
                                  std::shared_ptr<RunNames> names = nullptr)
{
    std::vector<TextLog> logs(managers.size());
    if (!names) {
        names = std::make_shared<RunNames>();
    }
    const std::shared_ptr<NameTurns> turns = std::make_shared<NameTurns>(managers.size());
    const std::shared_ptr<RunReads> reads = std::make_shared<RunReads>();
    enrolRunInputs(*names, managers);
    BatchScheduler scheduler(limits);
    BatchScheduler::Steps steps;
    steps.prepare = [](size_t) { return true; };
    steps.memoryCost = [&](size_t i) { return managers[i]->memoryCost(); };
    steps.process = [&](size_t i) {
        managers[i]->resetRunState();
        managers[i]->setRunPlace({names, turns, i, reads});
        managers[i]->setCallback(&TextLog::record, &logs[i]);
        managers[i]->process();
        managers[i]->clearCallback();
    };
    steps.finish = [&](size_t i) {
        turns->pass(i);
        managers[i]->deleteInputImage();
        managers[i]->deleteResult();
    };
    scheduler.run(managers.size(), steps);
    std::vector<std::string> texts;
    for (const TextLog& log : logs) {
        texts.push_back(log.texts().empty() ? std::string() : log.texts().back());
    }
    return texts;
}

// Inputs in a folder, each of its own pixels, with their managers over a job list.
class Batch
{
public:
    Batch(int count, const std::vector<Processor*>& chain)
    {
        for (int i = 0; i < count; ++i) {
            const std::string path = m_dir.file("in/img" + std::to_string(100 + i) + ".png");
            makeDirs(m_dir.file("in"), 0700);
            Magick::Image image = gradientImage(24 + i % 7, 16 + i % 5);
            image.pixelColor(0, 0, Magick::ColorRGB(i / 64.0, 0.5, 1.0 - i / 64.0));
            image.write(path);
            m_inputs.push_back(path);
            m_managers.emplace_back(new ProcessorManager(path));
            m_managers.back()->addProcessors(chain);
        }
    }
    std::vector<ProcessorManager*> managers() const
    {
        std::vector<ProcessorManager*> list;
        for (const auto& manager : m_managers) {
            list.push_back(manager.get());
        }
        return list;
    }
    const std::vector<std::string>& inputs() const { return m_inputs; }
    std::string folder(const std::string& name) const { return m_dir.file(name); }

private:
    TempDir m_dir;
    std::vector<std::string> m_inputs;
    std::vector<std::unique_ptr<ProcessorManager>> m_managers;
};

template <class T>
Processor* plainOperation(const std::string&)
{
    return new T;
}

OutputProcessor* pngOutput(const std::string& folder, const std::string& filename)
{
    OutputProcessor* output = new OutputProcessor;
    output->type = 3;
    output->folder = folder;
    output->filename = filename;
    return output;
}

// Holds the first input (img100) back until the next ones have passed it,
// so that they reach their names first whatever the machine's speed; the
// wait is bounded only to catch a hang.
class FirstInputHeldBackTestProcessor : public Processor
{
public:
    struct Gate
    {
        std::mutex mutex;
        std::condition_variable passed;
        int others = 0;
    };
    std::shared_ptr<Gate> gate = std::make_shared<Gate>();
    int othersFirst = 3;

    Processor* clone() const override { return new FirstInputHeldBackTestProcessor(*this); }
    void process(Image* image) override
    {
        std::unique_lock<std::mutex> lock(gate->mutex);
        if (image->root()->file().GetName() != "img100") {
            ++gate->others;
            gate->passed.notify_all();
            return;
        }
        gate->passed.wait_for(lock, std::chrono::seconds(10), [this] { return gate->others >= othersFirst; });
    }
};

// Splits each input into two leaves of its own pixels, as a multi-crop does.
class SplitInTwoTestProcessor : public Processor
{
public:
    Processor* clone() const override { return new SplitInTwoTestProcessor(*this); }
    void process(Image* image) override
    {
        for (int i = 0; i < 2; ++i) {
            Image piece(image->magick());
            image->addChild(&piece);
        }
    }
};

// Holds every input that reaches it until the test lets them through, and
// tells how many were inside at once: which inputs a run works on together
// shows without relying on timing.
class HeldInsideTestProcessor : public Processor
{
public:
    struct Gate
    {
        std::mutex mutex;
        std::condition_variable changed;
        int inside = 0;
        int most = 0;
        bool open = false;
    };
    std::shared_ptr<Gate> gate = std::make_shared<Gate>();

    Processor* clone() const override { return new HeldInsideTestProcessor(*this); }
    void process(Image*) override
    {
        std::unique_lock<std::mutex> lock(gate->mutex);
        ++gate->inside;
        gate->most = std::max(gate->most, gate->inside);
        gate->changed.notify_all();
        gate->changed.wait(lock, [this] { return gate->open; });
        --gate->inside;
    }
    // Lets every input through once as many are inside at once, or once it
    // is clear that they never will be (the bound only catches that);
    // whether they were.
    bool openWhenInside(int count)
    {
        std::unique_lock<std::mutex> lock(gate->mutex);
        const bool reached =
            gate->changed.wait_for(lock, std::chrono::seconds(10), [&] { return gate->most >= count; });
        gate->open = true;
        gate->changed.notify_all();
        return reached;
    }
};

// How a writer of the tables below is set up, in a folder made for it.
struct WriterCase
{
    const char* label;
    std::function<Processor*(const std::string& folder)> make;
    bool split;
};

MoveProcessor* moveOrCopy(bool copy, const std::string& folder, const std::string& filename)
{
    MoveProcessor* move = new MoveProcessor;
    move->copy = copy;
    move->folder = folder;
    move->filename = filename;
    return move;
}

// The pixels of each input before the run, to tell afterwards which input a file holds.
std::vector<Magick::Image> pixelsOf(const std::vector<std::string>& inputs)
{
    std::vector<Magick::Image> images;
    for (const std::string& input : inputs) {
        images.emplace_back(input);
    }
    return images;
}

bool holdsPixelsOf(const std::string& path, const Magick::Image& input)
{
    if (!isRegularFile(path)) {
        return false;
    }
    const Magick::Image written(path);
    return written.size() == input.size() && maxChannelDifference(written, input) <= 1.0;
}

} // namespace

TEST(BatchScheduler, RunsAsManyInputsAtOnceAsTheCoresAndTheBudgetAllow)
{
    const struct {
        const char* name;
        BatchLimits limits;
        int expected;
    } cases[] = {
        {"as many as the cores", limitsOf(4), 4},
        {"no more than the workers asked for", {8, UINT64_MAX, 3}, 3},
        {"as many as the budget holds", {8, 100, 0}, 2},
        {"one at a time on one core", limitsOf(1), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const MagickCore::MagickSizeType idleThreads = MagickCore::GetMagickResourceLimit(MagickCore::ThreadResource);
        Gathering gathering(c.expected);
        std::vector<int> finished(12, 0);
        BatchScheduler scheduler(c.limits);
        BatchScheduler::Steps steps;
        steps.prepare = [](size_t) { return true; };
        steps.memoryCost = [](size_t) { return std::uint64_t(40); };
        steps.process = [&](size_t) { gathering.process(); };
        steps.finish = [&](size_t i) { ++finished[i]; };
        scheduler.run(finished.size(), steps);

        EXPECT_EQ(gathering.most(), c.expected);
        // Workers times the library's threads never exceed the cores.
        EXPECT_LE(gathering.threadsAtMost() * c.expected, static_cast<long>(c.limits.cores));
        EXPECT_EQ(finished, std::vector<int>(12, 1));
        EXPECT_EQ(MagickCore::GetMagickResourceLimit(MagickCore::ThreadResource), idleThreads);
    }
}

// The cores an input's work may borrow: those of the inputs that ended,
// and nothing outside a run.
TEST(BatchScheduler, TheCoresOfInputsThatEndedAreLentToOneAtWork)
{
    EXPECT_EQ(LentCores(8).count(), 0u);
    std::mutex mutex;
    std::condition_variable changed;
    bool secondEnded = false;
    unsigned lentBeside = 99;
    unsigned lentAlone = 99;
    BatchScheduler scheduler({8, 100, 0});
    BatchScheduler::Steps steps;
    steps.prepare = [](size_t) { return true; };
    steps.memoryCost = [](size_t) { return std::uint64_t(10); };
    steps.process = [&](size_t i) {
        if (i == 1) {
            return;
        }
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return secondEnded; });
        const LentCores lent(8);
        lentAlone = lent.count();
        // What is lent is no one else's.
        lentBeside = LentCores(8).count();
    };
    steps.finish = [&](size_t i) {
        if (i == 1) {
            std::lock_guard<std::mutex> lock(mutex);
            secondEnded = true;
            changed.notify_all();
        }
    };
    scheduler.run(2, steps);
    // Two inputs of four threads each: the other's four once it ended.
    EXPECT_EQ(lentAlone, 4u);
    EXPECT_EQ(lentBeside, 0u);
    EXPECT_EQ(LentCores(8).count(), 0u);
}

TEST(BatchScheduler, AnInputOverTheBudgetRunsAloneWithAllTheCores)
{
    Gathering gathering(2);
    std::atomic<long> threadsOfTheLargeOne{0};
    BatchScheduler scheduler({4, 100, 0});
    BatchScheduler::Steps steps;
    steps.prepare = [](size_t) { return true; };
    // The large one comes first; the eight after it go two by two.
    steps.memoryCost = [](size_t i) { return i == 0 ? std::uint64_t(500) : std::uint64_t(40); };
    steps.process = [&](size_t i) {
        if (i == 0) {
            threadsOfTheLargeOne = static_cast<long>(MagickCore::GetMagickResourceLimit(MagickCore::ThreadResource));
        }
        gathering.process(i == 0);
    };
    steps.finish = [](size_t) {};
    scheduler.run(9, steps);

    EXPECT_EQ(gathering.most(), 2);
    EXPECT_FALSE(gathering.aloneRanWithOthers());
    // All four, unless the library may use fewer threads on this machine.
    const unsigned idle = magickThreads();
    setMagickThreads(4);
    const long libraryMost = static_cast<long>(magickThreads());
    setMagickThreads(idle);
    EXPECT_EQ(threadsOfTheLargeOne, std::min(4L, libraryMost));
}

// The program's one budget: a run's input waits for a thumbnail's read that
// holds what it needs, and runs alone beside an overlay that the run holds,
// which no input could wait to end.
TEST(BatchScheduler, InputsShareTheProgramsBudgetWithItsOtherReads)
{
    MemoryBudget& budget = MemoryBudget::instance();
    budget.setTotal(100);
    MemoryBudget::Hold overlay = budget.force(150);
    MemoryBudget::Hold thumbnail = budget.acquire(10);
    std::atomic<bool> thumbnailDone{false};
    std::thread thumbnailRead([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        thumbnailDone = true;
        thumbnail.release();
    });
    std::mutex mutex;
    std::vector<int> ranAfterTheThumbnail;
    BatchScheduler scheduler({2, 100, 0});
    BatchScheduler::Steps steps;
    steps.prepare = [](size_t) { return true; };
    steps.memoryCost = [](size_t) { return std::uint64_t(40); };
    steps.process = [&](size_t) {
        std::lock_guard<std::mutex> lock(mutex);
        ranAfterTheThumbnail.push_back(thumbnailDone ? 1 : 0);
    };
    steps.finish = [](size_t) {};
    scheduler.run(2, steps);
    thumbnailRead.join();
    overlay.release();
    EXPECT_EQ(ranAfterTheThumbnail, std::vector<int>({1, 1}));
    EXPECT_EQ(budget.held(), 0u);
    budget.setTotal(0);
}

TEST(BatchScheduler, InputsRunningTogetherNeverTakeMoreThanTheBudget)
{
    const std::vector<std::uint64_t> costs = {60, 10, 30, 60, 10, 10, 45, 60, 5, 30, 10, 60, 20, 10, 55, 10};
    std::mutex mutex;
    std::uint64_t inUse = 0;
    std::uint64_t most = 0;
    int processed = 0;
    BatchScheduler scheduler({8, 100, 0});
    BatchScheduler::Steps steps;
    steps.prepare = [](size_t) { return true; };
    steps.memoryCost = [&](size_t i) { return costs[i]; };
    steps.process = [&](size_t i) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            inUse += costs[i];
            most = std::max(most, inUse);
            ++processed;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        std::lock_guard<std::mutex> lock(mutex);
        inUse -= costs[i];
    };
    steps.finish = [](size_t) {};
    scheduler.run(costs.size(), steps);

    EXPECT_LE(most, 100u);
    EXPECT_EQ(processed, static_cast<int>(costs.size()));
}

TEST(BatchScheduler, AbortBeginsNoFurtherInputAndFinishesEveryOne)
{
    BatchScheduler scheduler(limitsOf(2, 50));
    std::atomic<int> processed{0};
    std::atomic<bool> firstAtWork{false};
    std::vector<int> finished(10, 0);
    BatchScheduler::Steps steps;
    steps.prepare = [](size_t) { return true; };
    // Two fit the budget: the third waits for memory when the abort comes.
    steps.memoryCost = [](size_t) { return std::uint64_t(25); };
    steps.process = [&](size_t i) {
        ++processed;
        if (i == 0) {
            firstAtWork = true;
        }
        // The second aborts once the first is surely at work: its worker may
        // otherwise come to it only after the abort, and rightly not begin it.
        for (int wait = 0; i == 1 && !firstAtWork && wait < 5000; ++wait) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (i == 1) {
            scheduler.abort();
        }
        // The first input is still at work when the abort comes.
        for (int wait = 0; i == 0 && !scheduler.isAborting() && wait < 5000; ++wait) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    };
    steps.finish = [&](size_t i) { ++finished[i]; };
    scheduler.run(finished.size(), steps);

    EXPECT_EQ(processed, 2);
    EXPECT_EQ(finished, std::vector<int>(10, 1));
    EXPECT_TRUE(scheduler.isAborting());
}

// A large watermark over six photos on six workers: read by every input, it
// took 7.6 GB; read once for the run and shared, it costs its pixels once,
// and the budget holds it only while the run lasts.
TEST(BatchRun, AnOverlayIsReadOnceForTheWholeRunWhateverTheWorkers)
{
    TempDir dir;
    const std::string logo = writeFlatJpeg(dir.file("logo.jpg"), 5600, 5600);
    const auto run = [&] {
        ImageProcessor overlay;
        overlay.filename = logo;
        std::unique_ptr<OutputProcessor> output(pngOutput(dir.file("out"), "[name].png"));
        Batch batch(6, {&overlay, output.get()});
        const std::vector<std::string> texts = runBatch(batch.managers(), limitsOf(6));
        std::string text;
        for (const std::string& t : texts) {
            text += t + ";";
        }
        return text + " held " + std::to_string(MemoryBudget::instance().held());
    };
    const std::string done = "Done;Done;Done;Done;Done;Done; held 0";
#if defined(__SANITIZE_THREAD__)
    // A child forked from a process of threads may start none under the
    // thread checker: here the sharing is checked, its cost in other builds.
    EXPECT_EQ(run(), done);
#else
    const ChildCost cost = costInChild(run, 120);
    ASSERT_TRUE(cost.finished);
    EXPECT_EQ(cost.text, done);
    // One image of 5600 x 5600 in the working form is 500 MB: decoded by
    // its reader, in the memory it crosses in (counted on both sides), and
    // the program's own.
    EXPECT_LT(cost.totalKb(), 3L << 20);
#endif
    EXPECT_EQ(folderEntries(dir.file("out")).size(), 6u);
}

TEST(BatchRun, NumberedNamesUnderConcurrencyAreUniqueAndNoFileIsOverwritten)
{
    const int count = 24;
    TempDir out;
    std::unique_ptr<OutputProcessor> numbered(pngOutput(out.file("numbered"), "shot-[seq].png"));
    std::unique_ptr<OutputProcessor> appended(pngOutput(out.file("appended"), "shot.png"));
    appended->sequenceAppend = true;
    std::unique_ptr<OutputProcessor> kept(pngOutput(out.file("kept"), "single.png"));
    kept->overwrite = false;
    MoveProcessor copy;
    copy.copy = true;
    copy.folder = out.file("copies");
    copy.filename = "copy-[seq].png";
    MoveProcessor move;
    move.folder = out.file("moved");
    move.filename = "moved.png";
    move.sequenceAppend = true;
    makeDirs(out.file("copies"), 0700);
    makeDirs(out.file("moved"), 0700);
    Batch batch(count, {numbered.get(), appended.get(), kept.get(), &copy, &move});
    const std::vector<std::string> texts = runBatch(batch.managers(), limitsOf(8));

    const std::vector<std::string> expectedNames = [&] {
        std::vector<std::string> names;
        for (int k = 1; k <= count; ++k) {
            names.push_back(std::to_string(k));
        }
        return names;
    }();
    const auto numbers = [&](const std::string& folder, const std::string& prefix) {
        std::vector<std::string> found;
        for (const std::string& name : folderEntries(out.file(folder))) {
            EXPECT_EQ(name.compare(0, prefix.size(), prefix), 0) << name;
            found.push_back(name.substr(prefix.size(), name.size() - prefix.size() - 4));
        }
        std::sort(found.begin(), found.end());
        std::vector<std::string> expected = expectedNames;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(found, expected) << folder;
    };
    numbers("numbered", "shot-");
    numbers("appended", "shot-");
    numbers("copies", "copy-");
    numbers("moved", "moved-");
    EXPECT_EQ(folderEntries(out.file("kept")), std::vector<std::string>{"single.png"});

    int keptWritten = 0;
    for (int i = 0; i < count; ++i) {
        ProcessorManager* manager = batch.managers()[static_cast<size_t>(i)];
        const std::vector<std::string> outputs = manager->outputFiles();
        const bool wroteKept = std::count(outputs.begin(), outputs.end(), out.file("kept/single.png")) == 1;
        keptWritten += wroteKept ? 1 : 0;
        EXPECT_EQ(texts[static_cast<size_t>(i)], wroteKept ? "Done" : "Done, 1 of 4 skipped: file already exists");
        // Each file written holds the pixels of its own input: none was
        // written over by another input's.
        const Magick::Image moved(toUtf8(manager->inputFile().GetFullPath()));
        ASSERT_EQ(outputs.size(), wroteKept ? 4u : 3u) << i;
        for (const std::string& output : outputs) {
            const Magick::Image written(output);
            ASSERT_EQ(written.size(), moved.size()) << output;
            EXPECT_LE(maxChannelDifference(moved, written), 1.0) << output;
        }
    }
    EXPECT_EQ(keptWritten, 1);
    EXPECT_TRUE(folderEntries(batch.folder("in")).empty());
}

TEST(BatchRun, EveryOperationRunsOverInputsProcessedAtOnce)
{
    struct OperationCase
    {
        const char* name;
        std::function<Processor*(const std::string& folder)> make;
    };
    const OperationCase cases[] = {
        {"auto_contrast", plainOperation<AutoContrastProcessor>},
        {"auto_gamma", plainOperation<AutoGammaProcessor>},
        {"blur", plainOperation<BlurProcessor>},
        {"brightness_contrast", plainOperation<BrightnessContrastProcessor>},
        {"charcoal", plainOperation<CharcoalProcessor>},
        {"delete", plainOperation<DeleteProcessor>},
        {"emboss", plainOperation<EmbossProcessor>},
        {"move",
         [](const std::string& folder) {
             MoveProcessor* move = new MoveProcessor;
             move->folder = folder;
             move->filename = "[name]-moved[ext]";
             return move;
         }},
        {"negate", plainOperation<NegateProcessor>},
        {"noise", plainOperation<NoiseProcessor>},
        {"oil_paint", plainOperation<OilPaintProcessor>},
        {"output", [](const std::string& folder) { return pngOutput(folder, "[name]-out.png"); }},
        {"pixelate", plainOperation<PixelateProcessor>},
        {"posterize", plainOperation<PosterizeProcessor>},
        {"sepia", plainOperation<SepiaProcessor>},
        {"solarize", plainOperation<SolarizeProcessor>},
        {"strip", plainOperation<StripProcessor>},
    };
    for (const OperationCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir out;
        std::unique_ptr<Processor> operation(c.make(out.path()));
        std::unique_ptr<OutputProcessor> output(pngOutput(out.path(), "[name]-final.png"));
        Batch batch(12, {operation.get(), output.get()});
        const std::vector<std::string> texts = runBatch(batch.managers(), limitsOf(4));
        for (size_t i = 0; i < texts.size(); ++i) {
            EXPECT_EQ(texts[i], "Done") << i;
            EXPECT_EQ(batch.managers()[i]->lastError(), "") << i;
        }
    }
}

TEST(BatchRun, NumbersFollowTheListWhateverOrderTheInputsEnd)
{
    const auto numbered = [](const std::string& filename, bool append) {
        return [filename, append](const std::string& folder) {
            OutputProcessor* output = pngOutput(folder, filename);
            output->sequenceAppend = append;
            return static_cast<Processor*>(output);
        };
    };
    const struct {
        WriterCase writer;
        // The file of input i (from 0), and of its second leaf when split.
        std::function<std::vector<std::string>(int i)> files;
    } cases[] = {
        {{"output, [seq] in the name", numbered("gallery_[seq].png", false), false},
         [](int i) { return std::vector<std::string>{"gallery_" + std::to_string(i + 1) + ".png"}; }},
        {{"output, number appended", numbered("gallery.png", true), false},
         [](int i) { return std::vector<std::string>{"gallery-" + std::to_string(i + 1) + ".png"}; }},
        {{"output of split inputs", numbered("gallery.png", true), true},
         [](int i) {
             const std::string n = std::to_string(i + 1);
             return std::vector<std::string>{"gallery-" + n + "-000.png", "gallery-" + n + "-001.png"};
         }},
        {{"move", [](const std::string& folder) { return moveOrCopy(false, folder, "moved-[seq].png"); }, false},
         [](int i) { return std::vector<std::string>{"moved-" + std::to_string(i + 1) + ".png"}; }},
        {{"copy",
          [](const std::string& folder) {
              MoveProcessor* copy = moveOrCopy(true, folder, "copy.png");
              copy->sequenceAppend = true;
              return copy;
          },
          false},
         [](int i) { return std::vector<std::string>{"copy-" + std::to_string(i + 1) + ".png"}; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.writer.label);
        const int count = 9;
        TempDir out;
        FirstInputHeldBackTestProcessor heldBack;
        SplitInTwoTestProcessor split;
        std::unique_ptr<Processor> writer(c.writer.make(out.path()));
        std::vector<Processor*> chain = {&heldBack};
        if (c.writer.split) {
            chain.push_back(&split);
        }
        chain.push_back(writer.get());
        Batch batch(count, chain);
        const std::vector<Magick::Image> inputs = pixelsOf(batch.inputs());
        const std::vector<std::string> texts = runBatch(batch.managers(), limitsOf(4));

        size_t written = 0;
        for (int i = 0; i < count; ++i) {
            EXPECT_EQ(texts[static_cast<size_t>(i)], "Done") << i;
            for (const std::string& name : c.files(i)) {
                EXPECT_TRUE(holdsPixelsOf(out.file(name), inputs[static_cast<size_t>(i)])) << name;
                ++written;
            }
        }
        EXPECT_EQ(folderEntries(out.path()).size(), written);
    }
}

TEST(BatchRun, ANumberedDeliveryRunTwiceWithOverwriteLeavesOneSet)
{
    const struct {
        const char* label;
        const char* filename;
        bool append;
        bool split;
        bool overwrite;
        // The names after two runs over the same three inputs, each run's
        // numbers from 1.
        std::vector<std::string> names;
    } cases[] = {
        {"[seq] in the name", "wed-[seq].png", false, false, true, {"wed-1.png", "wed-2.png", "wed-3.png"}},
        {"number appended", "wed.png", true, false, true, {"wed-1.png", "wed-2.png", "wed-3.png"}},
        {"split inputs", "wed.png", true, true, true,
         {"wed-1-000.png", "wed-1-001.png", "wed-2-000.png", "wed-2-001.png", "wed-3-000.png", "wed-3-001.png"}},
        {"without overwrite the next free numbers", "wed-[seq].png", false, false, false,
         {"wed-1.png", "wed-2.png", "wed-3.png", "wed-4.png", "wed-5.png", "wed-6.png"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        TempDir out;
        std::unique_ptr<OutputProcessor> output(pngOutput(out.path(), c.filename));
        output->sequenceAppend = c.append;
        output->overwrite = c.overwrite;
        SplitInTwoTestProcessor split;
        std::vector<Processor*> chain;
        if (c.split) {
            chain.push_back(&split);
        }
        chain.push_back(output.get());
        Batch batch(3, chain);
        const std::vector<Magick::Image> inputs = pixelsOf(batch.inputs());
        for (int run = 0; run < 2; ++run) {
            const std::vector<std::string> texts = runBatch(batch.managers(), limitsOf(4));
            EXPECT_EQ(texts, std::vector<std::string>(3, "Done")) << run;
        }
        std::vector<std::string> names = folderEntries(out.path());
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, c.names);
        // Within a run every input keeps a number of its own.
        const size_t leaves = c.split ? 2 : 1;
        for (size_t i = 0; i < 3 && c.overwrite; ++i) {
            for (size_t leaf = 0; leaf < leaves; ++leaf) {
                EXPECT_TRUE(holdsPixelsOf(out.file(c.names[i * leaves + leaf]), inputs[i])) << i;
            }
        }
    }
}

// Each job that takes names takes them in list order, but holds no other
// job: with a copy, a move or an output before the slow job, the inputs are
// in the slow job together, as many as the workers, and their names still
// follow the list, also when the first input passes the first job without
// taking names there.
TEST(BatchRun, TheJobsAroundANameTakingJobRunForAsManyInputsAsTheWorkers)
{
    enum class FirstInput
    {
        AsTheOthers,
        FirstJobOffByItsOverride,
        Unreadable,
    };
    const struct {
        const char* label;
        std::function<Processor*(const std::string& folder)> first;
        FirstInput firstInput;
    } cases[] = {
        {"a copy first", [](const std::string& folder) { return moveOrCopy(true, folder, "first-[seq].png"); },
         FirstInput::AsTheOthers},
        {"a move first", [](const std::string& folder) { return moveOrCopy(false, folder, "first-[seq].png"); },
         FirstInput::AsTheOthers},
        {"an output mid-chain", [](const std::string& folder) { return pngOutput(folder, "first-[seq].png"); },
         FirstInput::AsTheOthers},
        {"a copy first, off for the first input",
         [](const std::string& folder) { return moveOrCopy(true, folder, "first-[seq].png"); },
         FirstInput::FirstJobOffByItsOverride},
        {"an output mid-chain, the first input unreadable",
         [](const std::string& folder) { return pngOutput(folder, "first-[seq].png"); }, FirstInput::Unreadable},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const int workers = 4;
        const int count = 6;
        TempDir out;
        makeDirs(out.file("first"), 0700);
        std::unique_ptr<Processor> first(c.first(out.file("first")));
        HeldInsideTestProcessor slow;
        std::unique_ptr<OutputProcessor> last(pngOutput(out.file("last"), "last-[seq].png"));
        Batch batch(count, {first.get(), &slow, last.get()});
        const std::vector<Magick::Image> inputs = pixelsOf(batch.inputs());
        if (c.firstInput == FirstInput::FirstJobOffByItsOverride) {
            batch.managers()[0]->processors()[0]->enabled = false;
        } else if (c.firstInput == FirstInput::Unreadable) {
            writeTextFile(batch.inputs()[0], "no image");
        }
        std::vector<std::string> texts;
        std::thread run([&] { texts = runBatch(batch.managers(), limitsOf(workers)); });
        const bool together = slow.openWhenInside(workers);
        run.join();

        EXPECT_TRUE(together) << "at most " << slow.gate->most << " inputs in the slow job at once";
        // The file of input i at a job, numbered after the inputs before it that wrote one there.
        const auto holds = [&](const std::string& job, int i, bool firstWrites) {
            const int number = i + (firstWrites ? 1 : 0);
            return holdsPixelsOf(out.file(job + "/" + job + "-" + std::to_string(number) + ".png"),
                                 inputs[static_cast<size_t>(i)]);
        };
        for (int i = 0; i < count; ++i) {
            if (i == 0 && c.firstInput == FirstInput::Unreadable) {
                EXPECT_EQ(texts[0].rfind("Error: ", 0), 0u) << texts[0];
                continue;
            }
            EXPECT_EQ(texts[static_cast<size_t>(i)], "Done") << i;
            if (i > 0 || c.firstInput == FirstInput::AsTheOthers) {
                EXPECT_TRUE(holds("first", i, c.firstInput == FirstInput::AsTheOthers)) << i;
            }
            EXPECT_TRUE(holds("last", i, c.firstInput != FirstInput::Unreadable)) << i;
        }
        const size_t others = static_cast<size_t>(count - 1);
        EXPECT_EQ(folderEntries(out.file("first")).size(), c.firstInput == FirstInput::AsTheOthers ? count : others);
        EXPECT_EQ(folderEntries(out.file("last")).size(), c.firstInput == FirstInput::Unreadable ? others : count);
    }
}

// Two jobs of the list that number their files in one folder: the later
// inputs' copies come before the first input's result, and every number is
// still taken once, each file the one its input wrote.
TEST(BatchRun, NumbersThatTwoJobsShareAreEachTakenOnceWhicheverInputComesFirst)
{
    const int count = 8;
    TempDir out;
    std::unique_ptr<MoveProcessor> copy(moveOrCopy(true, out.path(), "shared-[seq].png"));
    FirstInputHeldBackTestProcessor heldBack;
    std::unique_ptr<OutputProcessor> output(pngOutput(out.path(), "shared-[seq].png"));
    Batch batch(count, {copy.get(), &heldBack, output.get()});
    const std::vector<Magick::Image> inputs = pixelsOf(batch.inputs());
    const std::vector<std::string> texts = runBatch(batch.managers(), limitsOf(4));

    std::set<std::string> written;
    for (size_t i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(texts[i], "Done") << i;
        const std::vector<std::string> files = batch.managers()[i]->outputFiles();
        EXPECT_EQ(files.size(), 2u) << i;
        for (const std::string& file : files) {
            EXPECT_TRUE(holdsPixelsOf(file, inputs[i])) << file;
            EXPECT_TRUE(written.insert(file).second) << file;
        }
    }
    std::set<std::string> expected;
    for (int k = 1; k <= 2 * count; ++k) {
        expected.insert(out.file("shared-" + std::to_string(k) + ".png"));
    }
    EXPECT_EQ(written, expected);
    EXPECT_EQ(folderEntries(out.path()).size(), expected.size());
}

TEST(BatchRun, ANameThatEveryInputSharesKeepsTheFirstInputsFileAndSkipsTheOthers)
{
    const WriterCase cases[] = {
        {"output", [](const std::string& folder) { return pngOutput(folder, "photo.png"); }, false},
        {"output of split inputs", [](const std::string& folder) { return pngOutput(folder, "photo.png"); }, true},
        {"move", [](const std::string& folder) { return moveOrCopy(false, folder, "photo.png"); }, false},
        {"copy", [](const std::string& folder) { return moveOrCopy(true, folder, "photo.png"); }, false},
    };
    for (const WriterCase& c : cases) {
        SCOPED_TRACE(c.label);
        const int count = 7;
        TempDir out;
        const std::vector<std::string> names =
            c.split ? std::vector<std::string>{"photo-000.png", "photo-001.png"} : std::vector<std::string>{"photo.png"};
        // A file there before the run is replaced, as overwrite asks.
        writeTextFile(out.file(names[0]), "an older file");
        FirstInputHeldBackTestProcessor heldBack;
        SplitInTwoTestProcessor split;
        std::unique_ptr<Processor> writer(c.make(out.path()));
        std::vector<Processor*> chain = {&heldBack};
        if (c.split) {
            chain.push_back(&split);
        }
        chain.push_back(writer.get());
        Batch batch(count, chain);
        const std::vector<Magick::Image> inputs = pixelsOf(batch.inputs());
        const std::vector<std::string> texts = runBatch(batch.managers(), limitsOf(4));

        EXPECT_EQ(texts[0], "Done");
        for (size_t i = 1; i < texts.size(); ++i) {
            EXPECT_EQ(texts[i], "Skipped: file written for another image in this run") << i;
            EXPECT_EQ(batch.managers()[i]->lastError(), "") << i;
            EXPECT_TRUE(batch.managers()[i]->outputFiles().empty()) << i;
            // A skipped move leaves its original where it was.
            EXPECT_TRUE(fileExists(batch.inputs()[i])) << i;
        }
        for (const std::string& name : names) {
            EXPECT_TRUE(holdsPixelsOf(out.file(name), inputs[0])) << name;
        }
        EXPECT_EQ(folderEntries(out.path()).size(), names.size());
    }
}

namespace {

// Flat colours, so that a file tells whose pixels it holds in any format.
const Magick::ColorRGB colourOfA(0.8, 0.15, 0.15);
const Magick::ColorRGB colourOfB(0.15, 0.15, 0.8);

void writeFlatImage(const std::string& path, char whose)
{
    makeDirs(path.substr(0, path.rfind('/')), 0700);
    Magick::Image(Magick::Geometry(4, 3), whose == 'a' ? colourOfA : colourOfB).write(path);
}

// Whose pixels the file holds: "a", "b", or one of them negated ("-a", "-b").
std::string whosePixels(const std::string& path)
{
    const Magick::ColorRGB pixel = Magick::Image(path).pixelColor(1, 1);
    const auto near = [&pixel](const Magick::ColorRGB& colour, bool negated) {
        const auto close = [negated](double found, double expected) {
            return std::abs(found - (negated ? 1.0 - expected : expected)) < 0.08;
        };
        return close(pixel.red(), colour.red()) && close(pixel.green(), colour.green()) &&
               close(pixel.blue(), colour.blue());
    };
    for (bool negated : {false, true}) {
        if (near(colourOfA, negated)) {
            return negated ? "-a" : "a";
        }
        if (near(colourOfB, negated)) {
            return negated ? "-b" : "b";
        }
    }
    return "?";
}

// Every regular file below the folder (links are not followed), by its path
// below it, with whose pixels it holds.
std::map<std::string, std::string> imageFilesBelow(const std::string& folder)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (entry.symlink_status().type() == std::filesystem::file_type::regular) {
            const std::string path = entry.path().string();
            files[path.substr(folder.size() + 1)] = whosePixels(path);
        }
    }
    return files;
}

NegateProcessor* negated()
{
    return new NegateProcessor;
}

OutputProcessor* outputOf(const std::string& folder, const std::string& filename, bool overwrite, int type = 3)
{
    OutputProcessor* output = new OutputProcessor;
    output->type = type;
    output->folder = folder;
    output->filename = filename;
    output->overwrite = overwrite;
    return output;
}

MoveProcessor* moveInto(const std::string& folder, bool copy, bool overwrite)
{
    MoveProcessor* move = moveOrCopy(copy, folder, "[name][ext]");
    move->overwrite = overwrite;
    return move;
}

// A run's job list and inputs, and what must be there afterwards.
struct LossCase
{
    std::string label;
    // Below the run's folder, with whose pixels each is written.
    std::vector<std::pair<std::string, char>> inputs;
    // Links and folders the case needs.
    std::function<void(const std::string& folder)> prepare;
    std::function<std::vector<Processor*>(const std::string& folder, bool overwrite)> chain;
    // With overwrite on and off: every file afterwards, and each input's row.
    struct Outcome
    {
        std::map<std::string, std::string> files;
        std::map<std::string, std::string> texts;
        // The rows that read otherwise when the inputs are listed the other way round.
        std::map<std::string, std::string> textsReversed;
    };
    Outcome on;
    Outcome off;
};

// Where a job list of input a/x.png reaches b/x.png, the original of the other input.
struct Route
{
    const char* label;
    std::function<std::string(const std::string& folder)> target;
    std::function<void(const std::string& folder)> prepare;
    // The second name of b's original, when the route makes one.
    const char* alias;
};

std::vector<LossCase> lossCases()
{
    const char* ofAnother = "Skipped: file is the original of another image in this run";
    const char* deletedOriginal = "Skipped: file is the original, and the job list deletes it";
    const char* exists = "Skipped: file already exists";
    std::vector<LossCase> cases = {
        {"output in place, then delete",
         {{"a.png", 'a'}, {"b.png", 'b'}},
         nullptr,
         [](const std::string&, bool overwrite) {
             return std::vector<Processor*>{negated(), new DeleteProcessor, outputOf("", "[name][ext]", overwrite)};
         },
         {{{"a.png", "a"}, {"b.png", "b"}}, {{"a.png", deletedOriginal}, {"b.png", deletedOriginal}}, {}},
         {{{"a.png", "a"}, {"b.png", "b"}}, {{"a.png", exists}, {"b.png", exists}}, {}}},
        {"convert to JPEG and delete the originals",
         {{"a.jpg", 'a'}, {"a.png", 'b'}},
         nullptr,
         [](const std::string&, bool overwrite) {
             return std::vector<Processor*>{new DeleteProcessor, outputOf("", "[name].jpg", overwrite, 2)};
         },
         {{{"a.jpg", "a"}, {"a.png", "b"}}, {{"a.jpg", deletedOriginal}, {"a.png", ofAnother}}, {}},
         {{{"a.jpg", "a"}, {"a.png", "b"}}, {{"a.jpg", exists}, {"a.png", exists}}, {}}},
        {"move, then delete: the moved original is all there is",
         {{"a/x.png", 'a'}},
         [](const std::string& folder) { makeDirs(folder + "/sorted", 0700); },
         [](const std::string& folder, bool overwrite) {
             return std::vector<Processor*>{moveInto(folder + "/sorted", false, overwrite), new DeleteProcessor};
         },
         {{{"sorted/x.png", "a"}}, {{"a/x.png", "Skipped: no result of the image was written to another file"}}, {}},
         {{{"sorted/x.png", "a"}}, {{"a/x.png", "Skipped: no result of the image was written to another file"}}, {}}},
        {"a copy onto the image's own result, then delete",
         {{"a/x.png", 'a'}},
         nullptr,
         [](const std::string& folder, bool overwrite) {
             return std::vector<Processor*>{negated(), outputOf(folder + "/out", "[name][ext]", true),
                                            moveInto(folder + "/out", true, overwrite), new DeleteProcessor};
         },
         {{{"a/x.png", "a"}, {"out/x.png", "-a"}},
          {{"a/x.png", "Done, 1 of 2 skipped: file written for this image in this run"}},
          {}},
         {{{"a/x.png", "a"}, {"out/x.png", "-a"}},
          {{"a/x.png", "Done, 1 of 2 skipped: the original could not be copied: file already exists"}},
          {}}},
        {"a split image's leaf onto another queued original",
         {{"a/x.png", 'a'}, {"b/x-000.png", 'b'}},
         nullptr,
         [](const std::string& folder, bool overwrite) {
             return std::vector<Processor*>{new SplitInTwoTestProcessor, negated(),
                                            outputOf(folder + "/b", "[name][ext]", overwrite)};
         },
         {{{"a/x.png", "a"}, {"b/x-000.png", "b"}, {"b/x-001.png", "-a"}, {"b/x-000-000.png", "-b"},
           {"b/x-000-001.png", "-b"}},
          {{"a/x.png", "Done, 1 of 2 skipped: file is the original of another image in this run"},
           {"b/x-000.png", "Done"}},
          {}},
         {{{"a/x.png", "a"}, {"b/x-000.png", "b"}, {"b/x-001.png", "-a"}, {"b/x-000-000.png", "-b"},
           {"b/x-000-001.png", "-b"}},
          {{"a/x.png", "Done, 1 of 2 skipped: file already exists"}, {"b/x-000.png", "Done"}},
          {}}},
    };

    const Route routes[] = {
        {"the same name", [](const std::string& folder) { return folder + "/b"; }, nullptr, nullptr},
        {"a folder above", [](const std::string&) { return std::string("../b"); }, nullptr, nullptr},
        {"a link to the folder", [](const std::string& folder) { return folder + "/link"; },
         [](const std::string& folder) { ASSERT_EQ(symlink((folder + "/b").c_str(), (folder + "/link").c_str()), 0); },
         nullptr},
        {"another spelling", [](const std::string& folder) { return folder + "//b/./"; }, nullptr, nullptr},
        {"a hard link", [](const std::string& folder) { return folder + "/c"; },
         [](const std::string& folder) {
             makeDirs(folder + "/c", 0700);
             ASSERT_EQ(link((folder + "/b/x.png").c_str(), (folder + "/c/x.png").c_str()), 0);
         },
         "c/x.png"},
    };
    for (const Route& route : routes) {
        const std::vector<std::pair<std::string, char>> inputs = {{"a/x.png", 'a'}, {"b/x.png", 'b'}};
        const auto untouched = [&route] {
            std::map<std::string, std::string> files = {{"a/x.png", "a"}, {"b/x.png", "b"}};
            if (route.alias != nullptr) {
                files[route.alias] = "b";
            }
            return files;
        };
        for (bool copy : {false, true}) {
            LossCase c{std::string(copy ? "copy" : "move") + " onto another queued original, through " + route.label,
                       inputs,
                       route.prepare,
                       [route, copy](const std::string& folder, bool overwrite) {
                           return std::vector<Processor*>{moveInto(route.target(folder), copy, overwrite)};
                       },
                       {untouched(), {{"a/x.png", ofAnother}, {"b/x.png", "Done"}}, {}},
                       {untouched(),
                        {{"a/x.png", copy ? "Skipped: the original could not be copied: file already exists"
                                          : "Skipped: the original could not be moved: file already exists"},
                         {"b/x.png", "Done"}},
                        {}}};
            cases.push_back(c);
        }
        // The other input writes over its own original, as asked.
        std::map<std::string, std::string> written = untouched();
        written[route.alias != nullptr ? route.alias : "b/x.png"] = "-b";
        cases.push_back({std::string("output onto another queued original, through ") + route.label,
                         inputs,
                         route.prepare,
                         [route](const std::string& folder, bool overwrite) {
                             return std::vector<Processor*>{negated(),
                                                            outputOf(route.target(folder), "[name][ext]", overwrite)};
                         },
                         {written,
                          {{"a/x.png", ofAnother}, {"b/x.png", "Done"}},
                          {{"a/x.png", "Skipped: file written for another image in this run"}}},
                         {untouched(), {{"a/x.png", exists}, {"b/x.png", exists}}, {}}});
    }
    return cases;
}

} // namespace

// Whichever job writes or removes, however its path reaches the file, and in
// either order of the list, no input loses its original to the run and no
// result of the run is destroyed; what is refused is told on the row.
TEST(BatchRun, NoJobListLosesAnOriginalOrAResultOfTheRun)
{
    for (const LossCase& c : lossCases()) {
        for (bool overwrite : {true, false}) {
            for (bool reversed : {false, true}) {
                if (reversed && c.inputs.size() < 2) {
                    continue;
                }
                SCOPED_TRACE(c.label + (overwrite ? ", overwrite on" : ", overwrite off") +
                             (reversed ? ", listed the other way round" : ""));
                TempDir dir;
                const std::string folder = realPath(dir.path());
                for (const auto& input : c.inputs) {
                    writeFlatImage(folder + "/" + input.first, input.second);
                }
                if (c.prepare) {
                    c.prepare(folder);
                }
                std::vector<std::unique_ptr<Processor>> chain;
                std::vector<Processor*> jobs;
                for (Processor* job : c.chain(folder, overwrite)) {
                    chain.emplace_back(job);
                    jobs.push_back(job);
                }
                std::vector<std::string> names;
                for (const auto& input : c.inputs) {
                    names.push_back(input.first);
                }
                if (reversed) {
                    std::reverse(names.begin(), names.end());
                }
                std::vector<std::unique_ptr<ProcessorManager>> managers;
                std::vector<ProcessorManager*> run;
                for (const std::string& name : names) {
                    managers.emplace_back(new ProcessorManager(folder + "/" + name));
                    managers.back()->addProcessors(jobs);
                    run.push_back(managers.back().get());
                }
                const std::vector<std::string> texts = runBatch(run, limitsOf(2));

                const LossCase::Outcome& outcome = overwrite ? c.on : c.off;
                EXPECT_EQ(imageFilesBelow(folder), outcome.files);
                for (size_t i = 0; i < names.size(); ++i) {
                    const auto other = outcome.textsReversed.find(names[i]);
                    const bool differs = reversed && other != outcome.textsReversed.end();
                    EXPECT_EQ(texts[i], differs ? other->second : outcome.texts.at(names[i])) << names[i];
                }
            }
        }
    }
}

// Where the file system keeps no birth time, the inode of an original that
// the run deleted is taken at once by the next file made, here the next
// image's result: that result is a file the run wrote for that image, never
// the deleted original, so its delete goes ahead as the first one did.
TEST(BatchRun, AResultOnTheInodeOfAnOriginalDeletedIsAResultWhereNoBirthTimeTellsThemApart)
{
    SmallInodeFileSystem disk;
    if (!disk.isMounted()) {
        GTEST_SKIP() << disk.skipReason();
    }
    const std::string folder = disk.folder();
    writeFlatImage(folder + "/a.png", 'a');
    writeFlatImage(folder + "/b.png", 'b');
    const std::unique_ptr<Processor> output(outputOf(folder + "/out", "[name].jpg", true, 2));
    DeleteProcessor remove;
    std::vector<std::unique_ptr<ProcessorManager>> managers;
    std::vector<ProcessorManager*> run;
    for (const char* name : {"a.png", "b.png"}) {
        managers.emplace_back(new ProcessorManager(folder + "/" + name));
        managers.back()->addProcessors({&remove, output.get()});
        run.push_back(managers.back().get());
    }
    // One at a time: b's result is made after a's original went.
    const FileIdentity deleted = fileIdentity(folder + "/a.png", false);
    EXPECT_EQ(runBatch(run, limitsOf(1)), (std::vector<std::string>{"Done", "Done"}));
    EXPECT_EQ(imageFilesBelow(folder), (std::map<std::string, std::string>{{"out/a.jpg", "a"}, {"out/b.jpg", "b"}}));
    EXPECT_EQ(fileIdentity(folder + "/out/b.jpg", false).inode, deleted.inode)
        << "the file system gave b's result another inode than a's deleted original: the case was not made";
}

namespace {

// Another program's file that takes the name a result is about to be
// written to, after the name was found free: written as the write begins.
class NameTakenTestProcessor : public Processor
{
public:
    Processor* clone() const override { return new NameTakenTestProcessor(*this); }
    void beforeWrite(Processor*, Image*, Magick::Image*, const std::string& path) override
    {
        writeFlatImage(path, 'b');
    }
};

} // namespace

// Overwrite off: a file that appears at the result's name while the result
// is being written stays, and the output is skipped as for a file there
// before; a numbered name as well as a plain one.
TEST(BatchRun, AFileThatTakesTheNameDuringTheWriteStaysWithOverwriteOff)
{
    const struct
    {
        const char* filename;
        const char* taken;
    } cases[] = {{"[name].png", "out/x.png"}, {"[name]-[seq].png", "out/x-1.png"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.filename);
        TempDir dir;
        const std::string folder = realPath(dir.path());
        writeFlatImage(folder + "/a/x.png", 'a');
        makeDirs(folder + "/out", 0700);
        const std::unique_ptr<Processor> output(outputOf(folder + "/out", c.filename, false));
        NameTakenTestProcessor taker;
        ProcessorManager manager(folder + "/a/x.png");
        manager.addProcessors({output.get(), &taker});
        EXPECT_EQ(runBatch({&manager}, limitsOf(1)), std::vector<std::string>{"Skipped: file already exists"});
        EXPECT_EQ(imageFilesBelow(folder), (std::map<std::string, std::string>{{"a/x.png", "a"}, {c.taken, "b"}}));
        EXPECT_EQ(manager.writtenCount(), 0);
        EXPECT_EQ(manager.skippedCount(), 1);
    }
}

namespace {

std::string fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Another program puts a file of its own in place of the image's result, of
// the same size and times: on a file system without birth times it takes
// the result's inode, and only its content tells it from the result.
class ResultReplacedTestProcessor : public Processor
{
public:
    // Tells in onItsInode (kept by every clone) whether the file took the result's inode.
    ResultReplacedTestProcessor(std::string result, bool& onItsInode)
        : m_result(std::move(result)), m_onItsInode(&onItsInode)
    {
    }
    Processor* clone() const override { return new ResultReplacedTestProcessor(*this); }
    void process(Image*) override
    {
        struct stat written;
        ASSERT_EQ(stat(m_result.c_str(), &written), 0);
        std::string other = fileBytes(m_result);
        std::reverse(other.begin(), other.end());
        ASSERT_EQ(unlink(m_result.c_str()), 0);
        writeTextFile(m_result, other);
        const struct timespec times[2] = {written.st_atim, written.st_mtim};
        ASSERT_EQ(utimensat(AT_FDCWD, m_result.c_str(), times, 0), 0);
        struct stat now;
        ASSERT_EQ(stat(m_result.c_str(), &now), 0);
        *m_onItsInode = now.st_ino == written.st_ino;
    }

private:
    std::string m_result;
    bool* m_onItsInode;
};

} // namespace

// Where the file system keeps no birth time, the run knows no file by an
// inode that a file it removed left free: the next photo of a monitored
// folder, on the inode of the one before, whose original the run deleted,
// is an original of its own and may be written over in place.
TEST(BatchRun, AFileOnTheInodeOfAnOriginalTheRunDeletedIsANewFileWhereNoBirthTimeTellsThemApart)
{
    SmallInodeFileSystem disk;
    if (!disk.isMounted()) {
        GTEST_SKIP() << disk.skipReason();
    }
    const std::shared_ptr<RunNames> names = std::make_shared<RunNames>();
    const std::string first = disk.copyInPhoto("a.bmp", false);
    const FileIdentity deleted = fileIdentity(first, false);
    const std::unique_ptr<Processor> output(outputOf(disk.folder() + "/out", "[name].png", true));
    DeleteProcessor remove;
    ProcessorManager a(first);
    a.addProcessors({output.get(), &remove});
    ASSERT_EQ(runBatch({&a}, limitsOf(1), names), std::vector<std::string>{"Done"});
    ASSERT_FALSE(pathExists(first));

    const std::string second = disk.copyInPhoto("c.bmp", true);
    const FileIdentity arrived = fileIdentity(second, false);
    ASSERT_EQ(arrived.inode, deleted.inode)
        << "the file system gave the second photo another inode than the first: the case was not made";
    ASSERT_EQ(arrived.size, deleted.size);
    ASSERT_EQ(arrived.modifiedNanoseconds, deleted.modifiedNanoseconds);
    const std::string before = fileBytes(second);
    const std::unique_ptr<Processor> negate(negated());
    const std::unique_ptr<Processor> inPlace(outputOf("", "[name].bmp", true));
    ProcessorManager c(second);
    c.addProcessors({negate.get(), inPlace.get()});
    EXPECT_EQ(runBatch({&c}, limitsOf(1), names), std::vector<std::string>{"Done"});
    EXPECT_NE(fileBytes(second), before);
}

// Where the file system keeps no birth time, a delete of the original relies
// on its result only while the result's content is the one written: a file
// of another program on the result's inode, with its size and times, is no
// result of the image, and the original stays.
TEST(BatchRun, TheOriginalStaysWhenItsResultWasReplacedOnItsInodeWhereNoBirthTimeTellsThemApart)
{
    SmallInodeFileSystem disk;
    if (!disk.isMounted()) {
        GTEST_SKIP() << disk.skipReason();
    }
    const std::string photo = disk.copyInPhoto("a.bmp", false);
    const std::string before = fileBytes(photo);
    const std::unique_ptr<Processor> output(outputOf(disk.folder() + "/out", "[name].bmp", true));
    bool onItsInode = false;
    ResultReplacedTestProcessor replace(disk.folder() + "/out/a.bmp", onItsInode);
    DeleteProcessor remove;
    ProcessorManager manager(photo);
    manager.addProcessors({output.get(), &replace, &remove});
    EXPECT_EQ(runBatch({&manager}, limitsOf(1)),
              std::vector<std::string>{"Done, 1 of 2 skipped: no result of the image was written to another file"});
    ASSERT_TRUE(onItsInode)
        << "the file system gave the other program's file another inode than the result: the case was not made";
    EXPECT_TRUE(fileBytes(photo) == before) << "the original was deleted or changed";
}
