// SPDX-License-Identifier: GPL-3.0-or-later
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <thread>
#include <unistd.h>

#include "main/image.h"
#include "main/processor_manager.h"
#include "main/reader_pool.h"
#include "main/reader_protocol.h"
#include "processors/brightness_contrast.h"
#include "support/fixtures.h"
#include "support/hostile_files.h"

TEST(ReaderProcess, AReaderThatDiesIsOneFilesErrorAndTheNextReadHasANewReader)
{
    const ReaderLimitsScope limits(1);
    TempDir dir;
    const std::string photo = writeGradientFile(dir.file("photo.png"), 64, 48);
    const struct
    {
        reader::Fault fault;
        const char* failure;
    } cases[] = {
        {reader::Fault::Crash, "Unable to read image: the reader crashed (segmentation fault)"},
        {reader::Fault::Abort, "Unable to read image: the reader crashed (aborted)"},
        // Its allocations refused at the limit, it gives up as a decoder
        // that calls abort() on a null does.
        {reader::Fault::Memory, "Unable to read image: the reader crashed (aborted)"},
        {reader::Fault::Spin, "Unable to read image: the reader took longer than 1 s"},
        {reader::Fault::Hang, "Unable to read image: the reader took longer than 1 s"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.failure);
        if (c.fault == reader::Fault::Memory && !readersBoundInMemory) {
            continue;
        }
        ReaderPool::instance().setNextFault(c.fault);
        const Image failed(photo);
        EXPECT_FALSE(failed.isLoaded());
        EXPECT_EQ(failed.readFailureText(), c.failure);
        const int died = ReaderPool::lastReader();

        const Image next(photo);
        ASSERT_TRUE(next.isLoaded()) << next.errorText();
        EXPECT_EQ(next.fileColumns(), 64u);
        EXPECT_NE(ReaderPool::lastReader(), died);
        EXPECT_NE(kill(died, 0), 0) << "the reader that failed is gone";
    }
}

// Readers started before a run (its dialog open) serve its reads: none is
// started for them then.
TEST(ReaderProcess, ReadersStartedAheadServeTheReadsThatCome)
{
    TempDir dir;
    const std::string photo = writeGradientFile(dir.file("photo.png"), 64, 48);
    ReaderPool& pool = ReaderPool::instance();
    pool.retireIdle();
    const unsigned before = pool.running();
    pool.prestart(before + 2);
    // Counted at once, started in the background.
    EXPECT_EQ(pool.running(), before + 2);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (pool.busy() > before && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_EQ(pool.busy(), before);
    const Image read(photo);
    ASSERT_TRUE(read.isLoaded()) << read.errorText();
    EXPECT_EQ(pool.running(), before + 2);
    // As many as run already: nothing more.
    pool.prestart(1);
    EXPECT_EQ(pool.running(), before + 2);
    pool.retireIdle();
}

TEST(ReaderProcess, AReadImageHasThePixelsTheLibraryDecodesFromTheFile)
{
    // Small images cross by a copy, large ones in the memory they were
    // decoded in: both must be the file's pixels, whatever the reader's
    // memory held before.
    TempDir dir;
    const std::string small = writeGradientFile(dir.file("small.png"), 64, 48);
    const std::string large = writeGradientFile(dir.file("large.png"), 1600, 1200);
    Magick::Image flipped = gradientImage(1200, 1600);
    flipped.flip();
    flipped.magick("JPEG");
    const std::string other = dir.file("other.jpg");
    flipped.write(other);
    const ReaderLimitsScope limits(30);
    for (int round = 0; round < 2; ++round) {
        for (const std::string& path : {large, small, other, large}) {
            SCOPED_TRACE(path);
            Image read(path);
            ASSERT_TRUE(read.isLoaded()) << read.errorText();
            Magick::Image reference(path);
            ASSERT_EQ(read.magick().size(), reference.size());
            EXPECT_TRUE(read.magick().compare(reference)) << "the pixels differ from the file's " << read.magick().pixelColor(10, 10).redQuantum() << " " << reference.pixelColor(10, 10).redQuantum()<< " " << read.magick().pixelColor(1000, 1000).redQuantum() << " " << reference.pixelColor(1000, 1000).redQuantum() << " " << read.magick().columns() << " " << (int)read.magick().classType() << " " << (int)reference.classType();
        }
    }
}

TEST(ReaderProcess, MetadataCutAnywhereIsAMalformedImageReadNoFurther)
{
    // What a reader hands back is read by the program within its bytes,
    // whatever its lengths claim: each cut is copied into a block of its
    // own length, so that the address checks see a read beyond it.
    Magick::Image image = gradientImage(8, 6);
    image.comment("a comment");
    image.attribute("exif:Artist", "someone");
    reader::ImageFields fields;
    const std::string metadata = reader::encodeMetadata(image.constImage(), fields);
    Magick::Image pixels = gradientImage(8, 6);
    MagickCore::MagickSizeType length = 0;
    MagickCore::ExceptionInfo* exception = MagickCore::AcquireExceptionInfo();
    const void* cache = MagickCore::GetPixelCachePixels(pixels.image(), &length, exception);
    MagickCore::DestroyExceptionInfo(exception);
    ASSERT_NE(cache, nullptr);
    const auto* bytes = static_cast<const unsigned char*>(cache);
    EXPECT_TRUE(reader::decodeImage(reinterpret_cast<const unsigned char*>(metadata.data()), metadata.size(), bytes,
                                    static_cast<size_t>(length))
                    .error.empty());
    for (size_t cut = 0; cut < metadata.size(); ++cut) {
        SCOPED_TRACE(cut);
        const std::unique_ptr<unsigned char[]> held(new unsigned char[cut]);
        std::memcpy(held.get(), metadata.data(), cut);
        EXPECT_EQ(reader::decodeImage(held.get(), cut, bytes, static_cast<size_t>(length)).error,
                  "The reader's image is malformed");
    }
}

TEST(ReaderProcess, ATextTheLibraryWouldEvaluateIsNoTextOfTheImage)
{
    // The library takes a text named "fx:..." as an expression over the
    // pixels at every lookup, and a writer that lists the texts frees the
    // name it looks up: from a file's text chunk or from a broken reader,
    // such a text never reaches the program's image; the others do.
    TempDir dir;
    const std::string path =
        writeTextChunksPng(dir.file("texts.png"), {{"fx:w*h", "expression"}, {"Title", "kept"}, {"FX:u", "too"}});
    Image read(path);
    ASSERT_TRUE(read.isLoaded()) << read.errorText();
    EXPECT_EQ(read.magick().attribute("Title"), "kept");
    std::vector<std::string> names;
    MagickCore::Image* core = read.magick().image();
    MagickCore::ResetImagePropertyIterator(core);
    while (const char* name = MagickCore::GetNextImageProperty(core)) {
        names.push_back(name);
    }
    EXPECT_THAT(names, testing::Not(testing::Contains(testing::StartsWith("fx:"))));
    EXPECT_THAT(names, testing::Not(testing::Contains(testing::StartsWith("FX:"))));
    Magick::Blob written;
    read.magick().write(&written, "PNG");
    EXPECT_GT(written.length(), 0u);

    // What a reader hands back naming one so: a text of another name,
    // renamed in the encoded metadata.
    Magick::Image image = gradientImage(8, 6);
    image.attribute("gx:w*h", "expression");
    image.attribute("Title", "kept");
    std::string metadata = reader::encodeMetadata(image.constImage(), reader::ImageFields());
    const size_t at = metadata.find("gx:w*h");
    ASSERT_NE(at, std::string::npos);
    metadata[at] = 'f';
    MagickCore::MagickSizeType length = 0;
    MagickCore::ExceptionInfo* exception = MagickCore::AcquireExceptionInfo();
    const void* cache = MagickCore::GetPixelCachePixels(image.image(), &length, exception);
    MagickCore::DestroyExceptionInfo(exception);
    ASSERT_NE(cache, nullptr);
    reader::DecodedImage decoded = reader::decodeImage(reinterpret_cast<const unsigned char*>(metadata.data()),
                                                       metadata.size(), static_cast<const unsigned char*>(cache),
                                                       static_cast<size_t>(length));
    ASSERT_TRUE(decoded.error.empty()) << decoded.error;
    MagickCore::Image* handed = decoded.image.image();
    EXPECT_EQ(MagickCore::GetImageProperty(handed, "Title"), std::string("kept"));
    MagickCore::ResetImagePropertyIterator(handed);
    while (const char* name = MagickCore::GetNextImageProperty(handed)) {
        EXPECT_STRNE(name, "fx:w*h");
    }
    decoded.image.write(&written, "PNG");
}

TEST(ReaderProcess, AReaderCanOpenNoFileAndWriteNone)
{
    TempDir dir;
    const std::string photo = writeGradientFile(dir.file("photo.png"), 16, 12);
    const std::string secret = dir.file("secret.txt");
    writeTextFile(secret, "the user's own");
    const struct
    {
        reader::Fault fault;
        std::string target;
    } probes[] = {
        {reader::Fault::OpenFile, secret},
        {reader::Fault::OpenFile, "/etc/passwd"},
        {reader::Fault::WriteFile, dir.path()},
        {reader::Fault::WriteFile, "/tmp"},
    };
    for (const auto& probe : probes) {
        SCOPED_TRACE(probe.target);
        ReaderPool::instance().setNextFault(probe.fault, probe.target);
        ReadOrder order;
        const ReadOutcome outcome = ReaderPool::instance().read(photo, order);
        ASSERT_EQ(outcome.result.status, reader::Status::Probed) << outcome.failure;
        EXPECT_STRNE(outcome.result.error, "opened");
    }
    EXPECT_FALSE(fileExists(dir.file("written-by-a-reader")));
    EXPECT_FALSE(fileExists("/tmp/written-by-a-reader"));
}

TEST(ReaderProcess, FilesThatBrokeInTheProgramAreOneRowsErrorWithinTheirBounds)
{
    // Each read in a child of its own, so that its peak and its readers' are
    // what it cost the machine. The refinement scans are bounded in time:
    // with a bound of 2 s they show that bound.
    const ReaderLimitsScope limits(2);
    TempDir dir;
    const struct
    {
        std::string path;
        std::string failure;
        // Refused only where the kernel holds the reader's memory.
        bool byTheMemoryLimit;
    } cases[] = {
        // Its decoding library aborts on a refused allocation.
        {writeJbigTiff(dir.file("jbig.tif"), 60000), "Unable to read image: the reader crashed (aborted)", true},
        // Its layers together weigh more than any image of the program's.
        {writeEmptyLayersPsd(dir.file("layers.psd"), 1024, 300), "Image too large (1024 x 1024)", false},
        {writeRefinementSpamJpeg(dir.file("refined.jpg"), 5600, 5000),
         "Unable to read image: the reader took longer than 2 s", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        if (c.byTheMemoryLimit && !readersBoundInMemory) {
            continue;
        }
        ASSERT_LT(readFile(c.path).size(), size_t(1) << 20);
        // As the queue reads it (a thumbnail), then as a run does.
        const ChildCost cost = costInChild(
            [&] {
                const std::string queued = Image(c.path, thumbnailReduction(160, 120)).readFailureText();
                const std::string run = Image(c.path).readFailureText();
                return queued == run ? run : queued + " / " + run;
            },
            60);
        ASSERT_TRUE(cost.finished);
        EXPECT_EQ(cost.text, c.failure);
        if (readersBoundInMemory) {
            EXPECT_LT(cost.totalKb(), 1536L << 10);
        }
    }
}

TEST(ReaderProcess, ACompactHugeJpeg2000IsQueuedAndPreviewedAtItsReducedSize)
{
    TempDir dir;
    const std::string path = writeFlatJpeg2000(dir.file("flat.j2k"), 12000);
    const ChildCost cost = costInChild(
        [&] {
            Image queued(path, thumbnailReduction(160, 120));
            if (!queued.isLoaded()) {
                return "thumbnail: " + queued.readFailureText();
            }
            ProcessorManager manager(path);
            BrightnessContrastProcessor tone;
            tone.brightness = 0.1;
            manager.addProcessor(&tone);
            manager.makePreview();
            if (!manager.hasPreview()) {
                return std::string("no preview");
            }
            return std::to_string(queued.magick().columns()) + "x" + std::to_string(queued.magick().rows()) + " " +
                   std::to_string(queued.fileColumns());
        },
        60);
    ASSERT_TRUE(cost.finished);
    EXPECT_EQ(cost.text, "120x120 12000");
    // Whole, it would take over 8 GB.
    if (readersBoundInMemory) {
        EXPECT_LT(cost.totalKb(), 1536L << 10);
    }
}

TEST(ReaderProcess, APhotoRewrittenInPlaceWhileItIsReadIsAnErrorOrAGoodRead)
{
    TempDir dir;
    const std::string path = dir.file("photo.jpg");
    Magick::Image first = gradientImage(1600, 1200);
    first.magick("JPEG");
    Magick::Blob firstBytes;
    first.write(&firstBytes);
    Magick::Image second = gradientImage(1200, 1600);
    second.magick("JPEG");
    second.flip();
    Magick::Blob secondBytes;
    second.write(&secondBytes);
    writeTextFile(path, std::string(static_cast<const char*>(firstBytes.data()), firstBytes.length()));

    // As cp onto it does: cut to nothing, then written in pieces.
    std::atomic<bool> stop{false};
    std::thread rewriter([&] {
        for (unsigned round = 0; !stop; ++round) {
            const Magick::Blob& bytes = round % 2 == 0 ? secondBytes : firstBytes;
            const int fd = open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
            if (fd < 0) {
                continue;
            }
            const char* data = static_cast<const char*>(bytes.data());
            for (size_t done = 0; done < bytes.length();) {
                const ssize_t wrote = write(fd, data + done, std::min<size_t>(16384, bytes.length() - done));
                if (wrote <= 0) {
                    break;
                }
                done += static_cast<size_t>(wrote);
            }
            close(fd);
        }
    });
    unsigned loaded = 0;
    for (int i = 0; i < 40; ++i) {
        const ImageHeader header = pingImageFile(path);
        Image image(path);
        if (image.isLoaded()) {
            ++loaded;
            EXPECT_TRUE(image.magick().columns() == 1600 || image.magick().columns() == 1200);
        } else {
            EXPECT_THAT(image.readFailureText(), testing::StartsWith("Unable to read image"));
        }
        if (header.error.empty() && header.refusal.empty()) {
            EXPECT_TRUE(header.columns == 1600 || header.columns == 1200) << header.columns;
        }
    }
    stop = true;
    rewriter.join();
    // Once it is still, it reads.
    const Image still(path);
    EXPECT_TRUE(still.isLoaded()) << still.errorText() << " after " << loaded << " good reads";
}
