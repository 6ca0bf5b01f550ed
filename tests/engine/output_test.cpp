// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include "main/platform.h"
#include "main/processor_manager.h"
#include "processors/output.h"
#include "processors/resize.h"
#include "processors/vignette.h"
#include "support/fixtures.h"

namespace {

// Runs the job on the file without a manager and returns the status texts.
std::vector<std::string> runOutput(OutputProcessor& output, Image& image)
{
    TextLog log;
    output.setCallback(&TextLog::record, &log);
    output.run(&image);
    // The log lives in this call's frame, so the callback has to go before the return. The caller
    // may run the same job again, as the sequence test does, and must not write into a log that is
    // gone.
    output.clearCallback();
    return log.texts();
}

// Loads the file just for this one run, so nothing of the image is left to look at afterwards.
// Tests that compare the image with the written file load it themselves and use the other
// overload.
std::vector<std::string> runOutput(OutputProcessor& output, const std::string& input)
{
    Image image(input);
    // A failed load is recorded with the path but does not stop the helper, so the job's own
    // failures then follow in the same report.
    EXPECT_TRUE(image.isLoaded()) << input;
    return runOutput(output, image);
}

bool holds(const std::vector<std::string>& texts, const std::string& text)
{
    // A status counts only when the whole text matches; its place among the others and the number
    // of times it came do not matter.
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// Stands for the delete job: asks for the input to go once the chain has run.
class DeleteInput : public Processor
{
public:
    Processor* clone() const override { return new DeleteInput(*this); }
    // The chain runs this after the output job, so the tests can see whether a skipped or failed
    // write holds the request back.
    void process(Image* image) override { deleteSourceFile(image); }
};

Magick::Image readBack(const std::string& path)
{
    Magick::Image image;
    image.read(path);
    return image;
}

// The length is passed along because profile data may hold zero bytes, at which a plain C string
// would end.
std::string blobBytes(const Magick::Blob& blob)
{
    return std::string(static_cast<const char*>(blob.data()), blob.length());
}

// tmp/photos/a.jpg: a 64 x 48 JPEG at 300 dpi with EXIF dates.
struct Photos
{
    // Declared first because the initialiser of the next member calls it, and members are
    // initialised in the order of their declaration.
    TempDir tmp;
    std::string photos = tmp.file("photos");
    // The full path of the photo that the tests feed to the job. The skip cases replace it when
    // they need another kind of input.
    std::string input;

    explicit Photos(const std::string& exifDate = "2016:08:01 12:30:00", const std::string& name = "a.jpg")
    {
        // The folder has to exist before add() moves the first photo into it.
        makeDirs(photos, 0777);
        input = add(name, exifDate);
    }
    // The library picks the format of a fixture by its extension and
    // expands "%d" in it, so each is written as a.jpg first and renamed.
    std::string add(const std::string& name, const std::string& exifDate = "2016:08:01 12:30:00") const
    {
        const std::string path = photos + "/" + name;
        // The move frees the name of the fixture, so add() can be called again for a second photo.
        // Only the name changes: a file added as "noext" still holds JPEG data.
        std::rename(writeExifJpeg(tmp.file("fixture.jpg"), exifDate).c_str(), path.c_str());
        return path;
    }
    // Counted from the temporary folder, not from the photos folder, so that a case can also name
    // files beside it, such as "done/a-processed.jpg".
    std::string at(const std::string& relative) const { return tmp.file(relative); }
};

} // namespace

// One row of the naming table: what the photo carries, how the job is set up, which files stand in
// the way and the single path that must come out.
struct NamingCase
{
    const char* label;
    // Written into the photo as it is and not necessarily a date: ".." or "~" lets a row put
    // hostile path text behind a tag.
    const char* exifDate;
    const char* folder;  // "@" stands for the temporary folder
    const char* filename;
    bool sequenceAppend;
    int sequenceStart;
    // Files made before the run, relative to the temporary folder. They occupy names that the
    // sequence would otherwise take.
    std::vector<std::string> present;
    std::string expected;  // relative to the temporary folder; "~" is the home folder
    // Comes last so that rows can leave it out and get true; only the rows that must step past a
    // present file set it to false.
    bool overwrite = true;
};

TEST(OutputNaming, PathsFollowFolderAndFileTemplates)
{
    const char* date = "2016:08:01 12:30:00";
    // A sequence is probed against the whole path, also when its tag is in the folder: with
    // photos/run1/a.jpg present and no overwriting, "run[seq]" moves on to photos/run2/a.jpg. A
    // folder name that expands to nothing but dots becomes one blank per dot, so ".." gives two
    // blanks, also when one dot is the template's; "..x" is an ordinary name and stays.
    const std::vector<NamingCase> cases = {
        {"default next to the input", date, "", "[name]-processed[ext]", false, 1, {}, "photos/a-processed.jpg"},
        {"relative folder", date, "out", "[name]-processed[ext]", false, 1, {}, "photos/out/a-processed.jpg"},
        {"templates are trimmed", date, "  out  ", "  [name]-x[ext]  ", false, 1, {}, "photos/out/a-x.jpg"},
        {"parent folder", date, "../done", "[name]-processed[ext]", false, 1, {}, "done/a-processed.jpg"},
        {"absolute folder with a tag", date, "@/export/[name]", "[name]-processed[ext]", false, 1, {},
         "export/a/a-processed.jpg"},
        {"home folder", date, "~/out", "[name][ext]", false, 1, {}, "~/out/a.jpg"},
        {"separator in the file template", date, "", "a/b", false, 1, {}, "photos/a b.jpg"},
        {"forbidden characters", date, "", "x*y?[ext]", false, 1, {}, "photos/x y .jpg"},
        {"sequence skips present files", date, "", "[name]_[seq][ext]", false, 1,
         {"photos/a_1.jpg", "photos/a_2.jpg"}, "photos/a_3.jpg", false},
        {"appended sequence", date, "", "[name][ext]", true, 1, {"photos/a-1.jpg"}, "photos/a-2.jpg", false},
        // A file that the output may overwrite leaves its number free: a run
        // made again writes the same names.
        {"sequence overwrites present files", date, "", "[name]_[seq][ext]", false, 1,
         {"photos/a_1.jpg", "photos/a_2.jpg"}, "photos/a_1.jpg"},
        {"appended sequence overwrites", date, "", "[name][ext]", true, 1, {"photos/a-1.jpg"}, "photos/a-1.jpg"},
        {"sequence from zero", date, "", "[name][ext]", true, 0, {}, "photos/a-0.jpg"},
        {"negative sequence start", date, "", "[name][ext]", true, -3, {}, "photos/a--3.jpg"},
        {"sequence in the folder", date, "run[seq]", "[name][ext]", false, 1, {"photos/run1/a.jpg"},
         "photos/run2/a.jpg", false},
        {"sequence in the folder overwrites", date, "run[seq]", "[name][ext]", false, 1, {"photos/run1/a.jpg"},
         "photos/run1/a.jpg"},
        {"EXIF date in the name", date, "", "[name]-[exifDateTimeOriginal:%Y-%m-%d][ext]", false, 1, {},
         "photos/a-2016-08-01.jpg"},
        {"EXIF date as folder", date, "[exifDateTimeOriginal:%Y]", "[name][ext]", false, 1, {},
         "photos/2016/a.jpg"},
        {"separators of the time format make folders", date, "out/[exifDateTimeOriginal:%Y/%m]", "[name][ext]",
         false, 1, {}, "photos/out/2016/08/a.jpg"},
        // A relative template stays under the input's folder whatever its
        // tags give; the image has no digitized date.
        {"empty tag first", date, "[exifDateTimeDigitized:%Y]", "[name]-w[ext]", false, 1, {}, "photos/a-w.jpg"},
        {"empty tag with a separator first", date, "[exifDateTimeDigitized:%Y/%m]", "[name][ext]", false, 1, {},
         "photos/a.jpg"},
        {"empty tag before a folder", date, "[exifDateTimeDigitized]/sorted", "[name][ext]", false, 1, {},
         "photos/sorted/a.jpg"},
        {"EXIF slash stays in the name", "2016/08/01 12:30:00", "", "[name] [exifDateTimeOriginal][ext]", false,
         1, {}, "photos/a 2016 08 01 12:30:00.jpg"},
        {"EXIF slash stays in the folder name", "2016/08/01 12:30:00", "[exifDateTimeOriginal]", "[name][ext]",
         false, 1, {}, "photos/2016 08 01 12:30:00/a.jpg"},
        // No tag's text may make a folder of its own, nor climb out of the
        // folder that the template names.
        {"EXIF parent folder", "..", "out/sorted/[exifDateTime]", "[name][ext]", false, 1, {},
         "photos/out/sorted/  /a.jpg"},
        {"two EXIF parent folders", "..", "out/sorted/[exifDateTime]/[exifDateTimeOriginal]", "[name][ext]", false,
         1, {}, "photos/out/sorted/  /  /a.jpg"},
        {"EXIF current folder", ".", "out/[exifDateTime]", "[name][ext]", false, 1, {}, "photos/out/ /a.jpg"},
        {"EXIF dot beside the template's dot", ".", "out/.[exifDateTime]", "[name][ext]", false, 1, {},
         "photos/out/  /a.jpg"},
        {"EXIF dots in a longer name", "..", "out/[exifDateTime]x", "[name][ext]", false, 1, {},
         "photos/out/..x/a.jpg"},
        {"EXIF home folder", "~", "[exifDateTime]/x", "[name][ext]", false, 1, {}, "photos/ /x/a.jpg"},
        {"EXIF root folder", "/", "[exifDateTime]x", "[name][ext]", false, 1, {}, "photos/ x/a.jpg"},
        {"EXIF parent folder as the name", "..", "out", "[exifDateTime]", false, 1, {}, "photos/out/  .jpg"},
        {"a tag's text is not expanded again", "[name]", "[exifDateTime]", "[name][ext]", false, 1, {},
         "photos/[name]/a.jpg"},
    };
    const std::string home = std::getenv("HOME");
    for (const NamingCase& c : cases) {
        SCOPED_TRACE(c.label);
        // A new folder for each row, so that no file written for one row takes a sequence number
        // in the next.
        Photos photos(c.exifDate);
        for (const std::string& present : c.present) {
            const std::string path = photos.at(present);
            // The part before the last slash is the parent folder, which may not exist yet, as
            // with photos/run1 for photos/run1/a.jpg.
            makeDirs(path.substr(0, path.rfind('/')), 0777);
            writeTextFile(path, "present");
        }
        OutputProcessor output;
        output.folder = c.folder;
        // With the search held to position 0 this asks whether the template starts with "@". The
        // rest keeps its slash, so "@/export/[name]" becomes the temporary folder followed by
        // "/export/[name]".
        if (output.folder.rfind("@", 0) == 0) {
            output.folder = photos.tmp.path() + output.folder.substr(1);
        }
        output.filename = c.filename;
        output.sequenceAppend = c.sequenceAppend;
        output.sequenceStart = c.sequenceStart;
        output.overwrite = c.overwrite;
        // The home folder is the one place outside the temporary folder where a row expects its
        // file, so its marker is replaced by HOME and the other paths are taken from the temporary
        // folder.
        const std::string expected =
            c.expected[0] == '~' ? home + c.expected.substr(1) : photos.at(c.expected);

        // The run goes through a manager here, because the list of recorded output names is what
        // this test compares.
        ProcessorManager manager(photos.input);
        manager.addProcessor(&output);
        manager.process();

        // The list must hold this one path and no other. The assertion is fatal because reading
        // back a file that is not there would throw; it also ends the remaining rows.
        ASSERT_EQ(manager.outputFiles(), std::vector<std::string>{expected});
        // The width of 64 shows that the photo was written, which matters in the overwriting rows,
        // where a text file had that name before.
        EXPECT_EQ(readBack(expected).columns(), 64u);
        EXPECT_EQ(manager.lastError(), "");
    }
}

TEST(OutputNaming, PercentBracketsAndNonAsciiLettersLandUnderTheRecordedName)
{
    // The names hold what a file library or a template could take for its own syntax: percent
    // sequences, a bracketed number that looks like a tag or a frame choice, and letters of
    // several bytes.
    for (const char* name : {"100% Ünïcødé [1].jpg", "p%d.jpg", "日本語 %s.jpg"}) {
        SCOPED_TRACE(name);
        Photos photos("2016:08:01 12:30:00", name);
        ProcessorManager manager(photos.input);
        OutputProcessor output;
        manager.addProcessor(&output);
        manager.process();

        std::string expected = photos.input;
        // The last four bytes are ".jpg" in each of the names, so the suffix lands before the
        // extension: "p%d.jpg" becomes "p%d-processed.jpg". Counting bytes from the end works for
        // the multi-byte names too.
        expected.insert(expected.size() - 4, "-processed");
        ASSERT_EQ(manager.outputFiles(), std::vector<std::string>{expected});
        // The recorded name alone proves little: had "%d" been expanded during the write, the list
        // could still look right while the file lay under another name.
        EXPECT_TRUE(isRegularFile(expected));
    }
}

TEST(OutputNaming, SplitInputsGetAnIndexPerLeafCountingSkippedLeaves)
{
    Photos photos;
    Image root(photos.input);
    for (int i = 0; i < 3; ++i) {
        Magick::Image piece(root.magick());
        // The pieces are 10, 11 and 12 pixels wide, so the width of a written file tells which
        // leaf it came from. The crop changes this copy and leaves the root's pixels alone.
        piece.crop(Magick::Geometry(10 + i, 10));
        Image child(piece);
        root.addChild(&child);
    }
    // Occupies the name of the middle leaf, so that there is one leaf to skip with written ones on
    // both sides.
    writeTextFile(photos.photos + "/a-processed-001.jpg", "present");
    OutputProcessor output;
    output.overwrite = false;

    const std::vector<std::string> texts = runOutput(output, root);

    EXPECT_TRUE(holds(texts, "Skipping output: File already exists"));
    EXPECT_EQ(readBack(photos.photos + "/a-processed-000.jpg").columns(), 10u);
    EXPECT_EQ(readFile(photos.photos + "/a-processed-001.jpg"), "present");
    // The third leaf keeps index 002 although only one file was written before it: the index
    // counts leaves, not files. A width of 12 confirms that it is the third piece.
    EXPECT_EQ(readBack(photos.photos + "/a-processed-002.jpg").columns(), 12u);
    // The root has children, so it is no leaf and gets no file under the plain name.
    EXPECT_FALSE(fileExists(photos.photos + "/a-processed.jpg"));
}

TEST(OutputNaming, SequenceOfSplitInputsProbesTheIndexedName)
{
    Photos photos;
    Image root(photos.input);
    for (int i = 0; i < 2; ++i) {
        Image child(root.magick());
        root.addChild(&child);
    }
    OutputProcessor output;
    // The number goes behind the name and the leaf's index behind the number, as in
    // a-processed-1-000.jpg. A probe for a-processed-1.jpg would never find anything, and the
    // second run would take number 1 again.
    output.sequenceAppend = true;
    output.overwrite = false;

    // A second run must not overwrite the first run's files.
    runOutput(output, root);
    // Finds the indexed files of number 1 and moves on to 2, for both of its leaves.
    runOutput(output, root);

    for (const char* name : {"a-processed-1-000.jpg", "a-processed-1-001.jpg", "a-processed-2-000.jpg",
                             "a-processed-2-001.jpg"}) {
        EXPECT_TRUE(isRegularFile(photos.photos + "/" + name)) << name;
    }
    // Two runs use two numbers. A third would mean that the leaves of one run did not share
    // theirs.
    EXPECT_FALSE(fileExists(photos.photos + "/a-processed-3-000.jpg"));
}

// One way for a write not to happen, with the status text that tells of it.
struct SkipCase
{
    const char* label;
    // Gets the fixture as well as the job, since some cases need a file in the way or another
    // input rather than a setting.
    std::function<void(Photos&, OutputProcessor&)> prepare;
    const char* status;  // empty when the write fails with an error instead
};

// Each case runs twice: directly, to read the status texts, and then in a chain with the delete
// job. Nothing is written the first time, so the second run meets the same obstacle.
TEST(OutputSkips, SkippedOrFailedWritesKeepTheInputFromTheDeleteJob)
{
    const std::vector<SkipCase> cases = {
        {"empty templates", [](Photos&, OutputProcessor& o) { o.filename = ""; }, "Skipping output: Invalid filename"},
        {"extension of an input without one",
         [](Photos& p, OutputProcessor& o) {
             p.input = p.add("noext");
             // The input has no extension, so this template expands to nothing, although it is not
             // empty itself.
             o.filename = "[ext]";
         },
         "Skipping output: Invalid filename"},
        {"folder above the root",
         [](Photos&, OutputProcessor& o) {
             // Forty steps up are meant to be more than the temporary folder is deep, so that the
             // path would climb past the root.
             for (int i = 0; i < 40; ++i) {
                 o.folder += "../";
             }
         },
         "Skipping output: Invalid filename"},
        {"folder below a file", [](Photos& p, OutputProcessor& o) { o.folder = p.input + "/sub"; },
         "Skipping output: Invalid location"},
        {"existing file without overwrite",
         [](Photos& p, OutputProcessor& o) {
             writeTextFile(p.photos + "/a-processed.jpg", "older");
             o.overwrite = false;
         },
         "Skipping output: File already exists"},
        {"format without an output step",
         [](Photos& p, OutputProcessor&) {
             // The library can read and write an icon, but the job has no output step for it. With
             // the type left alone the format would be the input's, and so the job has to give up.
             Magick::Image icon = gradientImage(16, 12);
             icon.write(p.photos + "/w.ico");
             p.input = p.photos + "/w.ico";
         },
         "Skipping output: Unsupported format"},
        {"write that fails", [](Photos& p, OutputProcessor&) { makeDirs(p.photos + "/a-processed.jpg", 0777); }, ""},
    };
    for (const SkipCase& c : cases) {
        SCOPED_TRACE(c.label);
        Photos photos;
        OutputProcessor output;
        c.prepare(photos, output);

        const std::vector<std::string> texts = runOutput(output, photos.input);
        // The last case puts a folder where the file should go. That is no reason to skip, so the
        // write is tried and fails, and the job reports an error instead of a status.
        if (*c.status != '\0') {
            EXPECT_TRUE(holds(texts, c.status));
            EXPECT_EQ(output.errorText(), "");
        } else {
            EXPECT_NE(output.errorText(), "");
        }

        ProcessorManager manager(photos.input);
        DeleteInput deleter;
        manager.addProcessor(&output);
        // Added behind the output, so that it asks for the deletion when the output has already
        // been skipped or has failed.
        manager.addProcessor(&deleter);
        manager.process();
        EXPECT_TRUE(manager.outputFiles().empty());
        // The point of the test: with no output written, the input may be the only copy of the
        // photo, so it must survive the request.
        EXPECT_TRUE(isRegularFile(photos.input));
        EXPECT_FALSE(manager.sourceDeleted());
    }
}

// The counterpart of the cases above, which would also pass if the delete job never removed
// anything.
TEST(OutputSkips, WrittenOutputLetsTheDeleteJobRemoveTheInput)
{
    Photos photos;
    ProcessorManager manager(photos.input);
    OutputProcessor output;
    DeleteInput deleter;
    manager.addProcessor(&output);
    manager.addProcessor(&deleter);
    manager.process();

    EXPECT_TRUE(isRegularFile(photos.photos + "/a-processed.jpg"));
    EXPECT_TRUE(manager.sourceDeleted());
    EXPECT_FALSE(fileExists(photos.input));
}

TEST(OutputSkips, PreviewWritesAndReportsNothing)
{
    Photos photos;
    Image image(photos.input);
    OutputProcessor output;
    TextLog log;
    output.setCallback(&TextLog::record, &log);
    // A preview runs the job on a copy of the work in progress for display, so the output must
    // leave no file and no status text behind.
    output.runPreview(&image, 0.5);

    EXPECT_TRUE(log.texts().empty());
    EXPECT_FALSE(fileExists(photos.photos + "/a-processed.jpg"));
}

struct FormatCase
{
    int type;
    // The depth asked for, where 0 leaves the choice to the job. Values that a format cannot hold
    // are brought into its range: 16 for a JPEG gives 8.
    int depth;
    // Chooses between the 16 bit PNG and the JPEG photo as input. It also decides the format in
    // the rows that follow the source.
    bool sixteenBitInput;
    const char* extension;
    const char* magick;
    size_t writtenDepth;
    const char* status;
};

TEST(OutputFormats, FormatAndClampedDepthOfTheWrittenFile)
{
    // Depth 0 does not mean the same for each format: from the 16 bit input TIFF and JPEG 2000 are
    // written with 16 bits, PNG with 8. Type 9 lies past the last format and is handled like 0,
    // the same as the source.
    const std::vector<FormatCase> cases = {
        {1, 32, true, "tiff", "TIFF", 16, "Outputting image as TIFF"},
        {1, 0, true, "tiff", "TIFF", 16, "Outputting image as TIFF"},
        {2, 16, true, "jpg", "JPEG", 8, "Outputting image as JPEG"},
        {3, 16, true, "png", "PNG", 8, "Outputting image as PNG"},
        {3, 0, true, "png", "PNG", 8, "Outputting image as PNG"},
        {4, 0, true, "jp2", "JP2", 16, "Outputting image as JPEG 2000"},
        {5, 0, false, "bmp", "BMP", 8, "Outputting image as BMP"},
        {6, 16, false, "gif", "GIF", 8, "Outputting image as GIF"},
        {7, 0, false, "tga", "TGA", 8, "Outputting image as Targa"},
        {8, 16, false, "psd", "PSD", 16, "Outputting image as Photoshop PSD"},
        {0, 0, true, "png", "PNG", 8, "Outputting image as PNG"},
        {0, 0, false, "jpg", "JPEG", 8, "Outputting image as JPEG"},
        {9, 0, false, "jpg", "JPEG", 8, "Outputting image as JPEG"},
    };
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " " + c.magick + " depth " + std::to_string(c.depth));
        Photos photos;
        const std::string input = c.sixteenBitInput ? write16BitPng(photos.photos + "/b.png") : photos.input;
        OutputProcessor output;
        output.type = c.type;
        output.depth = c.depth;
        // The extension is spelled out to agree with the type of the row, because an extension
        // that names another format would decide the format instead.
        output.filename = std::string("[name]-out.") + c.extension;

        const std::vector<std::string> texts = runOutput(output, input);

        const std::string written = photos.photos + (c.sixteenBitInput ? "/b-out." : "/a-out.") + c.extension;
        EXPECT_EQ(output.errorText(), "");
        EXPECT_TRUE(holds(texts, c.status));
        EXPECT_TRUE(holds(texts, "Outputting image: " + written));
        // Compares two truth values, so the text must be there for types 0 and 9 and must be
        // missing for the others.
        EXPECT_EQ(holds(texts, "Outputting image the same as source"), c.type == 0 || c.type == 9);
        const Magick::Image back = readBack(written);
        EXPECT_EQ(back.magick(), c.magick);
        EXPECT_EQ(back.depth(), c.writtenDepth);
    }
}

// A GIF holds 256 colours, which the library's writer brings a photo to by a
// dither over the square of its longest side: a strip is brought down first
// by a dither over its own pixels, with the same number of colours; a photo
// of ordinary shape keeps the writer's own.
TEST(OutputFormats, AGifOfALongStripIsDitheredOverItsOwnPixels)
{
    TempDir dir;
    // For the strip the writer's square would have 33000 x 33000, over a thousand million points,
    // against 528000 pixels in the image. For the photo it is 90000 points against 60000 pixels,
    // which is not worth a step of its own.
    const struct
    {
        size_t columns;
        size_t rows;
        bool broughtDownFirst;
    } cases[] = {
        {16, 33000, true},
        {300, 200, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.columns) + "x" + std::to_string(c.rows));
        // Both cases use the same file names, so the second one replaces the input, the output and
        // the reference of the first.
        const std::string input = writeGradientFile(dir.file("strip.png"), c.columns, c.rows);
        OutputProcessor output;
        output.type = 6;
        output.filename = "[name].gif";
        runOutput(output, input);
        EXPECT_EQ(output.errorText(), "");
        // What the library's writer makes of the strip brought down by
        // Floyd-Steinberg first, and of the photo as it is.
        Magick::Image reference(input);
        if (c.broughtDownFirst) {
            // The settings have to be made before quantize(), which is the call that uses them.
            // 256 is the number of colours a GIF can hold, so the writer has none left to take
            // away.
            reference.quantizeColors(256);
            reference.quantizeDither(true);
            reference.quantizeDitherMethod(Magick::FloydSteinbergDitherMethod);
            reference.quantize();
        }
        reference.write(dir.file("reference.gif"));
        const Magick::Image expected = readBack(dir.file("reference.gif"));
        Magick::Image back = readBack(dir.file("strip.gif"));
        // Fatal, because comparing pixels makes sense only for equal sizes. It would also catch a
        // strip.gif left over from the first case.
        ASSERT_EQ(back.size(), expected.size());
        EXPECT_TRUE(back.compare(expected)) << "the dither differs";
    }
}

// The format follows the extension that the file template writes, in any
// spelling, when it names a format the job writes; otherwise the format is
// the type's (or the input's), and its extension takes the place of the
// input's one ("[ext]") or is added to the name. The name recorded is the
// file's.
TEST(OutputFormats, AWrittenFilesExtensionNamesItsFormat)
{
    // The rows come in pairs worth comparing. With type 2, "[name].PSD" gives a PSD, since the
    // extension wins over the type; "[name].v2" names no format, so the type's JPEG stands and its
    // extension is added: a.v2.jpg.
    const struct
    {
        int type;
        const char* input;
        // Given apart from the name because the two disagree in one row, where x.jpg is meant to
        // hold a PNG.
        const char* inputFormat;
        const char* filename;
        const char* written;
        const char* magick;
    } cases[] = {
        {0, "a.png", "PNG", "[name].jpg", "a.jpg", "JPEG"},
        {0, "a.png", "PNG", "[name].JPEG", "a.JPEG", "JPEG"},
        {0, "a.jpg", "JPEG", "[name].tif", "a.tif", "TIFF"},
        {0, "a.jpg", "JPEG", "[name]-out.Tiff", "a-out.Tiff", "TIFF"},
        {0, "a.png", "PNG", "[name]-out[ext]", "a-out.png", "PNG"},
        {0, "b.JPG", "JPEG", "[name]-out[ext]", "b-out.JPG", "JPEG"},
        // A PNG that its name calls a JPEG is written as what it is.
        {0, "x.jpg", "PNG", "[name]-out[ext]", "x-out.png", "PNG"},
        {0, "a.png", "PNG", "[name]-out", "a-out.png", "PNG"},
        {0, "w.ico", "ICO", "[name].gif", "w.gif", "GIF"},
        {3, "a.jpg", "JPEG", "[name].jpe", "a.jpe", "JPEG"},
        {2, "a.jpg", "JPEG", "[name].PSD", "a.PSD", "PSD"},
        {2, "a.png", "PNG", "[name].v2", "a.v2.jpg", "JPEG"},
        {1, "a.png", "PNG", "[name]", "a.tiff", "TIFF"},
        {7, "a.jpg", "JPEG", "[name]-out[ext]", "a-out.tga", "TGA"},
        {5, "a.png", "PNG", "[name].Bmp", "a.Bmp", "BMP"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " " + c.input + " " + c.filename);
        TempDir dir;
        const std::string input = dir.file(c.input);
        Magick::Image fixture = gradientImage(16, 12);
        fixture.magick(c.inputFormat);
        fixture.write(input);
        ProcessorManager manager(input);
        OutputProcessor output;
        output.type = c.type;
        output.filename = c.filename;
        manager.addProcessor(&output);
        manager.process();

        ASSERT_EQ(manager.outputFiles(), std::vector<std::string>{dir.file(c.written)});
        EXPECT_EQ(readBack(dir.file(c.written)).magick(), c.magick);
        // The input and one output, nothing else: no second file may be left under the name that
        // the template gave before its extension was changed. This needs a fresh folder for each
        // row.
        EXPECT_EQ(folderEntries(dir.path()).size(), 2u);
    }
}

TEST(OutputFormats, JpegQualityIsClampedAndInterlaceMakesItProgressive)
{
    const struct
    {
        int jpegCompression;
        bool interlace;
        // 0 is raised to 1, 150 is lowered to 100, and 60 lies in the range and stays.
        size_t quality;
    } cases[] = {{0, false, 1}, {150, false, 100}, {60, true, 60}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.jpegCompression);
        Photos photos;
        OutputProcessor output;
        output.type = 2;
        output.jpegCompression = c.jpegCompression;
        output.interlace = c.interlace;
        runOutput(output, photos.input);

        const std::string written = photos.photos + "/a-processed.jpg";
        // A JPEG does not store its quality; the library works it out from the quantisation tables
        // when it reads the file, so this checks what the encoder really used.
        EXPECT_EQ(readBack(written).quality(), c.quality);
        // A progressive JPEG starts its frame with the SOF2 marker.
        EXPECT_EQ(readFile(written).find("\xFF\xC2") != std::string::npos, c.interlace);
    }
}

TEST(OutputFormats, DensityIsTheInputsUnlessSet)
{
    // 0 stands for not set, which keeps the 300 dpi of the fixture; 150 must replace it in both
    // directions.
    for (const int density : {0, 150}) {
        SCOPED_TRACE(density);
        Photos photos;
        OutputProcessor output;
        output.density = density;
        runOutput(output, photos.input);

        const Magick::Image back = readBack(photos.photos + "/a-processed.jpg");
        EXPECT_DOUBLE_EQ(back.density().width(), density == 0 ? 300.0 : density);
        EXPECT_DOUBLE_EQ(back.density().height(), density == 0 ? 300.0 : density);
    }
}

// A PNG keeps its density per centimetre: 72 dpi reads as 72, not 28, and
// is written as 72 dpi whatever the format's unit.
TEST(OutputFormats, DensityPerCentimetreIsCountedInDotsPerInch)
{
    const struct
    {
        int type;
        const char* extension;
    } cases[] = {{2, "jpg"}, {3, "png"}, {1, "tif"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.extension);
        TempDir dir;
        Magick::Image fixture(Magick::Geometry(8, 6), Magick::Color(65535, 65535, 65535));
        fixture.resolutionUnits(Magick::PixelsPerInchResolution);
        // A PNG counts whole pixels per metre, so 72 dpi is kept as 2835, which reads back as
        // about 72.009. Hence the tolerance in the last check.
        fixture.density(Magick::Geometry(72, 72));
        fixture.write(dir.file("a.png"));
        Image image(dir.file("a.png"));
        EXPECT_EQ(image.density, 72);
        OutputProcessor output;
        output.type = c.type;
        output.filename = std::string("[name]-processed.") + c.extension;
        runOutput(output, image);

        const Magick::Image back = readBack(dir.file(std::string("a-processed.") + c.extension));
        // The library gives the resolution in the unit of the file. Per centimetre it is about
        // 28.35, and times 2.54 that is 72 per inch again.
        const double perInch = back.resolutionUnits() == Magick::PixelsPerCentimeterResolution ? 2.54 : 1.0;
        EXPECT_NEAR(back.xResolution() * perInch, 72.0, 0.1);
    }
}

// A density without a unit (a JPEG's or a PNG's aspect ratio, a TIFF's "no
// absolute unit") is no density: such a photo is 72 dpi, read and written
// in every format that holds one, and the resize job's dots per inch start
// there, not at 2.
TEST(OutputFormats, ADensityWithoutAUnitIsNoDensity)
{
    const struct
    {
        int type;
        const char* extension;
    } outputs[] = {{1, "tif"}, {2, "jpg"}, {3, "png"}, {5, "bmp"}, {8, "psd"}};
    // Shared by the three inputs, so the name of each carries its format; otherwise the outputs of
    // one would replace those of the others before exiftool reads them.
    TempDir dir;
    std::string tiffs;
    for (const char* input : {"jpg", "png", "tif"}) {
        Magick::Image fixture(Magick::Geometry(8, 6), white);
        fixture.resolutionUnits(Magick::UndefinedResolution);
        // Without a unit, 2 x 2 says only that the pixels are square. Taken as dots per inch it
        // would give the wrong 2 dpi.
        fixture.density(Magick::Geometry(2, 2));
        const std::string name = std::string("in-") + input;
        fixture.write(dir.file(name + "." + input));
        Image image(dir.file(name + "." + input));
        EXPECT_EQ(image.density, 72) << input;
        for (const auto& output : outputs) {
            SCOPED_TRACE(std::string(input) + " to " + output.extension);
            OutputProcessor job;
            job.type = output.type;
            job.filename = std::string("[name]-out.") + output.extension;
            runOutput(job, image);
            const Magick::Image back = readBack(dir.file(name + "-out." + output.extension));
            // Has to come before the conversion, which takes whatever is not per centimetre as per
            // inch and would let a missing unit pass.
            ASSERT_NE(back.resolutionUnits(), Magick::UndefinedResolution);
            const double perInch = back.resolutionUnits() == Magick::PixelsPerCentimeterResolution ? 2.54 : 1.0;
            EXPECT_NEAR(back.xResolution() * perInch, 72.0, 0.1);
        }
        // Each path is quoted for the shell and set off by a blank, so that one exiftool call can
        // take all three.
        tiffs += " '" + dir.file(name + "-out.tif") + "'";

        ResizeProcessor resize;
        resize.targetDpi = 144;
        // Runs after the outputs because it changes the image they share. From 72 to 144 dpi the 8
        // columns double to 16; starting at 2 dpi they would become 576.
        resize.run(&image);
        EXPECT_EQ(image.magick().columns(), 16u) << input;
    }
    // Asks a second reader, since the library could misread its own unit tag in the same way as it
    // wrote it. The table form gives one line per file with tabs between the values, and exiftool
    // must be installed.
    ASSERT_EQ(runCommand("exiftool -q -q -T -ResolutionUnit -XResolution" + tiffs + " > '" + dir.file("tags") + "'"), 0);
    EXPECT_EQ(readFile(dir.file("tags")), "inches\t72\ninches\t72\ninches\t72\n");
}

struct ColourCase
{
    const char* label;
    bool cmykInput;
    int colorSpace;
    bool optimizeForWeb;
    Magick::ColorspaceType written;
    // Which profile is looked at depends on the input: the CMYK fixture is judged by its ICC
    // profile, the photo by its EXIF data.
    bool keepsProfiles;
};

TEST(OutputFormats, ColourSpaceAndProfilesOfTheWrittenFile)
{
    // Optimising for the web turns CMYK into sRGB and drops the profiles; without it even the
    // conversion to grey keeps the EXIF data.
    const std::vector<ColourCase> cases = {
        {"CMYK input as the input", true, 0, false, Magick::CMYKColorspace, true},
        {"CMYK input for the web", true, 0, true, Magick::sRGBColorspace, false},
        {"photo for the web", false, 0, true, Magick::sRGBColorspace, false},
        {"photo as the input", false, 0, false, Magick::sRGBColorspace, true},
        {"photo in grey", false, 1, false, Magick::GRAYColorspace, true},
    };
    for (const ColourCase& c : cases) {
        SCOPED_TRACE(c.label);
        Photos photos;
        const std::string input = c.cmykInput ? writeCmykJpegWithIcc(photos.photos + "/c.jpg") : photos.input;
        // Kept here rather than in the helper, because its profiles are the expected bytes after
        // the run.
        Image image(input);
        OutputProcessor output;
        output.colorSpace = c.colorSpace;
        output.optimizeForWeb = c.optimizeForWeb;
        runOutput(output, image);

        const Magick::Image back = readBack(photos.photos + (c.cmykInput ? "/c-processed.jpg" : "/a-processed.jpg"));
        EXPECT_EQ(back.colorSpace(), c.written);
        const Magick::Blob profile = c.cmykInput ? back.iccColorProfile() : back.profile("EXIF");
        if (c.keepsProfiles) {
            const Magick::Blob expected = c.cmykInput ? image.iccProfile() : image.exifProfile();
            EXPECT_EQ(blobBytes(profile), blobBytes(expected));
        } else {
            EXPECT_EQ(profile.length(), 0u);
            // Repeated for the ICC profile, so that a photo whose EXIF data went is not left with
            // a colour profile either.
            EXPECT_EQ(back.iccColorProfile().length(), 0u);
        }
    }
}

TEST(OutputFormats, ResizingChangesOnlyTheWrittenCopy)
{
    const struct
    {
        int fitWidth;
        int fitHeight;
        bool onlyShrink;
        // Applied after the fit: 40 wide and then 0.5 gives 20 x 15.
        double resizeFactor;
        size_t width;
        size_t height;
    } cases[] = {
        {40, 0, false, 0.5, 20, 15}, {100, 0, true, 1.0, 64, 48}, {100, 0, false, 1.0, 100, 75},
        {0, 24, false, 1.0, 32, 24}, {40, 24, false, 1.0, 32, 24}, {0, 0, false, 0.25, 16, 12},
        {0, 0, false, 1.0, 64, 48},  {0, 0, false, 1.5, 96, 72},   {0, 0, true, 1.5, 64, 48},
        {0, 0, false, 0.29, 19, 14},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.fitWidth) + "x" + std::to_string(c.fitHeight) + " factor " +
                     std::to_string(c.resizeFactor) + (c.onlyShrink ? " shrink only" : ""));
        Photos photos;
        Image image(photos.input);
        OutputProcessor output;
        output.fitWidth = c.fitWidth;
        output.fitHeight = c.fitHeight;
        output.onlyShrink = c.onlyShrink;
        output.resizeFactor = c.resizeFactor;
        runOutput(output, image);

        const Magick::Image back = readBack(photos.photos + "/a-processed.jpg");
        EXPECT_EQ(back.columns(), c.width);
        EXPECT_EQ(back.rows(), c.height);
        // The image itself must keep its size, as later jobs in a chain go on working with it.
        EXPECT_EQ(image.magick().columns(), 64u);
    }
}

TEST(OutputFormats, EachOutputJobWritesWithItsOwnSettings)
{
    Photos photos;
    ProcessorManager manager(photos.input);
    OutputProcessor small;
    small.type = 2;
    // The small output comes first on purpose: if its fit changed the shared image, the large one
    // behind it would be 20 wide as well.
    small.fitWidth = 20;
    small.filename = "[name]-small.jpg";
    OutputProcessor large;
    large.type = 3;
    large.filename = "[name]-large.png";
    manager.addProcessor(&small);
    manager.addProcessor(&large);
    manager.process();

    ASSERT_EQ(manager.outputFiles().size(), 2u);
    const Magick::Image first = readBack(photos.photos + "/a-small.jpg");
    const Magick::Image second = readBack(photos.photos + "/a-large.png");
    EXPECT_EQ(first.columns(), 20u);
    EXPECT_EQ(first.magick(), "JPEG");
    EXPECT_EQ(second.columns(), 64u);
    EXPECT_EQ(second.magick(), "PNG");
}

// A real photo whose XMP packet the library cannot parse: the warning it
// gives when the write copies the packet must not fail the write, whether
// the image is written as read or given pixels of its own by an operation
// first (which drops the read's quietness about warnings).
TEST(OutputFormats, APhotoWithAMalformedXmpPacketIsWrittenWhole)
{
    for (const bool vignetted : {false, true}) {
        SCOPED_TRACE(vignetted ? "vignetted" : "as read");
        TempDir dir;
        const std::string input = dir.file("deep.jpg");
        // A copy, because the output is written next to its input and the folder of test photos
        // must stay as it is.
        std::filesystem::copy_file(testPhotoPath("hubble_deep_field.jpg"), input);
        ProcessorManager manager(input);
        VignetteProcessor vignette;
        vignette.opacity = 0.5;
        if (vignetted) {
            // Goes in ahead of the output, so that the write meets pixels made by an operation and
            // not those of the read.
            manager.addProcessor(&vignette);
        }
        OutputProcessor output;
        manager.addProcessor(&output);
        manager.process();
        EXPECT_EQ(manager.lastError(), "");
        // Loaded through the engine's own class, which reports a damaged file by its error text;
        // the width is then compared with that of the input.
        Image back(dir.file("deep-processed.jpg"));
        ASSERT_TRUE(back.isLoaded()) << back.errorText();
        EXPECT_EQ(back.magick().columns(), Image(input).magick().columns());
    }
}

namespace {

// 16 x 16 in four 8 x 8 blocks, so that a JPEG's blocks keep them apart:
// opaque blue, half-transparent red, and transparent black and green, whose
// colours must never show.
Magick::Image transparentBlocks()
{
    Magick::Image image(Magick::Geometry(16, 16), white);
    // Switched on before the pixels are set, since the library ignores their opacity while an
    // image has no alpha channel.
    image.matte(true);
    Magick::Pixels view(image);
    Magick::PixelPacket* p = view.get(0, 0, 16, 16);
    for (size_t y = 0; y < 16; ++y) {
        for (size_t x = 0; x < 16; ++x) {
            Magick::PixelPacket& pixel = p[y * 16 + x];
            // Numbers the blocks row by row, from 0 at the top left to 3 at the bottom right: x =
            // 10, y = 3 gives 0 + 1 = 1, the half-transparent red one.
            const int block = (y < 8 ? 0 : 2) + (x < 8 ? 0 : 1);
            pixel.red = block == 1 ? QuantumRange : 0;
            pixel.green = block == 3 ? QuantumRange : 0;
            pixel.blue = block == 0 ? QuantumRange : 0;
            // Opacity runs against alpha: 0 is opaque and QuantumRange fully transparent, so
            // blocks 2 and 3 are the invisible ones.
            pixel.opacity = block == 0 ? 0 : block == 1 ? QuantumRange / 2 : QuantumRange;
        }
    }
    // Hands the changed pixels back to the image; it has to happen before the image is returned.
    view.sync();
    return image;
}

// What a viewer shows of a file over white: the image as the preview shows it.
Magick::Image overWhite(Magick::Image image)
{
    // Comes first so that grey and CMYK files are laid over white, and later compared, in one
    // colour space. The image is a copy, so the caller's stays as it was read.
    image.colorSpace(Magick::sRGBColorspace);
    if (image.matte()) {
        Magick::Image canvas(Magick::Geometry(image.columns(), image.rows()), white);
        // Half-transparent red turns pink here and the two transparent blocks turn white; a file
        // that shows their black or green has lost its alpha without being laid over white.
        canvas.composite(image, 0, 0, Magick::OverCompositeOp);
        image = canvas;
    }
    image.matte(false);
    return image;
}

// The largest difference of the blocks' insides, away from the edges where
// lossy formats ring.
double blockDifference(const Magick::Image& a, const Magick::Image& b)
{
    double worst = 0.0;
    // Squares of 4 x 4 from 2 and from 10 cover pixels 2 to 5 and 10 to 13, which leaves two
    // pixels to each edge of the 8 pixel blocks.
    for (const ssize_t x : {2, 10}) {
        for (const ssize_t y : {2, 10}) {
            // Copies, because crop() changes the image it is called on and the next block needs
            // the whole one again.
            Magick::Image insideA(a);
            Magick::Image insideB(b);
            insideA.crop(Magick::Geometry(4, 4, x, y));
            insideB.crop(Magick::Geometry(4, 4, x, y));
            worst = std::max(worst, maxChannelDifference(insideA, insideB));
        }
    }
    return worst;
}

} // namespace

TEST(OutputAlpha, EveryFormatShowsTheImageAsThePreviewShowsItOverWhite)
{
    // The reference of each case is the image laid over white beforehand
    // and written by the same job: the file of the transparent image must
    // look the same over white, whatever the format keeps of the alpha.
    const struct {
        int type;
        const char* extension;
        // The format of the input, for the output "same as source".
        const char* inputFormat;
        // Whether the file keeps any transparency.
        bool keepsAlpha;
    } formats[] = {
        {1, "tiff", "PNG", true}, {2, "jpg", "PNG", false}, {3, "png", "PNG", true},  {4, "jp2", "PNG", true},
        {5, "bmp", "PNG", true},  {6, "gif", "PNG", true},  {7, "tga", "PNG", true},
        {0, "jpg", "JPEG", false}, {0, "bmp", "BMP", true}, {0, "gif", "GIF", true},
    };
    const struct {
        int code;
        const char* name;
    } spaces[] = {{0, "as the input"}, {1, "grey"}, {4, "CMYK"}};
    for (const auto& format : formats) {
        for (const auto& space : spaces) {
            // Both images of a pair are written at the same depth and in the same colour space, so
            // what these settings cost in colour affects both sides alike and only the handling of
            // alpha can tell them apart.
            for (const int depth : {0, 1}) {
                SCOPED_TRACE(std::string(format.extension) + " from " + format.inputFormat + ", " + space.name +
                             ", depth " + std::to_string(depth));
                TempDir dir;
                // Takes the pixels by value because it changes their format name, which is what
                // the output "same as source" goes by.
                const auto write = [&](Magick::Image pixels, const std::string& name) {
                    pixels.magick(format.inputFormat);
                    Image image(pixels);
                    OutputProcessor output;
                    output.type = format.type;
                    output.colorSpace = space.code;
                    output.depth = depth;
                    // Set in full because this image is made from pixels and not read from a file,
                    // so there is no input folder to write next to.
                    output.folder = dir.path();
                    output.filename = name + "." + format.extension;
                    runOutput(output, image);
                    EXPECT_EQ(output.errorText(), "");
                    return readBack(dir.file(name + "." + format.extension));
                };
                const Magick::Image transparent = write(transparentBlocks(), "transparent");
                const Magick::Image reference = write(overWhite(transparentBlocks()), "reference");
                // The reference goes through overWhite() too, although it is opaque by then, so
                // that both sides have had the same colour conversion. Some difference is allowed
                // because lossy formats and reduced palettes do not return exact values.
                EXPECT_LE(blockDifference(overWhite(transparent), overWhite(reference)), 6.0);
                // Guards against passing the comparison by flattening: a format that can hold
                // transparency must still have it, and a JPEG must not claim any.
                EXPECT_EQ(transparent.matte(), format.keepsAlpha);
            }
        }
    }
}
