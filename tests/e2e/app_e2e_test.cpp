// The program as a user runs it: the real executable, started with files on
// its command line and driven by a script of commands (QUORIN_TEST_SCRIPT)
// that acts through its windows; the results are read from the disk.
#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <Magick++.h>
#include <gtest/gtest.h>

#include "main/platform.h"
#include "support/fixtures.h"
#include "support/tagged_photos.h"

namespace {

std::string programPath()
{
    return executableDir() + "/quorin";
}

// The build folder's screenshots/, kept as artefacts of the run.
std::string screenshotDir()
{
    const std::string dir = executableDir() + "/../screenshots";
    makeDirs(dir, 0755);
    return normalizePath(dir);
}

struct ProgramRun
{
    int status = -1;
    std::string errors;
};

// Starts the program with the script and the arguments, and waits until it ends.
ProgramRun runProgram(const TempDir& dir, const std::string& name, const std::string& script, const std::string& arguments)
{
    const std::string scriptPath = dir.file(name + ".script");
    const std::string errorPath = dir.file(name + ".stderr");
    writeTextFile(scriptPath, script);
    ProgramRun run;
    run.status = runCommand("QUORIN_TEST_SCRIPT='" + scriptPath + "' timeout 300 '" + programPath() + "' " +
                            arguments + " > /dev/null 2> '" + errorPath + "'");
    run.errors = readFile(errorPath);
    return run;
}

// An input photo written an hour ago, as users bring them.
std::string writeInput(const std::string& path, size_t width, size_t height)
{
    Magick::Image image = gradientImage(width, height);
    image.write(path);
    runCommand("touch -d '1 hour ago' '" + path + "'");
    return path;
}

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

    const ProgramRun second = runProgram(dir, "second",
                                  "wait-window\n"
                                  "dump " + dir.file("second.txt") + "\n"
                                  "exit\n",
                                  "'" + workspace + "'");
    ASSERT_EQ(second.status, 0) << second.errors;
    EXPECT_EQ(readFile(dir.file("second.txt")), saved);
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

TEST(ProgramEndToEnd, ASecondStartWhileTheFirstRunsIsRefused)
{
    TempDir dir;
    const std::string ready = dir.file("ready");
    const std::string release = dir.file("release");
    ProgramRun first;
    std::thread firstRun([&] {
        first = runProgram(dir, "first", "wait-window\ntouch " + ready + "\nwait-file " + release + "\nexit\n", "");
    });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (!fileExists(ready) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_TRUE(fileExists(ready));

    const std::string image = writeInput(dir.file("c.png"), 16, 16);
    const ProgramRun second = runProgram(dir, "second", "wait-window\nexit\n", "'" + image + "'");
    writeTextFile(release, "\n");
    firstRun.join();

    EXPECT_NE(second.status, 0);
    EXPECT_NE(second.errors.find("Another program instance is already running, aborting."), std::string::npos)
        << second.errors;
    EXPECT_EQ(first.status, 0) << first.errors;
}
