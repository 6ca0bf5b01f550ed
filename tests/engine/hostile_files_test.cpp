// SPDX-License-Identifier: GPL-3.0-or-later
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <memory>
#include <thread>
#include <sys/stat.h>

#include "main/processor_manager.h"
#include "processors/brightness_contrast.h"
#include "processors/delete.h"
#include "processors/output.h"
#include "processors/support/anchor.h"
#include "processors/text_overlay.h"
#include "support/fixtures.h"
#include "support/hostile_files.h"

namespace {

bool entryExists(const std::string& path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

// The job list of a run that would lose the original if a failed read
// counted as success: tone, output, then delete.
class HostileRun : public testing::Test
{
protected:
    void SetUp() override
    {
        m_initialization.setName("Initialization");
        m_tone.brightness = 0.1;
        m_tone.contrast = 0.2;
        m_tone.setName("Job 1/3: Brightness/Contrast");
        m_output.type = 3;
        m_output.folder = m_dir.file("out");
        m_output.filename = "[name]-[ext].png";
        m_output.setName("Job 2/3: Output");
        m_delete.setName("Job 3/3: Delete");
    }

    // The text the run ended with.
    std::string run(ProcessorManager& manager)
    {
        manager.addProcessors({&m_initialization, &m_tone, &m_output, &m_delete});
        manager.resetRunState();
        TextLog log;
        manager.setCallback(&TextLog::record, &log);
        manager.process();
        manager.clearCallback();
        return log.entries.empty() ? std::string() : log.entries.back().second;
    }

    TempDir m_dir;
    Processor m_initialization;
    BrightnessContrastProcessor m_tone;
    OutputProcessor m_output;
    DeleteProcessor m_delete;
};

} // namespace

TEST_F(HostileRun, EveryHostileFileFailsWithItsTextAndKeepsItsOriginal)
{
    const std::vector<HostileFile> files = writeHostileFiles(m_dir.path());
    const std::string good = writeGradientFile(m_dir.file("good.png"), 40, 30);
    const std::string vanishing = writeGradientFile(m_dir.file("vanishing.png"), 40, 30);
    std::vector<std::unique_ptr<ProcessorManager>> managers;
    for (const HostileFile& file : files) {
        managers.emplace_back(new ProcessorManager(file.path));
    }
    ProcessorManager goodManager(good);
    // Listed, then gone before it is read.
    ProcessorManager vanishingManager(vanishing);
    ASSERT_EQ(std::remove(vanishing.c_str()), 0);

    for (size_t i = 0; i < files.size(); ++i) {
        // A declared size that is refused weighs nothing in a run's progress;
        // the corpus's other files are cut from 64 x 48 images.
        EXPECT_LE(managers[i]->inputPixelCount(), 64.0 * 48.0) << files[i].path;
        EXPECT_EQ(run(*managers[i]), files[i].runText) << files[i].path;
        EXPECT_TRUE(managers[i]->outputFiles().empty()) << files[i].path;
        EXPECT_FALSE(managers[i]->sourceDeleted()) << files[i].path;
        EXPECT_TRUE(entryExists(files[i].path)) << files[i].path;
    }
    EXPECT_EQ(run(vanishingManager), "Error: Unable to read image");
    {
        GrowingFile growing(m_dir.file("growing.jpg"), 4 << 20);
        ProcessorManager growingManager(growing.path());
        // Read while it grows, or once it stopped: an error either way.
        EXPECT_THAT(run(growingManager), testing::AnyOf("Error: Unable to read image",
                                                        "Error: Unable to read image: the file changed while it was read"));
        EXPECT_TRUE(fileExists(growing.path()));
    }

    // The good file beside them is processed as ever, its original deleted
    // only after its output was written.
    EXPECT_EQ(run(goodManager), "Done");
    EXPECT_EQ(goodManager.writtenCount(), 1);
    EXPECT_EQ(folderEntries(m_dir.file("out")), std::vector<std::string>{"good-.png.png"});
    EXPECT_FALSE(fileExists(good));
}

// Whatever ends a reader, the run says why, keeps the original, and the
// next photo's run is served by a new reader.
TEST_F(HostileRun, AReaderThatDiesIsTheRowsErrorAndTheNextPhotoIsWritten)
{
    const std::string broken = writeGradientFile(m_dir.file("broken.png"), 64, 48);
    const std::string good = writeGradientFile(m_dir.file("good.png"), 64, 48);
    ProcessorManager brokenManager(broken);
    ProcessorManager goodManager(good);

    ReaderPool::instance().setNextFault(reader::Fault::Crash);
    EXPECT_EQ(run(brokenManager), "Error: Unable to read image: the reader crashed (segmentation fault)");
    EXPECT_TRUE(fileExists(broken));
    EXPECT_TRUE(brokenManager.outputFiles().empty());

    EXPECT_EQ(run(goodManager), "Done");
    EXPECT_EQ(folderEntries(m_dir.file("out")), std::vector<std::string>{"good-.png.png"});
    EXPECT_FALSE(fileExists(good));
}

TEST_F(HostileRun, AnAbortEndsTheReadUnderWayAndKeepsTheOriginal)
{
    // A reader that would hang for its whole half minute: the abort ends it.
    const ReaderLimitsScope limits(30);
    const std::string photo = writeGradientFile(m_dir.file("photo.png"), 64, 48);
    ProcessorManager manager(photo);
    ReaderPool::instance().setNextFault(reader::Fault::Hang);
    std::thread aborter([&] {
        // The read is under way until the abort ends it.
        while (ReaderPool::instance().busy() == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        manager.abort();
    });
    const auto started = std::chrono::steady_clock::now();
    const std::string text = run(manager);
    aborter.join();
    EXPECT_EQ(text, "Aborted");
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(25));
    EXPECT_TRUE(fileExists(photo));
    EXPECT_NE(kill(ReaderPool::lastReader(), 0), 0) << "the reader that hung is gone";
}

TEST_F(HostileRun, MetadataThatInflatesBeyondTheFileIsLeftOutAndTheRunSaysSo)
{
    // Beside a good photo: a few hundred kilobytes that inflate to 256 MiB,
    // and a block stored whole in a file of its size. Read whole, the first
    // two took 0.8 to 1 GB and the output carried them.
    const uint64_t inflated = 256ull << 20;
    Magick::Image described = gradientImage(64, 48);
    described.comment(std::string(12 << 20, 'c'));
    described.write(m_dir.file("described.tif"));
    // The same comment compressed in an international text, in the entry of
    // an icon, and in a stream whose first 64 KiB inflate to exactly 128 KiB.
    const struct
    {
        std::string path;
        std::string leftOut;
    } cases[] = {
        {writeMetadataBomb(m_dir.file("comment.png"), "zTXt", inflated), "Comment"},
        {writeMetadataBomb(m_dir.file("profile.png"), "iCCP", inflated), "icc"},
        {m_dir.file("described.tif"), "comment"},
        {writeMetadataBomb(m_dir.file("international.png"), "iTXt", inflated), "Comment"},
        {writeIconOf(m_dir.file("icon.ico"), writeMetadataBomb(m_dir.file("entry.dat"), "zTXt", inflated)),
         "Comment"},
        {writeLateMetadataBomb(m_dir.file("late.png"), inflated), "Comment"},
    };
    for (const auto& c : cases) {
        const ChildCost cost = costInChild(
            [&] {
                ProcessorManager manager(c.path);
                return run(manager);
            },
            120);
        ASSERT_TRUE(cost.finished) << c.path;
        EXPECT_EQ(cost.text, "Done (metadata over 8 MiB left out: " + c.leftOut + ")") << c.path;
        EXPECT_LT(cost.totalKb(), 256L << 10) << c.path;

        const std::string name = c.path.substr(c.path.rfind('/') + 1);
        const std::string written = m_dir.file("out/" + name.substr(0, name.find('.')) + "-" +
                                               name.substr(name.find('.')) + ".png");
        ASSERT_TRUE(fileExists(written)) << c.path;
        Magick::Image output;
        output.read(written);
        EXPECT_EQ(output.size(), Magick::Geometry(64, 48)) << c.path;
        EXPECT_LT(output.comment().size(), 1024u) << c.path;
        EXPECT_EQ(output.iccColorProfile().length(), 0u) << c.path;
    }
}

namespace {

// The packet a JPEG holds as extended XMP, joined from its segments in the
// order of their offsets.
std::string extendedXmp(const std::string& jpeg)
{
    const std::string extension("http://ns.adobe.com/xmp/extension/\0", 35);
    std::string xmp;
    for (size_t at = 2; at + 4 <= jpeg.size() && jpeg[at] == '\xff' && jpeg[at + 1] != '\xda';) {
        const size_t length = (static_cast<unsigned char>(jpeg[at + 2]) << 8) | static_cast<unsigned char>(jpeg[at + 3]);
        if (jpeg[at + 1] == '\xe1' && jpeg.compare(at + 4, extension.size(), extension) == 0) {
            const size_t data = at + 4 + extension.size() + 32;
            const std::string place = jpeg.substr(data, 8);
            const size_t offset = (static_cast<unsigned char>(place[4]) << 24) |
                                  (static_cast<unsigned char>(place[5]) << 16) |
                                  (static_cast<unsigned char>(place[6]) << 8) | static_cast<unsigned char>(place[7]);
            const std::string piece = jpeg.substr(data + 8, at + 2 + length - data - 8);
            xmp.resize(std::max(xmp.size(), offset + piece.size()));
            xmp.replace(offset, piece.size(), piece);
        }
        at += 2 + length;
    }
    return xmp;
}

} // namespace

TEST_F(HostileRun, AnXmpBlockOfFiveMegabytesComesOutWhole)
{
    // The budget counts what a read brings into memory, each block once at
    // its decoded size: the packet in Photoshop's resources of a TIFF or a
    // PSD was counted with the profile the library takes out of them, a
    // PNG's at its hex text, and they were left out.
    const std::string xmp = xmpPacket(5 << 20);
    const struct
    {
        const char* format;
        int outputType;
        const char* extension;
    } cases[] = {{"tif", 1, ".tiff"}, {"psd", 8, ".psd"}, {"png", 3, ".png"}, {"jpg", 2, ".jpg"}};
    for (const auto& c : cases) {
        const std::string name = std::string("described.") + c.format;
        const std::string input = writeXmpFile(m_dir.file(name), c.format, xmp);
        m_output.type = c.outputType;
        m_output.filename = "[name]-out";
        ProcessorManager manager(input);
        EXPECT_EQ(run(manager), "Done") << name;
        const std::string written = m_dir.file(std::string("out/described-out") + c.extension);
        ASSERT_TRUE(fileExists(written)) << name;
        if (std::string(c.format) == "jpg") {
            EXPECT_TRUE(extendedXmp(readFile(written)) == xmp) << name;
        } else {
            Magick::Image output;
            output.read(written);
            const Magick::Blob kept = output.profile("XMP");
            EXPECT_TRUE(std::string(static_cast<const char*>(kept.data()), kept.length()) == xmp) << name;
        }
        std::remove(written.c_str());
    }
}

TEST(HostileFiles, NoneCostsMoreThanAFewHundredMegabytesBeforeItIsRefused)
{
    // Each in a child process of its own: its peak beyond what it shares with
    // this process is the read's. Sizes that the file cannot hold took up to
    // 6 GB before they failed.
    TempDir dir;
    for (const HostileFile& file : writeHostileFiles(dir.path())) {
        const ChildCost cost = costInChild([&] { return "Error: " + Image(file.path).readFailureText(); }, 60);
        ASSERT_TRUE(cost.finished) << file.path;
        EXPECT_EQ(cost.text, file.runText) << file.path;
        if (readersBoundInMemory) {
            EXPECT_LT(cost.totalKb(), 256L << 10) << file.path;
        }
    }
}

TEST(HostileFiles, PreviewRendersNothingAndThumbnailsAreEmpty)
{
    TempDir dir;
    BrightnessContrastProcessor tone;
    tone.brightness = 0.1;
    for (const HostileFile& file : writeHostileFiles(dir.path())) {
        ProcessorManager manager(file.path);
        manager.addProcessor(&tone);
        // As the previewer renders: on a clone, preview first, then every step.
        std::unique_ptr<ProcessorManager> render(manager.clone());
        render->makePreview();
        EXPECT_FALSE(render->hasPreview()) << file.path;
        render->renderSteps(-1, true);
        Image* step = nullptr;
        EXPECT_FALSE(render->stepResult(&step, -1, true)) << file.path;
        EXPECT_EQ(render->stepResultCount(), 0) << file.path;

        // As the queue makes a thumbnail.
        Image image(file.path);
        EXPECT_FALSE(image.isLoaded()) << file.path;
        EXPECT_EQ("Error: " + image.readFailureText(), file.runText) << file.path;
        EXPECT_FALSE(image.toWxImage().IsOk()) << file.path;
        std::unique_ptr<Image> copy(image.clone());
        EXPECT_FALSE(copy->isLoaded()) << file.path;
    }
}

TEST(HostileFiles, AnUnreadImageHandedToAManagerIsNeitherRunNorPreviewed)
{
    TempDir dir;
    writeTextFile(dir.file("text.jpg"), "not a picture");
    Image unread(dir.file("text.jpg"));
    ASSERT_FALSE(unread.isLoaded());
    BrightnessContrastProcessor tone;
    tone.brightness = 0.1;
    ProcessorManager manager(writeGradientFile(dir.file("good.png"), 8, 8));
    manager.addProcessor(&tone);
    manager.setInputImage(&unread);
    manager.makePreview();
    EXPECT_FALSE(manager.hasPreview());
    TextLog log;
    manager.setCallback(&TextLog::record, &log);
    manager.process();
    EXPECT_EQ(log.texts().back(), "Error: Unable to read image");
    EXPECT_FALSE(manager.hasResult());
}

namespace {

TextProcessor textJob(const std::string& content)
{
    TextProcessor text;
    text.content = content;
    text.fontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    return text;
}

Magick::Image withText(TextProcessor& text, const Magick::Image& base)
{
    Image image(base);
    text.run(&image);
    EXPECT_EQ(text.errorText(), "");
    return image.magick();
}

} // namespace

// A job list of a thousand text jobs as they are added ran for minutes: each
// drew its few letters into a layer the size of the photo.
TEST(HostileTexts, AShortTextOnALargePhotoCostsWhatItDraws)
{
    Image photo(Magick::Image(Magick::Geometry(4000, 3000), Magick::Color("white")));
    TextProcessor text = textJob("[Enter text]");
    const ChildCost cost = costInChild(
        [&] {
            text.run(&photo);
            return text.errorText();
        },
        120);
    // The photo alone holds 4000 x 3000 pixels of 16 bytes: 187 MiB.
    ASSERT_TRUE(cost.finished);
    EXPECT_EQ(cost.text, "");
    EXPECT_LT(cost.peakKb - cost.sharedKb, 48L * 1024) << "peak KiB the text added";
}

// Every character costs the library a glyph, also where it falls off the
// image: a text is drawn only up to its bound.
TEST(HostileTexts, ATextBeyondItsBoundIsDrawnAsItsFirstCharacters)
{
    const Magick::Image base(Magick::Geometry(160, 40), Magick::Color("white"));
    // Set at the right edge, a text's last letters are the ones on the image.
    const std::string bounded(maxTextCharacters, 'W');
    TextProcessor within = textJob(bounded);
    TextProcessor beyond = textJob(bounded + "iiii");
    for (TextProcessor* text : {&within, &beyond}) {
        text->refX = Right;
    }
    const Magick::Image cut = withText(within, base);
    EXPECT_GT(maxChannelDifference(cut, base), 100.0);
    EXPECT_EQ(maxChannelDifference(withText(beyond, base), cut), 0.0);

    // Cut between characters, never inside one.
    TextProcessor letters = textJob(std::string(maxTextCharacters - 1, 'W') + "\xc3\xa9\xc3\xa9");
    letters.refX = Right;
    TextProcessor firstLetters = textJob(std::string(maxTextCharacters - 1, 'W') + "\xc3\xa9");
    firstLetters.refX = Right;
    EXPECT_EQ(maxChannelDifference(withText(letters, base), withText(firstLetters, base)), 0.0);
}

