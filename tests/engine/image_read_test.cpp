// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>
#include <list>
#include <utility>
#include <vector>

#include <unistd.h>

#include "main/image.h"
#include "main/processor_manager.h"
#include "processors/output.h"
#include "support/fixtures.h"
#include "support/hostile_files.h"

namespace {

// The sizes of the budget's bounds worked out here, not by the code that
// holds to them: an image may take a quarter of the machine's memory; a
// pixel of the working form is four channels of 4-byte floats, and a grey
// or palette read holds two such images and a 4-byte index a pixel.
constexpr std::uint64_t workingPixelBytes = 16;
constexpr std::uint64_t greyReadPixelBytes = 2 * workingPixelBytes + 4;

std::uint64_t quarterOfTheMemory()
{
    return static_cast<std::uint64_t>(sysconf(_SC_PHYS_PAGES)) * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE)) /
           4;
}

// The side of the largest square whose pixels of the given bytes fit.
std::uint64_t largestSquareSide(std::uint64_t bytes, std::uint64_t pixelBytes)
{
    std::uint64_t side = static_cast<std::uint64_t>(std::sqrt(static_cast<double>(bytes / pixelBytes)));
    while (side * side * pixelBytes > bytes) {
        --side;
    }
    while ((side + 1) * (side + 1) * pixelBytes <= bytes) {
        ++side;
    }
    return side;
}

// Lowers one of the library's limits for the test's duration; the policy's
// own value comes back afterwards.
class LoweredLimit
{
public:
    LoweredLimit(MagickCore::ResourceType type, MagickCore::MagickSizeType value)
        : m_type(type), m_old(MagickCore::GetMagickResourceLimit(type))
    {
        MagickCore::SetMagickResourceLimit(type, value);
    }
    ~LoweredLimit() { MagickCore::SetMagickResourceLimit(m_type, m_old); }
    LoweredLimit(const LoweredLimit&) = delete;
    LoweredLimit& operator=(const LoweredLimit&) = delete;

private:
    MagickCore::ResourceType m_type;
    MagickCore::MagickSizeType m_old;
};

std::string cutFile(const std::string& from, const std::string& to, size_t keep)
{
    writeTextFile(to, readFile(from).substr(0, keep));
    return to;
}

} // namespace

TEST(ImageRead, ReadableFilesGiveThePixelsOfAPlainRead)
{
    TempDir dir;
    std::vector<std::string> paths = {writeRgbaPng(dir.file("rgba.png")), write16BitPng(dir.file("deep.png")),
                                      writeCmykJpegWithIcc(dir.file("cmyk.jpg"))};
    for (const std::string format : {"jpg", "gif", "tif", "bmp", "tga", "psd", "jp2", "ico"}) {
        paths.push_back(writeGradientFile(dir.file("plain." + format), 48, 32));
    }
    std::list<Magick::Image> frames{gradientImage(48, 32), gradientImage(48, 32)};
    frames.back().negate();
    Magick::writeImages(frames.begin(), frames.end(), dir.file("two.gif"));
    paths.push_back(dir.file("two.gif"));
    for (const std::string& path : paths) {
        Magick::Image plain;
        plain.read(path);
        plain.colorSpace(Magick::sRGBColorspace);
        Image image(path);
        ASSERT_TRUE(image.isLoaded()) << path << ": " << image.errorText();
        ASSERT_EQ(image.magick().size(), plain.size()) << path;
        EXPECT_EQ(image.magick().compare(plain, Magick::AbsoluteErrorMetric), 0.0) << path;
        EXPECT_EQ(image.magick().matte(), plain.matte()) << path;
    }
}

TEST(ImageRead, CorruptDataIsAFailedReadWithTheLibrarysTextCleaned)
{
    TempDir dir;
    gradientImage(64, 64).write(dir.file("whole.jpg"));
    const std::string whole = readFile(dir.file("whole.jpg"));
    Image image(cutFile(dir.file("whole.jpg"), dir.file("cut.jpg"), whole.size() * 3 / 4));
    EXPECT_FALSE(image.isLoaded());
    EXPECT_EQ(image.readFailureText(), "Unable to read image");
    EXPECT_EQ(image.errorText(), "Premature end of JPEG file `" + dir.file("cut.jpg") + "'");

    ProcessorManager manager(dir.file("cut.jpg"));
    TextLog log;
    manager.setCallback(&TextLog::record, &log);
    manager.process();
    EXPECT_EQ(log.texts().back(), "Error: Unable to read image");
    EXPECT_FALSE(manager.hasResult());
}

TEST(ImageRead, AFileOfAFormatTheProgramDoesNotReadIsRefusedNamingTheFormat)
{
    // The first bytes that choose a reader are enough: the library refuses
    // the format before it reads further.
    auto bytes = [](const char* text, size_t size) { return std::string(text, size); };
    const struct
    {
        const char* name;
        std::string content;
        const char* format;
    } cases[] = {
        {"photo.webp", bytes("RIFF\x1a\0\0\0WEBPVP8 ", 16), "WEBP"},
        {"photo.heic", bytes("\0\0\0\x18" "ftypheic\0\0\0\0mif1heic", 24), "HEIC"},
        {"photo.avif", bytes("\0\0\0\x18" "ftypavif\0\0\0\0avifmif1", 24), "AVIF"},
        // Whatever the name says, the content chooses.
        {"pixmap.jpg", bytes("P6 2 1 255\n\xff\0\0\0\xff\0", 17), "PPM"},
        // Offered by the file dialogs, refused by the reads.
        {"camera.cr2", bytes("II*\0\x10\0\0\0CR\x02\0\0\0\0\0", 16), "CR2"},
    };
    TempDir dir;
    for (const auto& c : cases) {
        const std::string path = dir.file(c.name);
        writeTextFile(path, c.content);
        const std::string refusal = std::string("Format not supported (") + c.format + ")";
        EXPECT_EQ(pingImageFile(path).refusal, refusal) << c.name;
        ProcessorManager manager(path);
        TextLog log;
        manager.setCallback(&TextLog::record, &log);
        manager.process();
        EXPECT_EQ(log.texts().back(), "Error: " + refusal) << c.name;
        EXPECT_FALSE(manager.hasResult()) << c.name;
    }
}

TEST(ImageRead, ACameraNameRefusesOnlyAFileWhoseContentIsACamerasRawData)
{
    // A TIFF of one directory whose entries (tag, type SHORT, one value)
    // are the ones given, little-endian.
    const auto tiff = [](std::vector<std::pair<unsigned, unsigned>> entries) {
        std::string bytes("II*\0\x08\0\0\0", 8);
        bytes += static_cast<char>(entries.size());
        bytes += '\0';
        for (const auto& entry : entries) {
            const unsigned fields[] = {entry.first, 3, 1, 0, entry.second, 0};
            for (unsigned field : fields) {
                bytes += static_cast<char>(field & 0xff);
                bytes += static_cast<char>(field >> 8);
            }
        }
        return bytes + std::string(4, '\0');
    };
    TempDir dir;
    Magick::Image plain = gradientImage(8, 6);
    plain.write(dir.file("plain.tif"));
    plain.write(dir.file("plain.png"));
    const struct
    {
        const char* name;
        std::string content;
        const char* refusal;
    } cases[] = {
        // Files are told by their content, not by their name.
        {"photo.nef", readFile(dir.file("plain.tif")), ""},
        {"photo.dng", readFile(dir.file("plain.tif")), ""},
        {"photo.cr2", readFile(dir.file("plain.png")), ""},
        // A camera's raw samples, or a DNG's version, are what they are.
        {"camera.nef", tiff({{256, 1}, {257, 1}, {262, 32803}}), "Format not supported (NEF)"},
        {"camera.dng", tiff({{256, 1}, {257, 1}, {50706, 1}}), "Format not supported (DNG)"},
    };
    for (const auto& c : cases) {
        const std::string path = dir.file(c.name);
        writeTextFile(path, c.content);
        EXPECT_EQ(pingImageFile(path).refusal, c.refusal) << c.name;
        Image image(path);
        EXPECT_EQ(image.isLoaded(), std::string(c.refusal).empty()) << c.name << ": " << image.errorText();
        if (image.isLoaded()) {
            EXPECT_EQ(maxChannelDifference(image.magick(), plain), 0.0) << c.name;
        }
    }
}

TEST(ImageRead, WarningsThatAreNotCorruptionLeaveTheReadGood)
{
    // Cut inside the trailing tag data, after every pixel: the library warns
    // that a tag is lost, and the image is whole.
    TempDir dir;
    Magick::Image tiff = gradientImage(64, 48);
    tiff.compressType(Magick::NoCompression);
    tiff.write(dir.file("whole.tif"));
    Image image(cutFile(dir.file("whole.tif"), dir.file("cut.tif"), readFile(dir.file("whole.tif")).size() - 2));
    ASSERT_TRUE(image.isLoaded()) << image.errorText();
    EXPECT_EQ(maxChannelDifference(image.magick(), gradientImage(64, 48)), 0.0);
}

TEST(ImageRead, OnlyTheFirstFrameOfAFileOfSeveralIsRead)
{
    // A broken later frame, which could as well declare any size, is never read.
    TempDir dir;
    std::list<Magick::Image> frames{gradientImage(64, 48), gradientImage(64, 48)};
    frames.back().negate();
    Magick::writeImages(frames.begin(), frames.end(), dir.file("two.gif"));
    const size_t size = readFile(dir.file("two.gif")).size();
    Image image(cutFile(dir.file("two.gif"), dir.file("cut.gif"), size * 7 / 8));
    ASSERT_TRUE(image.isLoaded()) << image.errorText();
    Magick::Image first;
    first.read(dir.file("two.gif[0]"));
    EXPECT_EQ(maxChannelDifference(image.magick(), first), 0.0);
}

TEST(ImageRead, SizeLimitsAreThoseTheLibraryHoldsAtRunTime)
{
    TempDir dir;
    // A JPEG: its reader reports a size over the limits instead of refusing it.
    const std::string path = writeGradientFile(dir.file("small.jpg"), 64, 48);
    struct Case
    {
        MagickCore::ResourceType type;
        MagickCore::MagickSizeType value;
    };
    for (const Case& c : {Case{MagickCore::WidthResource, 63}, Case{MagickCore::HeightResource, 47},
                          Case{MagickCore::AreaResource, 64 * 48 - 1}}) {
        LoweredLimit lowered(c.type, c.value);
        Image image(path);
        EXPECT_FALSE(image.isLoaded());
        EXPECT_EQ(image.readFailureText(), "Image too large (64 x 48)");
        EXPECT_EQ(imageSizeRefusal(64, 48), "Image too large (64 x 48)");
    }
    EXPECT_TRUE(Image(path).isLoaded());
    EXPECT_EQ(imageSizeRefusal(64, 48), "");
}

TEST(ImageRead, DeclarationOverTheMemoryBudgetIsRefusedBeforeItsPixels)
{
    // The smallest square whose working form exceeds the budget; the bomb
    // holds its pixels in a few tens of kilobytes.
    ASSERT_EQ(imageMemoryBudget(), quarterOfTheMemory());
    const uint64_t side = largestSquareSide(quarterOfTheMemory(), workingPixelBytes) + 1;
    if (side > MagickCore::GetMagickResourceLimit(MagickCore::WidthResource) ||
        side * side > MagickCore::GetMagickResourceLimit(MagickCore::AreaResource)) {
        GTEST_SKIP() << "the policy's limits refuse this size before the budget does";
    }
    TempDir dir;
    const std::string path =
        writeDecompressionBomb(dir.file("bomb.png"), static_cast<uint32_t>(side), static_cast<uint32_t>(side));
    const std::string text = "Image too large (" + std::to_string(side) + " x " + std::to_string(side) + ")";
    // In full colour, whose read holds only the working form, it is refused
    // for that alone.
    EXPECT_EQ(pingImageFile(writeHugeDeclaration(dir.file("colour.png"), "png", static_cast<uint32_t>(side),
                                                 static_cast<uint32_t>(side)))
                  .refusal,
              text);
    Image image(path);
    EXPECT_FALSE(image.isLoaded());
    EXPECT_EQ(image.readFailureText(), text);

    ProcessorManager manager(path);
    TextLog log;
    manager.setCallback(&TextLog::record, &log);
    manager.process();
    EXPECT_EQ(log.texts().back(), "Error: " + text);
    EXPECT_EQ(manager.lastError(), text);
}

TEST(ImageRead, RefusalCountsTheCopiesThatTheReadOfAGreyImageHolds)
{
    // The largest square whose working form the budget admits: read in
    // full colour it fits, read grey it is converted while the grey pixels
    // and their index are still held, which the budget cannot.
    const uint64_t side = largestSquareSide(quarterOfTheMemory(), workingPixelBytes);
    ASSERT_GT(side * side * greyReadPixelBytes, quarterOfTheMemory());
    if (side > MagickCore::GetMagickResourceLimit(MagickCore::WidthResource) ||
        side * side > MagickCore::GetMagickResourceLimit(MagickCore::AreaResource)) {
        GTEST_SKIP() << "the policy's limits refuse this size before the budget does";
    }
    TempDir dir;
    const uint32_t length = static_cast<uint32_t>(side);
    const std::string size = std::to_string(side) + " x " + std::to_string(side);
    const std::string grey = writeDecompressionBomb(dir.file("grey.png"), length, length);
    // Refused at the header: a read would take several times the budget.
    ASSERT_EQ(pingImageFile(grey).refusal, "Image too large (" + size + ")");
    Image image(grey);
    EXPECT_FALSE(image.isLoaded());
    EXPECT_EQ(image.readFailureText(), "Image too large (" + size + ")");
    // At the edge of what a grey read may hold: the largest square that
    // fits is read, the next is refused.
    const uint64_t greySide = largestSquareSide(quarterOfTheMemory(), greyReadPixelBytes);
    for (const uint64_t edge : {greySide, greySide + 1}) {
        const uint32_t each = static_cast<uint32_t>(edge);
        const std::string bomb = writeDecompressionBomb(dir.file("edge.png"), each, each);
        EXPECT_EQ(pingImageFile(bomb).refusal,
                  edge == greySide ? std::string()
                                   : "Image too large (" + std::to_string(edge) + " x " + std::to_string(edge) + ")")
            << edge;
    }

    // The same size in full colour passes the budget and meets the floor of
    // what its few bytes can hold.
    const std::string colour = writeHugeDeclaration(dir.file("colour.png"), "png", length, length);
    EXPECT_EQ(pingImageFile(colour).refusal, "File too small for an image of " + size);
}

TEST(ImageRead, LibraryTextsLoseTheProgramNameAndTheSourcePlace)
{
    const std::string client = MagickCore::GetClientName();
    const std::pair<std::string, std::string> cases[] = {
        {client + ": Premature end of JPEG file `/a/b.jpg' @ warning/jpeg.c/JPEGWarningHandler/389",
         "Premature end of JPEG file `/a/b.jpg'"},
        {client + ": unable to open image `x': No such file @ error/blob.c/OpenBlob/2924",
         "unable to open image `x': No such file"},
        {"geometry does not contain image `x' @ warning/transform.c/CropImage/666",
         "geometry does not contain image `x'"},
        {"cannot do it", "cannot do it"},
        {"mail me@example.org: " + client + ": here", "mail me@example.org: " + client + ": here"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cleanMagickText(c.first), c.second) << c.first;
    }
}

TEST(ImageRead, TheLibrarysOwnPixelsAndEveryOutputFormatStayAllowed)
{
    // Every reader the program's policy leaves off is one that a file could
    // choose; the canvases, gradients and pixel blobs the program and its
    // tests make, and every format the output job writes, stay on.
    const Magick::Image canvas(Magick::Geometry(4, 3), Magick::Color("red"));
    EXPECT_EQ(canvas.size(), Magick::Geometry(4, 3));
    Magick::Image ramp;
    ramp.size(Magick::Geometry(4, 3));
    ramp.read("gradient:#404040-#b0b0b0");
    EXPECT_EQ(ramp.size(), Magick::Geometry(4, 3));
    Magick::Blob pixels;
    Magick::Image source = gradientImage(4, 3);
    source.depth(8);
    source.write(&pixels, "RGB");
    Magick::Image blob(pixels, Magick::Geometry(4, 3), 8, "RGB");
    EXPECT_EQ(maxChannelDifference(blob, gradientImage(4, 3)), 0.0);

    TempDir dir;
    const std::string input = writeGradientFile(dir.file("in.png"), 48, 32);
    // By type, the extension that tells a format without a signature.
    const char* const extensions[] = {"tif", "jpg", "png", "jp2", "bmp", "gif", "tga", "psd"};
    for (int type = 1; type <= 8; ++type) {
        OutputProcessor output;
        output.type = type;
        output.folder = dir.file("out");
        output.filename = std::string("written.") + extensions[type - 1];
        Image image(input);
        output.run(&image);
        ASSERT_EQ(output.errorText(), "") << type;
        Image written(dir.file("out/" + output.filename));
        ASSERT_TRUE(written.isLoaded()) << type << ": " << written.errorText();
        EXPECT_EQ(written.magick().size(), Magick::Geometry(48, 32)) << type;
    }
}

TEST(ImageRead, ALargeDeclarationInAFewBytesIsReadOnlyWhenItsDataIsWhole)
{
    // Sizes whose working form passes half a gigabyte, in files that hold
    // over 16 pixels a byte. The readers of the broken ones built the whole
    // image first: a run-length BMP cut short cost 6 GB, a PSD whose packed
    // rows are too short 5 GB, before their reads failed; a JPEG cut short
    // is read whole, its missing blocks grey. Each is grey or a palette, so
    // that its read takes 36 bytes a pixel: 12000 x 12000 takes 4.8 GiB, which
    // the memory budget admits on a machine of 20 GiB or more.
    TempDir dir;
    const struct
    {
        std::string path;
        std::string refusal;
    } cases[] = {
        {writeRunLengthBmp(dir.file("ended.bmp"), 12000, 12000, true), ""},
        {writeRunLengthBmp(dir.file("cut.bmp"), 12000, 12000, false), "File too small for an image of 12000 x 12000"},
        {writeRunLengthPsd(dir.file("whole.psd"), 6000, 6000, true), ""},
        {writeRunLengthPsd(dir.file("short.psd"), 6000, 6000, false), "File too small for an image of 6000 x 6000"},
        {writeDecompressionBomb(dir.file("bomb.png"), 12000, 12000), ""},
        {writeDecompressionBomb(dir.file("bomb-cut.png"), 12000, 12000, true),
         "File too small for an image of 12000 x 12000"},
        {writeIconOf(dir.file("bomb.ico"), dir.file("bomb.png")), ""},
        {writeIconOf(dir.file("bomb-cut.ico"), dir.file("bomb-cut.png")), "File too small for an image of 12000 x 12000"},
        {writeFlatJpeg(dir.file("flat.jpg"), 6000, 6000), ""},
        {writeFlatJpeg(dir.file("flat-cut.jpg"), 6000, 6000, true), "File too small for an image of 6000 x 6000"},
    };
    for (const auto& c : cases) {
        const ImageHeader header = pingImageFile(c.path);
        EXPECT_EQ(header.error, "") << c.path;
        EXPECT_EQ(header.refusal, c.refusal) << c.path;
    }
}
