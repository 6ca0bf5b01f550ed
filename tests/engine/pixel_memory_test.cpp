// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "main/batch_scheduler.h"
#include "main/image.h"
#include "main/magick_memory.h"
#include "main/processor_manager.h"
#include "processors/brightness_contrast.h"
#include "processors/output.h"
#include "support/fixtures.h"

namespace {

constexpr size_t MiB = size_t(1) << 20;

void* takeBlock(size_t bytes)
{
    return MagickCore::AcquireAlignedMemory(1, bytes);
}

void giveBlock(void* block)
{
    MagickCore::RelinquishAlignedMemory(block);
}

} // namespace

// Within a run a large block given back serves the next request of about its
// size, and what is kept never takes the run beyond what it needed at once;
// once the run ends, its blocks wait for the next run until the wait is
// ended (by the clock or the system's memory running short), and then only
// a little stays kept.
TEST(PixelMemory, ARunUsesItsLargeBlocksAgainWithinWhatItNeededAndGivesThemBackAtItsEnd)
{
    const MagickLargeBlocks before = magickLargeBlocks();
    {
        const MagickMemoryReuse run(std::uint64_t(1) << 40);
        void* first = takeBlock(40 * MiB);
        ASSERT_NE(first, nullptr);
        std::memset(first, 0x5a, 40 * MiB);
        giveBlock(first);
        // The same size, and one a little smaller: a block kept, nothing
        // mapped afresh.
        const std::uint64_t mapped = magickLargeBlocks().mapped;
        void* again = takeBlock(40 * MiB);
        ASSERT_NE(again, nullptr);
        giveBlock(again);
        void* smaller = takeBlock(36 * MiB);
        ASSERT_NE(smaller, nullptr);
        EXPECT_EQ(magickLargeBlocks().mapped, mapped);

        // One far larger is mapped afresh; the kept ones give way so that
        // what is held stays within what was needed at once.
        void* large = takeBlock(120 * MiB);
        ASSERT_NE(large, nullptr);
        giveBlock(smaller);
        giveBlock(large);
        const MagickLargeBlocks held = magickLargeBlocks();
        EXPECT_EQ(held.inUse, before.inUse);
        EXPECT_LE(held.inUse + held.kept, before.inUse + 40 * MiB + 120 * MiB);
        EXPECT_GE(held.kept, 120 * MiB);

        // A request beyond everything kept and beyond what was needed at
        // once: the kept blocks go rather than be held beside it.
        void* largest = takeBlock(300 * MiB);
        ASSERT_NE(largest, nullptr);
        EXPECT_EQ(magickLargeBlocks().kept, 0u);
        giveBlock(largest);
    }
    // More than stays kept outside a wait.
    EXPECT_GE(magickLargeBlocks().kept, 300 * MiB);
    // The next run takes them again: nothing mapped afresh.
    {
        const std::uint64_t mapped = magickLargeBlocks().mapped;
        const MagickMemoryReuse next(std::uint64_t(1) << 40);
        void* again = takeBlock(300 * MiB);
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(magickLargeBlocks().mapped, mapped);
        giveBlock(again);
    }
    setMagickLinger(std::chrono::seconds(0));
    EXPECT_LE(magickLargeBlocks().kept, std::uint64_t(256) * MiB);
    setMagickLinger(std::chrono::minutes(3));
}

// Memory is short when tasks stall for it a tenth of the time or little of
// it is available; what can't be read tells nothing.
TEST(PixelMemory, TheSystemsMemoryIsShortUnderPressureOrWhenLittleIsAvailable)
{
    const std::string calm = "some avg10=0.00 avg60=0.00 avg300=0.00 total=0\n"
                             "full avg10=0.00 avg60=0.00 avg300=0.00 total=0\n";
    const std::string stalled = "some avg10=23.51 avg60=4.00 avg300=1.00 total=9000\n"
                                "full avg10=12.00 avg60=2.00 avg300=0.50 total=5000\n";
    const std::string plenty = "MemTotal:       16000000 kB\nMemFree:  1000 kB\nMemAvailable:    9000000 kB\n";
    const std::string little = "MemTotal:       16000000 kB\nMemAvailable:    1000000 kB\n";
    const std::string smallMachine = "MemTotal:        2000000 kB\nMemAvailable:     400000 kB\n";
    struct Case
    {
        const char* what;
        std::string pressure;
        std::string meminfo;
        bool shortOfMemory;
    };
    const std::vector<Case> cases = {
        {"calm, plenty", calm, plenty, false},
        {"stalled", stalled, plenty, true},
        {"a tenth or less available", calm, little, true},
        {"under 512 MiB available", calm, smallMachine, true},
        {"no pressure file", "", plenty, false},
        {"nothing readable", "", "", false},
        {"no MemAvailable", calm, "MemTotal: 16000000 kB\n", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(systemMemoryShort(c.pressure, c.meminfo), c.shortOfMemory) << c.what;
    }
}

TEST(PixelMemory, ALargeBlockKeepsItsContentWhenResized)
{
    const struct
    {
        size_t from;
        size_t to;
    } cases[] = {
        {10 * MiB, 11 * MiB},     // within the block
        {10 * MiB, 30 * MiB},     // to a larger block
        {10 * MiB, 1 * MiB},      // to the heap
        {1 * MiB, 10 * MiB},      // from the heap
    };
    for (const auto& c : cases) {
        auto* block = static_cast<unsigned char*>(MagickCore::AcquireMagickMemory(c.from));
        ASSERT_NE(block, nullptr);
        for (size_t i = 0; i < c.from; i += 4096) {
            block[i] = static_cast<unsigned char>(i / 4096);
        }
        auto* resized = static_cast<unsigned char*>(MagickCore::ResizeMagickMemory(block, c.to));
        ASSERT_NE(resized, nullptr);
        for (size_t i = 0; i < std::min(c.from, c.to); i += 4096) {
            ASSERT_EQ(resized[i], static_cast<unsigned char>(i / 4096)) << c.from << " -> " << c.to << " at " << i;
        }
        MagickCore::RelinquishMagickMemory(resized);
    }

    // A request no machine holds fails as the heap's would.
    EXPECT_EQ(takeBlock(SIZE_MAX / 4), nullptr);

}

// The JPEG library's coefficients of a whole image, which a progressive read
// holds, are taken from the same large blocks as the image library's.
TEST(PixelMemory, TheJpegLibrarysLargeBuffersAreTakenLikeTheImageLibrarys)
{
    TempDir dir;
    Magick::Image photo = gradientImage(2000, 1500);
    photo.interlaceType(Magick::PlaneInterlace);
    photo.quality(90);
    const std::string path = dir.file("progressive.jpg");
    photo.write(path);

    trimMagickMemory();
    const std::uint64_t before = magickLargeBlocks().mapped;
    Magick::Image read;
    read.read(path);
    // Its pixels at 16 bytes each, and beside them two bytes for each of
    // the coefficients of its three components.
    const std::uint64_t pixels = std::uint64_t(2000) * 1500;
    EXPECT_GE(magickLargeBlocks().mapped - before, pixels * 16 + pixels * 2);
}

// A batch of photos of one size: the second and every later one take their
// pixels, their copies and the JPEG writer's buffers from the blocks the
// earlier ones gave back, so that no fresh page is touched for them.
TEST(PixelMemory, TheLaterPhotosOfABatchTakeNoFreshMemory)
{
    TempDir dir;
    std::vector<std::string> inputs;
    for (int i = 0; i < 3; ++i) {
        inputs.push_back(dir.file("photo" + std::to_string(i) + ".jpg"));
        gradientImage(1600, 1200).write(inputs.back());
    }
    Processor initialization;
    BrightnessContrastProcessor tone;
    tone.brightness = 0.1;
    tone.contrast = 0.2;
    OutputProcessor output;
    output.type = 2;
    output.jpegCompression = 92;
    output.folder = dir.file("out");
    output.filename = "[name]-processed.jpg";
    std::vector<std::unique_ptr<ProcessorManager>> managers;
    for (const std::string& input : inputs) {
        managers.emplace_back(new ProcessorManager(input));
        managers.back()->addProcessors({&initialization, &tone, &output});
        managers.back()->resetRunState();
    }
    BatchLimits limits;
    limits.cores = 1;
    limits.maxWorkers = 1;
    limits.memoryBudget = std::uint64_t(1) << 40;
    BatchScheduler scheduler(limits);
    std::vector<std::uint64_t> mapped;
    BatchScheduler::Steps steps;
    steps.prepare = [](size_t) { return true; };
    steps.memoryCost = [&](size_t i) { return managers[i]->memoryCost(); };
    steps.process = [&](size_t i) { managers[i]->process(); };
    steps.finish = [&](size_t i) {
        EXPECT_EQ(managers[i]->lastError(), "") << inputs[i];
        managers[i]->deleteInputImage();
        managers[i]->deleteResult();
        mapped.push_back(magickLargeBlocks().mapped);
    };
    scheduler.run(inputs.size(), steps);
    ASSERT_EQ(mapped.size(), inputs.size());
    EXPECT_EQ(mapped[1], mapped[0]);
    EXPECT_EQ(mapped[2], mapped[0]);
}
