// SPDX-License-Identifier: GPL-3.0-or-later
// A photo of 8-bit samples whose jobs need no pixels is held as its samples
// and written from them: the file must be the one the library writes of its
// pixels, byte for byte, whatever the point jobs, the output's settings and
// the metadata the photo carries.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "main/processor.h"
#include "main/processor_manager.h"
#include "processors/brightness_contrast.h"
#include "processors/color_balance.h"
#include "processors/grayscale.h"
#include "processors/levels.h"
#include "processors/negate.h"
#include "processors/output.h"
#include "support/fixtures.h"

namespace {

// Needs the pixels: a chain with it first runs on the library's pixels.
class NeedsPixels : public Processor
{
public:
    Processor* clone() const override { return new NeedsPixels(*this); }
    void process(Image* image) override { image->magick(); }
};

// A photo with detail in every channel, of a size that is no multiple of
// the coding's blocks, with the metadata a camera and an editor leave.
std::string writePhoto(const std::string& path, const std::string& samplingFactor, size_t quality, bool metadata,
                       bool progressive = false)
{
    Magick::Image image = gradientImage(203, 141);
    image.modifyImage();
    image.addNoise(Magick::GaussianNoise);
    if (metadata) {
        Magick::Image exif(writeExifJpeg(path + ".exif.jpg", "2024:05:06 07:08:09"));
        image.profile("EXIF", exif.profile("EXIF"));
        // Not sRGB's: the web's file gets the pixels turned.
        image.profile("ICC", wideGamutRgbProfile());
        image.comment("A comment of the photographer's");
        const std::string xmp = "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
                                "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"/></x:xmpmeta>";
        image.profile("XMP", Magick::Blob(xmp.data(), xmp.size()));
        image.resolutionUnits(Magick::PixelsPerInchResolution);
        image.density(Magick::Geometry(240, 240));
    }
    image.defineValue("jpeg", "sampling-factor", samplingFactor);
    if (progressive) {
        image.interlaceType(Magick::PlaneInterlace);
    }
    image.quality(quality);
    image.write(path);
    return path;
}

struct Chain
{
    const char* name;
    std::function<std::vector<Processor*>()> jobs;
};

std::vector<Chain> chains()
{
    return {
        {"none", [] { return std::vector<Processor*>{}; }},
        {"brightness",
         [] {
             auto* b = new BrightnessContrastProcessor;
             b->brightness = 0.12;
             b->contrast = -0.3;
             return std::vector<Processor*>{b};
         }},
        {"levels, balance, negate",
         [] {
             auto* l = new LevelsProcessor;
             l->inLow = 0.05;
             l->gammaCorrection = 1.4;
             auto* c = new ColorBalanceProcessor;
             c->red = 0.3;
             c->blue = -0.2;
             auto* n = new NegateProcessor;
             return std::vector<Processor*>{l, c, n};
         }},
        // All grey: the writer writes one component then.
        {"grayscale", [] { return std::vector<Processor*>{new GrayscaleProcessor}; }},
    };
}

struct Writing
{
    const char* name;
    std::function<void(OutputProcessor&)> set;
};

std::vector<Writing> writings()
{
    return {
        {"JPEG", [](OutputProcessor& o) { o.type = 2; }},
        {"JPEG 75, progressive, 300 dpi",
         [](OutputProcessor& o) {
             o.type = 2;
             o.jpegCompression = 75;
             o.interlace = true;
             o.density = 300;
         }},
        {"same as source", [](OutputProcessor& o) { o.type = 0; }},
        {"JPEG for the web", [](OutputProcessor& o) {
             o.type = 2;
             o.optimizeForWeb = true;
         }},
        {"PNG", [](OutputProcessor& o) { o.type = 3; }},
    };
}

// The bytes written, and whether the input stayed held as samples.
std::pair<std::string, bool> run(const std::string& input, const std::string& folder, const Chain& chain,
                                 const Writing& writing, bool needsPixels)
{
    ProcessorManager manager(input);
    std::vector<std::unique_ptr<Processor>> owned;
    if (needsPixels) {
        owned.emplace_back(new NeedsPixels);
    }
    for (Processor* job : chain.jobs()) {
        owned.emplace_back(job);
    }
    auto* output = new OutputProcessor;
    writing.set(*output);
    output->folder = folder;
    output->filename = "out[ext]";
    owned.emplace_back(output);
    for (const auto& job : owned) {
        manager.addProcessor(job.get());
    }
    manager.process();
    Image* result = nullptr;
    const bool held = manager.result(&result, false) && result->holdsSamples();
    const std::vector<std::string> written = folderEntries(folder);
    EXPECT_EQ(written.size(), 1u) << manager.lastError();
    return {written.empty() ? std::string() : readFile(folder + "/" + written.front()), held};
}

} // namespace

TEST(SampleWrite, APhotoHeldAsSamplesIsWrittenAsTheLibraryWritesItsPixels)
{
    TempDir dir;
    const struct
    {
        const char* name;
        std::string path;
    } photos[] = {
        {"4:2:0, q85, metadata", writePhoto(dir.path() + "/a.jpg", "2x2,1x1,1x1", 85, true)},
        {"4:4:4, q95, no metadata", writePhoto(dir.path() + "/b.jpg", "1x1,1x1,1x1", 95, false)},
        {"PNG", writePhoto(dir.path() + "/c.png", "1x1,1x1,1x1", 75, true)},
    };
    int folders = 0;
    for (const auto& photo : photos) {
        for (const Chain& chain : chains()) {
            for (const Writing& writing : writings()) {
                SCOPED_TRACE(std::string(photo.name) + " / " + chain.name + " / " + writing.name);
                const std::string held = dir.path() + "/" + std::to_string(folders++);
                const std::string pixels = dir.path() + "/" + std::to_string(folders++);
                const auto fromSamples = run(photo.path, held, chain, writing, false);
                const auto fromPixels = run(photo.path, pixels, chain, writing, true);
                ASSERT_FALSE(fromPixels.first.empty());
                const std::string& a = fromSamples.first;
                const std::string& b = fromPixels.first;
                if (b.compare(0, 4, "\x89PNG") == 0) {
                    // Its text chunks hold the time of the write: the pixels.
                    Magick::Image ours(Magick::Blob(a.data(), a.size()));
                    Magick::Image theirs(Magick::Blob(b.data(), b.size()));
                    EXPECT_EQ(maxChannelDifference(ours, theirs), 0.0);
                    continue;
                }
                size_t at = 0;
                while (at < a.size() && at < b.size() && a[at] == b[at]) {
                    ++at;
                }
                EXPECT_TRUE(a == b) << a.size() << " bytes against the library's " << b.size() << ", from byte " << at
                                    << ": " << testing::PrintToString(a.substr(at, 24)) << " against "
                                    << testing::PrintToString(b.substr(at, 24));
                EXPECT_FALSE(fromPixels.second);
                // Held to the end where nothing needed the pixels.
                const std::string w = writing.name;
                const bool asJpeg = w == "JPEG" || w == "JPEG 75, progressive, 300 dpi" ||
                                    (w == "same as source" && std::string(photo.name) != "PNG");
                if (std::string(chain.name) != "grayscale" && asJpeg) {
                    EXPECT_TRUE(fromSamples.second);
                }
            }
        }
    }
}

TEST(SampleWrite, AnImageReadAsSamplesHasTheLibrarysPixels)
{
    TempDir dir;
    ImageReduction samples;
    samples.samples = true;
    const std::string grey = dir.path() + "/e.jpg";
    Magick::Image greyPhoto(writePhoto(dir.path() + "/e.png", "1x1", 75, false));
    greyPhoto.type(Magick::GrayscaleType);
    greyPhoto.write(grey);
    // Cut in its coded data: the library's read tells what is wrong.
    const std::string cut = dir.path() + "/f.jpg";
    const std::string whole = readFile(writePhoto(dir.path() + "/f-whole.jpg", "2x2,1x1,1x1", 85, false));
    writeTextFile(cut, whole.substr(0, whole.size() * 2 / 3));
    const struct
    {
        std::string path;
        bool held;
    } cases[] = {
        // JPEGs the JPEG library decodes straight into samples.
        {writePhoto(dir.path() + "/a.jpg", "2x2,1x1,1x1", 85, true), true},
        {writePhoto(dir.path() + "/b.jpg", "2x1,1x1,1x1", 92, false, true), true},
        {writePhoto(dir.path() + "/c.jpg", "1x1,1x1,1x1", 97, false), true},
        {cut, false},
        // Samples of the library's pixels.
        {grey, true},
        {writePhoto(dir.path() + "/d.png", "1x1,1x1,1x1", 75, false), true},
        // Of 16 bits, and with alpha: the library's pixels.
        {write16BitPng(dir.path() + "/g.png"), false},
        {writeRgbaPng(dir.path() + "/h.png"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        Image held(c.path, samples);
        Image whole(c.path);
        EXPECT_EQ(held.isLoaded(), whole.isLoaded());
        EXPECT_EQ(held.readFailureText(), whole.readFailureText());
        if (!whole.isLoaded()) {
            continue;
        }
        EXPECT_EQ(held.holdsSamples(), c.held);
        EXPECT_EQ(held.header().columns(), whole.magick().columns());
        EXPECT_EQ(maxChannelDifference(held.magick(), whole.magick()), 0.0);
        EXPECT_FALSE(held.holdsSamples());
    }
}

// An image read for its header alone has no pixels: it is never written, as
// the library would write whatever its cache holds.
TEST(SampleWrite, AnImageReadForItsHeaderAloneIsNeverWritten)
{
    TempDir dir;
    const std::string photo = writePhoto(dir.path() + "/a.jpg", "2x2,1x1,1x1", 85, false);
    for (const char* name : {"out.jpg", "out.png"}) {
        SCOPED_TRACE(name);
        Magick::Image header;
        header.ping(photo);
        try {
            writeImageFile(nullptr, header, dir.path() + "/" + name, nullptr, true);
            ADD_FAILURE() << "written";
        } catch (const Magick::Exception& e) {
            EXPECT_NE(std::string(e.what()).find("the image to write has no pixels"), std::string::npos) << e.what();
        }
        EXPECT_FALSE(fileExists(dir.path() + "/" + name));
    }
}
