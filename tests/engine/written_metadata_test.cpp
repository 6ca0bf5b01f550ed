// SPDX-License-Identifier: GPL-3.0-or-later
// What a written file says about its pixels, read with outside tools (the
// image library's command line, exiftool): a phone's portrait stands as a
// viewer shows it whatever the write drops, no thumbnail of other pixels
// stays, the size tags tell the size written, and the camera's record
// reaches every format that holds it. And the views show a photo upright.
#include <gtest/gtest.h>

#include <memory>

#include "main/processor_manager.h"
#include "main/written_metadata.h"
#include "processors/auto_orient.h"
#include "processors/brightness_contrast.h"
#include "processors/crop.h"
#include "processors/output.h"
#include "processors/strip.h"
#include "support/fixtures.h"
#include "support/tagged_photos.h"

namespace {

struct WriteCase
{
    const char* label;
    int type;
    const char* extension;
    bool web;
    bool stripExif;
    int depth = 0;
    int fitWidth = 0;
    bool crop = false;
};

// Runs the portrait through the jobs of the case and returns the file written.
std::string writePortrait(const std::string& input, const WriteCase& c)
{
    ProcessorManager manager(input);
    if (c.crop) {
        // Cuts the red corner off.
        CropProcessor crop;
        crop.left = 100;
        manager.addProcessor(&crop);
    }
    if (c.stripExif) {
        StripProcessor strip;
        strip.stripIcc = strip.stripIptc = strip.stripComments = strip.stripCreationDate =
            strip.stripModificationDate = strip.stripPngChunks = false;
        manager.addProcessor(&strip);
    }
    OutputProcessor output;
    output.type = c.type;
    output.folder = "out";
    output.filename = std::string("[name]-") + c.label + c.extension;
    output.optimizeForWeb = c.web;
    output.depth = c.depth;
    output.fitWidth = c.fitWidth;
    manager.addProcessor(&output);
    manager.resetRunState();
    manager.process();
    EXPECT_EQ(manager.lastError(), "");
    return manager.outputFiles().size() == 1 ? manager.outputFiles()[0] : std::string();
}

} // namespace

// Whatever write drops the orientation, or cannot carry it, writes the
// pixels upright; where the EXIF stays in a JPEG or TIFF, it carries it.
TEST(WrittenMetadata, APhonePortraitStandsAsAViewerShowsItWhateverTheWriteDrops)
{
    TempDir dir;
    const std::string input = writePhonePortrait(dir);
    ASSERT_EQ(shownStanding(dir, input), "upright");
    const struct
    {
        WriteCase write;
        const char* orientation;  // exiftool's number in the written file; "" for none
    } cases[] = {
        {{"web", 2, ".jpg", true, false, 0, 192}, ""},
        {{"strip", 2, ".jpg", false, true}, ""},
        {{"png", 3, ".png", false, false}, "1"},
        {{"bmp", 5, ".bmp", false, false}, ""},
        {{"gif", 6, ".gif", false, false}, ""},
        {{"jp2", 4, ".jp2", false, false}, "1"},
        {{"psd", 8, ".psd", false, false}, "1"},
        {{"tga", 7, ".tga", false, false}, ""},
        {{"stripped-tiff", 1, ".tiff", false, true}, "1"},
        // The record travels with the file, on pixels as they were stored.
        {{"jpeg", 2, ".jpg", false, false}, "6"},
        {{"tiff", 1, ".tiff", false, false, 16}, "6"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.write.label);
        const std::string written = writePortrait(input, c.write);
        ASSERT_FALSE(written.empty());
        EXPECT_EQ(shownStanding(dir, written), "upright");
        EXPECT_EQ(exifField(written, "Orientation"), c.orientation);
    }
}

// No written file keeps the camera's thumbnail of the pixels read, and its
// size tags tell the size of the pixels written.
TEST(WrittenMetadata, NoThumbnailOfOtherPixelsAndTheSizeWritten)
{
    TempDir dir;
    const std::string input = writePhonePortrait(dir);
    ASSERT_NE(exifField(input, "ThumbnailLength"), "");
    const WriteCase cases[] = {
        {"resized", 2, ".jpg", false, false, 0, 200},
        {"cropped", 2, ".jpg", false, false, 0, 0, true},
        {"unchanged", 2, ".jpg", false, false},
        {"png", 3, ".png", false, false, 0, 200},
        {"tiff", 1, ".tiff", false, false, 16, 200},
    };
    for (const WriteCase& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string written = writePortrait(input, c);
        ASSERT_FALSE(written.empty());
        Magick::Image image;
        image.ping(written);
        EXPECT_EQ(exifFields(written, {"ThumbnailLength", "ThumbnailImage", "ExifImageWidth", "ExifImageHeight"}),
                  (std::vector<std::string>{"", "", std::to_string(image.columns()), std::to_string(image.rows())}));
    }
}

// Every format that holds them keeps the camera's record, IPTC and XMP: a
// 16-bit print TIFF above all.
TEST(WrittenMetadata, EveryFormatThatHoldsThemKeepsTheCamerasRecord)
{
    TempDir dir;
    const std::string input = writePhonePortrait(dir);
    const std::vector<std::string> record = {"DateTimeOriginal", "Model",    "EXIF:Copyright", "EXIF:Artist",
                                             "GPSLatitudeRef",   "XMP:Creator", "IPTC:Keywords"};
    const std::vector<std::string> kept = {"2023:05:06 07:08:09", "PhoneCamera",    "(c) A. Photographer",
                                           "A. Photographer",     "N", "A. Photographer", "portrait"};
    const WriteCase cases[] = {
        {"tiff16", 1, ".tiff", false, false, 16},
        {"tiff8", 1, ".tiff", false, false, 8},
        {"jpeg", 2, ".jpg", false, false},
        {"png", 3, ".png", false, false},
        {"jp2", 4, ".jp2", false, false},
        {"psd", 8, ".psd", false, false, 16},
    };
    for (const WriteCase& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string written = writePortrait(input, c);
        ASSERT_FALSE(written.empty());
        EXPECT_EQ(exifFields(written, record), kept);
    }
    // What the settings strip stays stripped.
    const std::string stripped = writePortrait(input, {"stripped", 1, ".tiff", false, true, 16});
    EXPECT_EQ(exifFields(stripped, record),
              (std::vector<std::string>{"", "", "", "", "", "", "portrait"}));
}

// The queue's thumbnail, the Source page and the "before" image show the
// photo upright, and so does a preview of jobs that leave its turn alone,
// or that turn it themselves; the preview's pixels stay as stored, for
// the jobs.
TEST(WrittenMetadata, ViewsShowAPhotoUpright)
{
    TempDir dir;
    const std::string input = writePhonePortrait(dir);

    Image thumbnail(input, thumbnailReduction(120, 90));
    ASSERT_TRUE(thumbnail.isLoaded());
    const wxImage shownThumbnail = thumbnail.toWxImage();
    EXPECT_EQ(standing(magickFromWxImage(shownThumbnail)), "upright");
    EXPECT_LE(shownThumbnail.GetHeight(), 90);
    EXPECT_EQ(shownThumbnail.GetWidth(), 68);

    BrightnessContrastProcessor brighter;
    brighter.brightness = 5;
    AutoOrientProcessor orient;
    const struct
    {
        const char* label;
        Processor* job;
    } chains[] = {{"no job", nullptr}, {"a job that keeps the turn", &brighter}, {"auto orientation", &orient}};
    for (const auto& chain : chains) {
        SCOPED_TRACE(chain.label);
        ProcessorManager manager(input);
        if (chain.job != nullptr) {
            manager.addProcessor(chain.job);
        }
        Image* source = nullptr;
        ASSERT_TRUE(manager.preview(&source, true));
        EXPECT_EQ(source->magick().columns(), 320u);
        EXPECT_EQ(standing(magickFromWxImage(source->toWxImage())), "upright");
        if (chain.job != nullptr) {
            Image* after = nullptr;
            ASSERT_TRUE(manager.stepResult(&after, -1, true));
            EXPECT_EQ(standing(magickFromWxImage(after->toWxImage())), "upright");
        }
    }
}

// A file whose metadata cannot be completed is an error of the write, told
// as such, never a file written without it.
TEST(WrittenMetadata, AFileWhoseMetadataCannotBeWrittenIsAnError)
{
    TempDir dir;
    Image photo(writePhonePortrait(dir));
    ASSERT_TRUE(photo.isLoaded());
    writeTextFile(dir.file("text.tiff"), "not an image");
    for (const std::string& written : {dir.file("missing.tiff"), dir.file("text.tiff")}) {
        SCOPED_TRACE(written);
        Magick::Image copy(photo.magick());
        const WrittenMetadata metadata(copy, written);
        try {
            metadata.complete(written);
            ADD_FAILURE() << "no error";
        } catch (const std::exception& e) {
            EXPECT_EQ(std::string(e.what()).rfind("Unable to write the metadata: ", 0), 0u) << e.what();
        }
    }
}
