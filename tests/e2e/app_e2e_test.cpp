// SPDX-License-Identifier: GPL-3.0-or-later
// The program as a user runs it: the real executable, started with files on
// its command line and driven by a script of commands (QUORIN_TEST_SCRIPT)
// that acts through its windows; the results are read from the disk.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <Magick++.h>
#include <gtest/gtest.h>
#include <signal.h>

#include "main/image.h"
#include "main/platform.h"
#include "processors/hue_saturation.h"
#include "processors/image_overlay.h"
#include "processors/text_overlay.h"
#include "processors/vignette.h"
#include "e2e/program_run.h"
#include "support/fixtures.h"
#include "support/pixel_fixtures.h"
#include "support/tagged_photos.h"

namespace {

// The reference: the library's own brightness correction of the input, in
// the range a written file holds.
Magick::Image brightened(const std::string& input, double percent)
{
    Magick::Image image(input);
    image.brightnessContrast(percent, 0.0);
    image.clamp();
    return image;
}

// The standard deviation of the picture's grey levels, 0..255.
double greyDeviation(const std::string& path)
{
    Magick::Image image(path);
    image.type(Magick::GrayscaleType);
    Magick::Image::ImageStatistics statistics;
    image.statistics(&statistics);
    return statistics.red.standard_deviation / 257.0;
}

// The mean colourfulness (largest minus smallest channel, 0..255) of the
// middle of a picture: the window's own furniture is grey, a photo is not.
double centralChroma(const std::string& path)
{
    Magick::Image image(path);
    const size_t width = image.columns() * 2 / 5;
    const size_t height = image.rows() * 2 / 5;
    image.crop(Magick::Geometry(width, height, static_cast<ssize_t>(image.columns() * 3 / 10),
                                static_cast<ssize_t>(image.rows() * 3 / 10)));
    std::vector<float> pixels(width * height * 3);
    image.write(0, 0, width, height, "RGB", Magick::FloatPixel, pixels.data());
    double sum = 0;
    for (size_t i = 0; i < pixels.size(); i += 3) {
        sum += std::max({pixels[i], pixels[i + 1], pixels[i + 2]}) - std::min({pixels[i], pixels[i + 1], pixels[i + 2]});
    }
    return sum / (width * height) * 255.0;
}

// A new start of the program with the saved workspace shows what the first
// one dumped.
void expectReopensAs(const TempDir& dir, const std::string& workspace, const std::string& dump)
{
    const ProgramRun second = runProgram(dir, "second",
                                  "wait-window\n"
                                  "dump " + dir.file("second.txt") + "\n"
                                  "exit\n",
                                  "'" + workspace + "'");
    ASSERT_EQ(second.status, 0) << second.errors;
    EXPECT_EQ(readFile(dir.file("second.txt")), dump);
}

} // namespace

TEST(ProgramEndToEnd, QueuedImagesAreProcessedAndTheSavedWorkspaceReopensAsItWas)
{
    TempDir dir;
    const std::string a = writeInput(dir.file("a.png"), 96, 64);
    const std::string b = writeInput(dir.file("b.png"), 80, 60);
    const std::string out = dir.file("out");
    const std::string workspace = dir.file("holiday.qrs");
    const std::string shots = screenshotDir();

    const ProgramRun first = runProgram(dir, "first",
                                 "wait-window\n"
                                 "screenshot window " + shots + "/main-window.png\n"
                                 "add-job brightnessContrast\n"
                                 "set 0 brightness 30\n"
                                 "override 0 1 brightness -20\n"
                                 "set 1 folder " + out + "\n"
                                 "menu 6034 1\n"
                                 "wait-preview\n"
                                 "screenshot window " + shots + "/main-window-preview.png\n"
                                 "screenshot preview " + shots + "/preview.png\n"
                                 "process\n"
                                 "save " + workspace + "\n"
                                 "dump " + dir.file("first.txt") + "\n"
                                 "exit\n",
                                 "'" + a + "' '" + b + "'");
    ASSERT_EQ(first.status, 0) << first.errors;
    EXPECT_NE(first.errors.find("message: Finished processing: Finished processing 2 images"), std::string::npos)
        << first.errors;

    // Each output holds the input with the brightness that applies to it: the
    // job's for the first image, the override's for the second.
    const double expected[] = {30.0, -20.0};
    const std::string inputs[] = {a, b};
    const std::string outputs[] = {out + "/a-processed.png", out + "/b-processed.png"};
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(fileExists(outputs[i])) << outputs[i];
        const Magick::Image written(outputs[i]);
        EXPECT_LE(maxChannelDifference(written, brightened(inputs[i], expected[i])), 1.0) << outputs[i];
        EXPECT_GE(maxChannelDifference(written, Magick::Image(inputs[i])), 20.0) << outputs[i];
    }

    // The main window is drawn, and the preview shows the rendered photo.
    EXPECT_GT(greyDeviation(shots + "/main-window.png"), 10.0);
    EXPECT_GT(greyDeviation(shots + "/preview.png"), 5.0);
    EXPECT_GT(centralChroma(shots + "/preview.png"), 10.0);

    const std::string saved = readFile(dir.file("first.txt"));
    EXPECT_NE(saved.find("title: Quorin - holiday.qrs\nmodified: 0\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("image 1: brightness = -20"), std::string::npos) << saved;
    EXPECT_NE(saved.find("histogram: 1"), std::string::npos) << saved;

    expectReopensAs(dir, workspace, saved);
}

// Colour jobs as a user adds and sets them: a per-colour value set while the
// all-colours page shows takes effect, the preview renders, the run writes
// what the engine makes of the same operations, and the workspace keeps them.
TEST(ProgramEndToEnd, ColourJobsRunAsTheEngineRunsThemAndReopenAsTheyWere)
{
    TempDir dir;
    const std::string input = writeInput(dir.file("patch.png"), 96, 64);
    const std::string out = dir.file("out");
    const std::string workspace = dir.file("colour.qrs");
    const ProgramRun first = runProgram(dir, "first",
                                        "wait-window\n"
                                        "add-job hueSaturation\n"
                                        "set 0 redSaturation -100\n"
                                        "add-job vignette\n"
                                        "set 1 opacity 60\n"
                                        "set 2 folder " + out + "\n"
                                        "wait-preview\n"
                                        "screenshot preview " + screenshotDir() + "/colour-preview.png\n"
                                        "process\n"
                                        "save " + workspace + "\n"
                                        "dump " + dir.file("first.txt") + "\n"
                                        "exit\n",
                                        "'" + input + "'");
    ASSERT_EQ(first.status, 0) << first.errors;

    Image expected(input);
    HueSaturationProcessor red;
    red.colorIndex = 1;
    red.saturation = -1.0;
    red.run(&expected);
    VignetteProcessor vignette;
    vignette.opacity = 0.6;
    vignette.run(&expected);
    const std::string output = out + "/patch-processed.png";
    ASSERT_TRUE(fileExists(output)) << first.errors;
    EXPECT_LE(maxChannelDifference(Magick::Image(output), expected.magick()), 1.0);
    EXPECT_GE(maxChannelDifference(Magick::Image(output), Magick::Image(input)), 20.0);
    EXPECT_GT(greyDeviation(screenshotDir() + "/colour-preview.png"), 5.0);

    const std::string saved = readFile(dir.file("first.txt"));
    EXPECT_NE(saved.find("redSaturation = -100"), std::string::npos) << saved;
    expectReopensAs(dir, workspace, saved);
}

// A photographer tones a tagged photo, strips its data before publishing,
// and moves the original away once its result is written.
TEST(ProgramEndToEnd, StrippedResultIsWrittenAndTheOriginalMovesToItsFolder)
{
    TempDir dir;
    const std::string input = writeTaggedJpeg(dir);
    const std::string out = dir.file("out");
    const std::string done = dir.file("done");
    makeDirs(done, 0755);
    const std::string shots = screenshotDir();

    const ProgramRun run = runProgram(dir, "strip",
                               "wait-window\n"
                               "add-job sepia\n"
                               "add-job strip\n"
                               "add-job move\n"
                               "set 2 folder " + done + "\n"
                               "set 3 folder " + out + "\n"
                               "select-image 0\n"
                               "wait-preview\n"
                               "screenshot preview " + shots + "/sepia-preview.png\n"
                               "process\n"
                               "dump " + dir.file("after.txt") + "\n"
                               "answer no\n"
                               "exit\n",
                               "'" + input + "'");
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_NE(run.errors.find("message: Finished processing: Finished processing 1 image"), std::string::npos)
        << run.errors;

    const std::string written = out + "/photo-processed.jpg";
    ASSERT_TRUE(fileExists(written));
    EXPECT_EQ(metadataOf(written), "");
    // Sepia tones: warm, and the preview shows the photo toned.
    const Magick::ColorRGB middle = Magick::Image(written).pixelColor(225, 150);
    EXPECT_GT(middle.red(), middle.blue());
    EXPECT_GT(centralChroma(shots + "/sepia-preview.png"), 5.0);

    EXPECT_FALSE(fileExists(input));
    EXPECT_EQ(metadataOf(done + "/photo.jpg"), "comment exif gps icc iptc xmp");
    // The queue shows the input where it went.
    EXPECT_NE(readFile(dir.file("after.txt")).find("image: " + realPath(done) + "/photo.jpg"), std::string::npos)
        << readFile(dir.file("after.txt"));
}

namespace {

// The pictures of writePhonePortrait on a screen grab, largest first, each
// as it stands: the areas of its grey, the pixels of each joined to their
// neighbours, cut out with their corners.
std::vector<std::string> photosOnScreen(const std::string& grab)
{
    Magick::Image screen(grab);
    screen.type(Magick::TrueColorType);
    const size_t w = screen.columns();
    const size_t h = screen.rows();
    std::vector<unsigned char> rgb(w * h * 3);
    screen.write(0, 0, w, h, "RGB", Magick::CharPixel, rgb.data());
    const auto grey = [&](size_t i) {
        return std::abs(rgb[3 * i] - 128) < 12 && std::abs(rgb[3 * i + 1] - 128) < 12 &&
               std::abs(rgb[3 * i + 2] - 128) < 12;
    };
    std::vector<char> seen(w * h, 0);
    std::vector<std::pair<size_t, std::string>> found;
    for (size_t start = 0; start < w * h; ++start) {
        if (seen[start] || !grey(start)) {
            continue;
        }
        size_t left = w, top = h, right = 0, bottom = 0, count = 0;
        std::vector<size_t> stack{start};
        seen[start] = 1;
        while (!stack.empty()) {
            const size_t i = stack.back();
            stack.pop_back();
            const size_t x = i % w, y = i / w;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
            ++count;
            for (const size_t next :
                 {x > 0 ? i - 1 : i, x + 1 < w ? i + 1 : i, y > 0 ? i - w : i, y + 1 < h ? i + w : i}) {
                if (!seen[next] && grey(next)) {
                    seen[next] = 1;
                    stack.push_back(next);
                }
            }
        }
        if (count >= 400) {
            Magick::Image photo(screen);
            photo.crop(Magick::Geometry(right - left + 1, bottom - top + 1, static_cast<ssize_t>(left),
                                        static_cast<ssize_t>(top)));
            photo.repage();
            found.emplace_back(count, standing(photo));
        }
    }
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<std::string> standings;
    for (const auto& photo : found) {
        standings.push_back(photo.second);
    }
    return standings;
}

} // namespace

// A phone's portrait as a photographer delivers it: a web copy (the web
// option strips the camera's record) and a 16-bit print TIFF. Both stand as
// a viewer shows them, the web copy carries no thumbnail of the stored
// picture, the TIFF keeps the capture date, the camera and the copyright,
// and the queue's thumbnail and the preview show the photo upright.
TEST(ProgramEndToEnd, APhonePortraitIsDeliveredUprightWithItsRecordWhereItStays)
{
    TempDir dir;
    const std::string input = writePhonePortrait(dir);
    const std::string out = dir.file("out");
    const std::string shots = screenshotDir();

    const ProgramRun run = runProgram(dir, "portrait",
                               "wait-window\n"
                               "add-job output\n"
                               "set 0 type JPEG\n"
                               "set 0 filename [name]-web.jpg\n"
                               "set 0 folder " + out + "\n"
                               "set 0 optimizeForWeb 1\n"
                               "set 0 fitWidth 192\n"
                               "set 1 type TIFF\n"
                               "set 1 depth 16bits\n"
                               "set 1 filename [name]-print.tiff\n"
                               "set 1 folder " + out + "\n"
                               "select-image 0\n"
                               "wait-preview\n"
                               "screenshot window " + shots + "/portrait-window.png\n"
                               "process\n"
                               "answer no\n"
                               "exit\n",
                               "'" + input + "'");
    ASSERT_EQ(run.status, 0) << run.errors;

    const std::string web = out + "/portrait-web.jpg";
    const std::string print = out + "/portrait-print.tiff";
    ASSERT_TRUE(fileExists(web));
    ASSERT_TRUE(fileExists(print));
    EXPECT_EQ(shownStanding(dir, web), "upright");
    EXPECT_EQ(shownStanding(dir, print), "upright");
    EXPECT_EQ(exifFields(web, {"Orientation", "ThumbnailImage", "DateTimeOriginal"}),
              (std::vector<std::string>{"", "", ""}));
    EXPECT_EQ(exifFields(print, {"DateTimeOriginal", "Model", "EXIF:Copyright", "ThumbnailImage"}),
              (std::vector<std::string>{"2023:05:06 07:08:09", "PhoneCamera", "(c) A. Photographer", ""}));

    // The preview, then the thumbnail.
    EXPECT_EQ(photosOnScreen(shots + "/portrait-window.png"), (std::vector<std::string>{"upright", "upright"}));
}

// "Convert to JPEG and delete the originals" over a folder that holds a
// JPEG and a PNG of one name: neither original is lost, not to the result
// written in place of the JPEG, nor to the other image's result, and the
// run counts both as skipped.
TEST(ProgramEndToEnd, ConvertingAndDeletingNeverLosesAnOriginalToAResultOfTheRun)
{
    TempDir dir;
    const std::string photos = dir.file("photos");
    makeDirs(photos, 0755);
    const std::string jpeg = writeInput(photos + "/a.jpg", 24, 16);
    const std::string png = writeInput(photos + "/a.png", 20, 12);
    const std::string other = writeInput(photos + "/b.png", 16, 10);
    const std::string jpegBytes = readFile(jpeg);
    const std::string pngBytes = readFile(png);

    const ProgramRun run = runProgram(dir, "convert",
                               "wait-window\n"
                               "add-job delete\n"
                               "set 1 type JPEG\n"
                               "set 1 filename [name].jpg\n"
                               "set 1 overwrite 1\n"
                               "process\n"
                               "answer no\n"
                               "exit\n",
                               "'" + jpeg + "' '" + png + "' '" + other + "'");
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_NE(run.errors.find("message: Finished processing: Finished processing 3 images in "), std::string::npos)
        << run.errors;
    EXPECT_NE(run.errors.find(". 1 image was written, 2 were skipped."), std::string::npos) << run.errors;

    EXPECT_EQ(readFile(jpeg), jpegBytes);
    EXPECT_EQ(readFile(png), pngBytes);
    // The image without a clash is converted, and only then its original goes.
    const Magick::Image converted(photos + "/b.jpg");
    EXPECT_EQ(converted.magick(), "JPEG");
    EXPECT_EQ(converted.size(), Magick::Geometry(16, 10));
    std::vector<std::string> left = folderEntries(photos);
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"a.jpg", "a.png", "b.jpg"}));
}

TEST(ProgramEndToEnd, ASecondStartWhileTheFirstRunsIsRefused)
{
    TempDir dir;
    const std::string ready = dir.file("ready");
    const std::string release = dir.file("release");
    BackgroundRun firstRun(dir, "first", "wait-window\ntouch " + ready + "\nwait-file " + release + "\nexit\n", "");
    EXPECT_TRUE(waitForFile(ready));

    const std::string image = writeInput(dir.file("c.png"), 16, 16);
    const ProgramRun second = runProgram(dir, "second", "wait-window\nexit\n", "'" + image + "'");
    writeTextFile(release, "\n");
    const ProgramRun first = firstRun.finish();

    EXPECT_NE(second.status, 0);
    EXPECT_NE(second.errors.find("Another program instance is already running, aborting."), std::string::npos)
        << second.errors;
    EXPECT_EQ(first.status, 0) << first.errors;
}

namespace {

// The parent of the process, from its status line ("pid (name) state ppid ...").
pid_t parentOf(pid_t pid)
{
    const std::string stat = readFile("/proc/" + std::to_string(pid) + "/stat");
    const size_t name = stat.rfind(')');
    if (name == std::string::npos) {
        return 0;
    }
    std::istringstream rest(stat.substr(name + 1));
    std::string state;
    long parent = 0;
    rest >> state >> parent;
    return static_cast<pid_t>(parent);
}

// The state letter of the process ('Z' once dead and not reaped), 0 when it has gone.
char stateOf(pid_t pid)
{
    const std::string stat = readFile("/proc/" + std::to_string(pid) + "/stat");
    const size_t name = stat.rfind(')');
    return name == std::string::npos || name + 2 >= stat.size() ? 0 : stat[name + 2];
}

} // namespace

// A start while an earlier one holds the lock is refused; one after the
// earlier was killed starts, even while its parent has not reaped it yet
// (its process id still names a process then, a zombie).
TEST(ProgramEndToEnd, ASecondStartIsRefusedWhileTheFirstLivesAndNotOnceItIsKilled)
{
    const struct
    {
        const char* name;
        bool kill;
    } cases[] = {{"alive", false}, {"killed", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string pidFile = dir.file("pid");
        const std::string release = dir.file("release");
        BackgroundRun firstRun(dir, "first", "wait-window\npid " + pidFile + "\nwait-file " + release + "\nexit\n", "");
        ASSERT_TRUE(waitForFile(pidFile));
        const pid_t first = static_cast<pid_t>(std::stol(readFile(pidFile)));
        const pid_t parent = parentOf(first);
        ASSERT_GT(parent, 1);
        if (c.kill) {
            // The parent cannot reap the program while it is stopped.
            ASSERT_EQ(kill(parent, SIGSTOP), 0);
            ASSERT_EQ(kill(first, SIGKILL), 0);
            for (int i = 0; i < 200 && stateOf(first) != 'Z'; ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(25));
            }
            EXPECT_EQ(stateOf(first), 'Z');
        }
        const ProgramRun second = runProgram(dir, "second", "wait-window\nexit\n", "");
        if (c.kill) {
            kill(parent, SIGCONT);
        }
        writeTextFile(release, "\n");
        const ProgramRun ended = firstRun.finish();
        const bool refused = second.errors.find("Another program instance is already running") != std::string::npos;
        EXPECT_EQ(refused, !c.kill) << second.errors;
        EXPECT_EQ(second.status == 0, c.kill) << second.errors;
        EXPECT_EQ(ended.status == 0, !c.kill) << ended.errors;
    }
}

TEST(ProgramEndToEnd, PhotosAreCutToThreeByTwoAndFitIntoTheBoxAndTheJobsReopen)
{
    TempDir dir;
    const std::string square = writeInput(dir.file("square.png"), 2400, 2400);
    const std::string portrait = writeInput(dir.file("portrait.png"), 1000, 1600);
    const std::string out = dir.file("out");
    const std::string workspace = dir.file("sizes.qrs");

    const ProgramRun first = runProgram(dir, "first",
                                 "wait-window\n"
                                 "add-job aspectCrop\n"
                                 "set 0 width 3\n"
                                 "set 0 height 2\n"
                                 "add-job resize\n"
                                 "set 1 width 1920\n"
                                 "set 1 height 1920\n"
                                 "set 1 onlyShrink 1\n"
                                 "set 2 folder " + out + "\n"
                                 "wait-preview\n"
                                 "screenshot preview " + screenshotDir() + "/preview-aspect-crop.png\n"
                                 "process\n"
                                 "save " + workspace + "\n"
                                 "dump " + dir.file("first.txt") + "\n"
                                 "exit\n",
                                 "'" + square + "' '" + portrait + "'");
    ASSERT_EQ(first.status, 0) << first.errors;

    // The square turns landscape; the portrait keeps its orientation and,
    // smaller than the box, its size.
    const struct
    {
        std::string path;
        size_t width;
        size_t height;
    } outputs[] = {{out + "/square-processed.png", 1920, 1280}, {out + "/portrait-processed.png", 1000, 1500}};
    for (const auto& output : outputs) {
        ASSERT_TRUE(fileExists(output.path)) << output.path;
        Magick::Image written;
        written.ping(output.path);
        EXPECT_EQ(written.columns(), output.width) << output.path;
        EXPECT_EQ(written.rows(), output.height) << output.path;
    }

    const std::string saved = readFile(dir.file("first.txt"));
    EXPECT_NE(saved.find("job: aspectCrop\n  anchorX = center\n  anchorY = center\n  enabled = 1\n  height = 2.000000\n"
                         "  orientAware = 1\n  width = 3.000000\n"),
              std::string::npos)
        << saved;
    expectReopensAs(dir, workspace, saved);
}

TEST(ProgramEndToEnd, TwoPhotosOnAScanAreWrittenAsTwoTrimmedFiles)
{
    TempDir dir;
    const std::string scan = dir.file("scan.png");
    Magick::Image sheet(Magick::Geometry(600, 450), Magick::Color("white"));
    sheet.composite(gradientImage(200, 150), 50, 75, Magick::OverCompositeOp);
    sheet.composite(gradientImage(150, 175), 350, 200, Magick::OverCompositeOp);
    sheet.write(scan);
    runCommand("touch -d '1 hour ago' '" + scan + "'");
    const std::string out = dir.file("out");

    const ProgramRun run = runProgram(dir, "scan",
                                      "wait-window\n"
                                      "add-job multiCropAuto\n"
                                      "set 0 keepBorder 20\n"
                                      "add-job trimAuto\n"
                                      "set 2 folder " + out + "\n"
                                      "menu 6034 1\n"
                                      "wait-preview\n"
                                      "process\n"
                                      "answer no\n"
                                      "exit\n",
                                      "'" + scan + "'");
    ASSERT_EQ(run.status, 0) << run.errors;
    const struct
    {
        const char* name;
        size_t width;
        size_t height;
    } pieces[] = {{"/scan-processed-000.png", 200, 150}, {"/scan-processed-001.png", 150, 175}};
    for (const auto& piece : pieces) {
        ASSERT_TRUE(fileExists(out + piece.name)) << piece.name << "\n" << run.errors;
        const Magick::Image written(out + piece.name);
        // The trim leaves at most a pixel or two of the smoothed edge.
        EXPECT_NEAR(static_cast<double>(written.columns()), piece.width, 4) << piece.name;
        EXPECT_NEAR(static_cast<double>(written.rows()), piece.height, 4) << piece.name;
    }
    EXPECT_FALSE(fileExists(out + "/scan-processed.png"));
}

// A copyright line with the photo's EXIF year in a font this machine lacks,
// and a logo, added and set in the program: its preview shows them, the run
// writes what the engine draws with DejaVu Sans, and the jobs reopen.
TEST(ProgramEndToEnd, ATextWithTheExifYearAndALogoAreStampedAsTheEngineDrawsThem)
{
    TempDir dir;
    // Pale blue: a white photo would be written as a grey one, like its source.
    Magick::Image photo(Magick::Geometry(900, 600), Magick::Color("#e0f0ff"));
    photo.profile("EXIF", Magick::Image(writeExifJpeg(dir.file("exif.jpg"), "2016:08:01 12:30:00")).profile("EXIF"));
    photo.quality(95);
    photo.write(dir.file("photo.jpg"));
    Magick::Image logo(Magick::Geometry(200, 100), Magick::Color("red"));
    logo.write(dir.file("logo.png"));
    const std::string out = dir.file("out");
    const std::string workspace = dir.file("stamp.qrs");

    const ProgramRun first = runProgram(dir, "first",
                                 "wait-window\n"
                                 "add-job text\n"
                                 "set 0 content \xc2\xa9 [exifDateTimeOriginal:%Y] Quorin\n"
                                 "set 0 fontFamily Arial\n"
                                 "set 0 fontSize 48\n"
                                 "set 0 refX right\n"
                                 "set 0 refY bottom\n"
                                 "set 0 posX 30\n"
                                 "set 0 posY 20\n"
                                 "set 0 shadowEnabled 1\n"
                                 "add-job image\n"
                                 "set 1 filename " + dir.file("logo.png") + "\n"
                                 "set 1 scale 50\n"
                                 "set 1 opacity 60\n"
                                 "set 1 posX 10\n"
                                 "set 1 posY 10\n"
                                 "set 2 folder " + out + "\n"
                                 "wait-preview\n"
                                 "screenshot preview " + screenshotDir() + "/preview-text-and-logo.png\n"
                                 "process\n"
                                 "save " + workspace + "\n"
                                 "dump " + dir.file("first.txt") + "\n"
                                 "exit\n",
                                 "'" + dir.file("photo.jpg") + "'");
    ASSERT_EQ(first.status, 0) << first.errors;

    const std::string written = out + "/photo-processed.jpg";
    ASSERT_TRUE(fileExists(written));
    Image expected(dir.file("photo.jpg"));
    TextProcessor text;
    text.content = "\xc2\xa9 2016 Quorin";
    text.fontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    text.fontSize = 48;
    text.refX = 3;
    text.refY = 1;
    text.posX = 30;
    text.posY = 20;
    text.shadowEnabled = true;
    text.run(&expected);
    ImageProcessor stamp;
    stamp.filename = dir.file("logo.png");
    stamp.scale = 0.5;
    stamp.opacity = 0.6;
    stamp.posX = 10;
    stamp.posY = 10;
    stamp.run(&expected);
    ASSERT_EQ(text.errorText() + stamp.errorText(), "");
    EXPECT_LT(rmsDifference(Magick::Image(written), expected.magick()), 2.0);
    // The logo, 60 % opaque, in the top left corner.
    const Magick::ColorRGB logoPixel = Magick::Image(written).pixelColor(60, 35);
    EXPECT_NEAR(logoPixel.green(), 0.4 * 0xf0 / 255.0, 0.03);
    EXPECT_GT(rmsDifference(Magick::Image(written), photo), 5.0);

    const std::string saved = readFile(dir.file("first.txt"));
    EXPECT_NE(saved.find("  fontFamily = Arial\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("  filename = " + dir.file("logo.png") + "\n"), std::string::npos) << saved;
    expectReopensAs(dir, workspace, saved);
}

namespace {

// The names in the folder, sorted.
std::vector<std::string> sortedEntries(const std::string& folder)
{
    std::vector<std::string> names = folderEntries(folder);
    std::sort(names.begin(), names.end());
    return names;
}

bool namedByProcess(const std::string& name, const std::string& pid)
{
    return name.find("-" + pid + "-") != std::string::npos;
}

} // namespace

TEST(ProgramEndToEnd, TheWorkspacesOfAKilledRunComeBackWholeAtTheNextStartWhenTheUserAccepts)
{
    TempDir dir;
    const std::string a = writeInput(dir.file("a.png"), 32, 24);
    const std::string b = writeInput(dir.file("b.png"), 24, 32);
    const std::string c = writeInput(dir.file("c.png"), 16, 16);
    // A data folder of its own: the other tests' starts never see these files.
    const std::string data = dir.file("data");
    const std::string environment = "XDG_DATA_HOME='" + data + "'";
    const std::string recovery = data + "/Quorin/workspace-recovery";

    // Two windows with unsaved changes; once both recovery files are written
    // the program is killed.
    const std::string killedPid = dir.file("killed.pid");
    BackgroundRun killedRun(dir, "killed",
                            "wait-window\n"
                            "add-job brightnessContrast\n"
                            "set 0 brightness 30\n"
                            "override 0 1 brightness -20\n"
                            "set 1 folder " + dir.file("out") + "\n"
                            "new-window\n"
                            "window 1\n"
                            "add-images " + c + "\n"
                            "add-job resize\n"
                            "set 0 width 640\n"
                            "wait-recovery\n"
                            "dump " + dir.file("killed-1.txt") + "\n"
                            "window 0\n"
                            "wait-recovery\n"
                            "dump " + dir.file("killed-0.txt") + "\n"
                            "pid " + killedPid + "\n"
                            "wait-file " + dir.file("never") + "\n",
                            "'" + a + "' '" + b + "'", environment);
    const bool started = waitForFile(killedPid);
    if (started) {
        kill(std::stoi(readFile(killedPid)), SIGKILL);
    }
    const ProgramRun killed = killedRun.finish();
    ASSERT_TRUE(started) << killed.errors;
    EXPECT_NE(killed.status, 0);
    const std::string pid = std::to_string(std::stoi(readFile(killedPid)));
    const std::vector<std::string> left = sortedEntries(recovery);
    ASSERT_EQ(left.size(), 2u);
    for (const std::string& name : left) {
        EXPECT_TRUE(namedByProcess(name, pid)) << name;
    }
    const std::vector<std::string> workspaces = {readFile(dir.file("killed-0.txt")), readFile(dir.file("killed-1.txt"))};
    EXPECT_NE(workspaces[0].find("image 1: brightness = -20"), std::string::npos) << workspaces[0];
    EXPECT_NE(workspaces[1].find("job: resize"), std::string::npos) << workspaces[1];

    // A damaged file and one that is no workspace lie among them.
    writeTextFile(recovery + "/damaged.quorinrecovery", "not a workspace");
    writeTextFile(dir.file("preset.xml"), "<?xml version=\"1.0\"?><preset><jobs/></preset>");
    ASSERT_EQ(runCommand("gzip -c '" + dir.file("preset.xml") + "' > '" + recovery + "/list.quorinrecovery'"), 0);
    const std::vector<std::string> offered = sortedEntries(recovery);
    ASSERT_EQ(offered.size(), 4u);

    // Declined, the start goes on with a fresh window and every file stays.
    const ProgramRun declined = runProgram(dir, "declined",
                                           "answer cancel\n"
                                           "wait-window\n"
                                           "dump " + dir.file("declined.txt") + "\n"
                                           "exit\n",
                                           "", environment);
    ASSERT_EQ(declined.status, 0) << declined.errors;
    EXPECT_NE(declined.errors.find("message: Recovery: The application detected that Quorin wasn't closed correctly "
                                   "last time. Do you want to recover previous session?"),
              std::string::npos)
        << declined.errors;
    EXPECT_EQ(readFile(dir.file("declined.txt")).find("image: "), std::string::npos);
    EXPECT_EQ(sortedEntries(recovery), offered);

    // Accepted, each workspace comes back whole in a window of its own,
    // marked unsaved, its file taken over by the window.
    const std::string acceptedPid = dir.file("accepted.pid");
    const std::string release = dir.file("release");
    BackgroundRun acceptedRun(dir, "accepted",
                              "answer ok\n"
                              "wait-window\n"
                              "dump " + dir.file("accepted-0.txt") + "\n"
                              "window 1\n"
                              "dump " + dir.file("accepted-1.txt") + "\n"
                              "pid " + acceptedPid + "\n"
                              "wait-file " + release + "\n"
                              "answer no\n"
                              "answer no\n"
                              "exit\n",
                              "", environment);
    const bool restored = waitForFile(acceptedPid);
    const std::vector<std::string> taken = sortedEntries(recovery);
    const std::string newPid = restored ? std::to_string(std::stoi(readFile(acceptedPid))) : std::string();
    writeTextFile(release, "\n");
    const ProgramRun accepted = acceptedRun.finish();
    ASSERT_TRUE(restored) << accepted.errors;
    ASSERT_EQ(accepted.status, 0) << accepted.errors;
    std::vector<std::string> back = {readFile(dir.file("accepted-0.txt")), readFile(dir.file("accepted-1.txt"))};
    std::vector<std::string> before = workspaces;
    std::sort(back.begin(), back.end());
    std::sort(before.begin(), before.end());
    EXPECT_EQ(back, before);
    for (const std::string& workspace : back) {
        EXPECT_EQ(workspace.rfind("title: Quorin - Untitled workspace *\nmodified: 1\n", 0), 0u) << workspace;
    }
    ASSERT_EQ(taken.size(), 4u);
    int ownedByTheNewRun = 0;
    for (const std::string& name : taken) {
        EXPECT_FALSE(namedByProcess(name, pid)) << name;
        ownedByTheNewRun += namedByProcess(name, newPid) ? 1 : 0;
    }
    EXPECT_EQ(ownedByTheNewRun, 2);
    // Closed without saving, the windows delete their own files; the refused ones stay.
    EXPECT_EQ(sortedEntries(recovery), (std::vector<std::string>{"damaged.quorinrecovery", "list.quorinrecovery"}));
}
