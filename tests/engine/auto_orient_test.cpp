// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <wx/log.h>

#include "main/cascades.h"
#include "main/platform.h"
#include "main/processor_manager.h"
#include "processors/auto_orient.h"
#include "processors/output.h"
#include "support/fixtures.h"

namespace {

// The astronaut portrait turned clockwise by the angle, as a camera held on
// its side would take it.
Magick::Image astronautTurned(double angle)
{
    Magick::Image image(testPhotoPath("astronaut.png"));
    image.rotate(angle);
    // Turning can leave a page offset on the image. It is cleared so that the source starts at 0
    // and the offset checked on the result comes from the processor.
    image.repage();
    return image;
}

// How far the image is from the upright portrait, on the 0..255 scale.
double distanceFromUpright(const Magick::Image& image)
{
    return maxChannelDifference(image, Magick::Image(testPhotoPath("astronaut.png")));
}

// Runs the processor on an image made from the source and returns the result. The error is checked
// with EXPECT, since ASSERT cannot be used in a function that returns a value.
Magick::Image orientedBy(AutoOrientProcessor& processor, const Magick::Image& source)
{
    Image image(source);
    processor.run(&image);
    EXPECT_EQ(processor.errorText(), "");
    return image.magick();
}

// A JPEG of a 64 x 48 gradient whose camera recorded orientation 6 (the
// camera turned a quarter clockwise).
std::string writeTurnedJpeg(const std::string& path)
{
    writeExifJpeg(path, "2021:06:01 10:00:00");
    // Needs exiftool on the path. With -n the 6 is taken as the raw number, and
    // -overwrite_original keeps a backup from being left in the folder. When the command fails,
    // the check is reported but the path is still returned.
    EXPECT_EQ(runCommand("exiftool -q -overwrite_original -n -Orientation=6 '" + path + "'"), 0);
    return path;
}

// A grey image whose border third on one side is bright.
Magick::Image brightSide(const char* side)
{
    // The thirds are 80 columns wide and 60 rows high, and the rectangles' corners are inclusive:
    // rows 0 to 59 make the top third.
    Magick::Image image(Magick::Geometry(240, 180), Magick::Color("gray30"));
    image.fillColor(Magick::Color("gray90"));
    // Compared as a string, since == on two char pointers would compare addresses. A name that
    // matches no side, such as "none", leaves the image evenly grey.
    const std::string where = side;
    if (where == "top") {
        image.draw(Magick::DrawableRectangle(0, 0, 239, 59));
    } else if (where == "left") {
        image.draw(Magick::DrawableRectangle(0, 0, 79, 179));
    } else if (where == "bottom") {
        image.draw(Magick::DrawableRectangle(0, 120, 239, 179));
    } else if (where == "right") {
        image.draw(Magick::DrawableRectangle(160, 0, 239, 179));
    }
    return image;
}

// The mean brightness of row 0 from 0 to 1: about 0.9 where the bright third lies along the top,
// about 0.3 where the row is plain grey.
double topRowMean(const Magick::Image& image)
{
    double sum = 0;
    for (size_t x = 0; x < image.columns(); ++x) {
        sum += Magick::ColorGray(image.pixelColor(x, 0)).shade();
    }
    return sum / static_cast<double>(image.columns());
}

} // namespace

TEST(AutoOrient, PortraitOnItsSideIsPutUprightByItsFace)
{
    // The turn of 0 checks that a portrait already upright is left as it is.
    for (const double turn : {0.0, 90.0, 180.0, 270.0}) {
        AutoOrientProcessor orient;
        orient.detectFaces = true;
        const Magick::Image result = orientedBy(orient, astronautTurned(turn));
        // Quarter turns move pixels without mixing them, so the limit can be below one step of
        // 255.
        EXPECT_LT(distanceFromUpright(result), 1.0) << "turned by " << turn;
        EXPECT_EQ(result.page().xOff(), 0);
    }
}

TEST(AutoOrient, CameraOrientationTurnsTheImageAndIsWrittenAsUpright)
{
    TempDir folder;
    const std::string input = writeTurnedJpeg(folder.file("turned.jpg"));
    // What a viewer obeying orientation 6 would show: the 64 x 48 gradient turned a quarter
    // clockwise, 48 wide and 64 high.
    Magick::Image upright = gradientImage(64, 48);
    upright.rotate(90);
    const struct
    {
        const char* name;
        bool useExif;
        bool detectSkies;
        // The width alone tells whether the pixels were turned: 48 after a quarter turn, 64
        // without one.
        size_t width;
        // Whether viewers may still turn the written file by its record.
        bool turnedByViewers;
    } cases[] = {
        {"camera", true, false, 48, false},
        {"camera ignored", false, false, 64, true},
        // The sky decides instead of the camera: what is written stands.
        {"sky instead of camera", false, true, 64, false},
    };
    for (const auto& c : cases) {
        AutoOrientProcessor orient;
        orient.useExifProfile = c.useExif;
        orient.detectSkies = c.detectSkies;
        OutputProcessor output;
        // The output name is the same for each case, so each gets a folder of its own. Nothing
        // here creates it; the output step has to.
        output.folder = folder.path() + "/" + c.name;
        ProcessorManager manager(input);
        manager.addProcessors({&orient, &output});
        manager.process();
        ASSERT_EQ(manager.lastError(), "") << c.name;
        const Magick::Image written(output.folder + "/turned-processed.jpg");
        EXPECT_EQ(written.columns(), c.width) << c.name;
        if (c.turnedByViewers) {
            // This is orientation 6 under its Magick name: the pixels were not turned, so the
            // record must survive for viewers to act on.
            EXPECT_EQ(written.orientation(), Magick::RightTopOrientation) << c.name;
        } else {
            // Both values mean that a viewer turns nothing: either the record says upright or
            // there is none. A surviving 6 would turn the pixels a second time.
            EXPECT_TRUE(written.orientation() == Magick::TopLeftOrientation ||
                        written.orientation() == Magick::UndefinedOrientation)
                << c.name;
        }
    }
    const Magick::Image camera(folder.path() + "/camera/turned-processed.jpg");
    // The pixels have been through lossy JPEG coding, so some difference is allowed; a turn the
    // wrong way would be far beyond it.
    EXPECT_LT(maxChannelDifference(camera, upright), 8.0);
}

TEST(AutoOrient, PreviewTurnsByTheCameraOnlyWhateverTheDetections)
{
    TempDir folder;
    const std::string input = writeTurnedJpeg(folder.file("turned.jpg"));
    AutoOrientProcessor orient;
    orient.detectFaces = true;
    orient.detectBodies = true;
    orient.detectSkies = true;
    // Loaded from the path, so that the camera's record comes along with the pixels.
    Image camera(input);
    orient.runPreview(&camera, 0.5);
    EXPECT_EQ(camera.magick().columns(), 48u);
    // A full run with face detection would put this portrait upright. The preview must return it
    // unchanged, still on its side.
    Image portrait(astronautTurned(90));
    orient.runPreview(&portrait, 0.5);
    EXPECT_EQ(maxChannelDifference(portrait.magick(), astronautTurned(90)), 0.0);
}

TEST(AutoOrient, BrightestBorderThirdIsTurnedToTheTop)
{
    const struct
    {
        const char* side;
        // The clockwise turn that brings the bright side to the top: the left edge gets there by
        // 90 degrees, the right one by 270. Without a bright side the means are equal and the
        // image stays.
        double expectedTurn;
    } cases[] = {{"top", 0}, {"left", 90}, {"bottom", 180}, {"right", 270}, {"none", 0}};
    for (const auto& c : cases) {
        const Magick::Image source = brightSide(c.side);
        AutoOrientProcessor orient;
        orient.detectSkies = true;
        const Magick::Image result = orientedBy(orient, source);
        Magick::Image expected = source;
        expected.rotate(c.expectedTurn);
        EXPECT_EQ(maxChannelDifference(result, expected), 0.0) << c.side;
    }
    // Equal means: top before left, left before bottom; black stays.
    Magick::Image leftAndBottom = brightSide("left");
    leftAndBottom.fillColor(Magick::Color("gray90"));
    // Now the left and the bottom third are both wholly bright, while the top third is bright in
    // its first 80 of 240 columns, so the tie is between left and bottom.
    leftAndBottom.draw(Magick::DrawableRectangle(0, 120, 239, 179));
    AutoOrientProcessor orient;
    orient.detectSkies = true;
    EXPECT_GT(topRowMean(orientedBy(orient, leftAndBottom)), 0.8);
    // The bright top row alone would not show which side won, since a half turn for the bottom
    // gives one too. The width does: 180 after a quarter turn for the left, 240 after a half turn.
    EXPECT_EQ(orientedBy(orient, leftAndBottom).columns(), 180u);
    const Magick::Image black(Magick::Geometry(240, 180), Magick::Color("black"));
    EXPECT_EQ(orientedBy(orient, black).columns(), 240u);
}

TEST(AutoOrient, FaceFoundBeforeTheSkyDecides)
{
    // The bright left third turns the portrait by a quarter where only the
    // sky is looked for.
    Magick::Image portrait(testPhotoPath("astronaut.png"));
    portrait.fillColor(Magick::Color("white"));
    portrait.draw(Magick::DrawableRectangle(0, 0, 60, 511));
    AutoOrientProcessor skyOnly;
    skyOnly.detectSkies = true;
    // The control: it proves that the white strip is enough to turn the portrait, so the unchanged
    // result below is due to the face.
    EXPECT_GT(maxChannelDifference(orientedBy(skyOnly, portrait), portrait), 100.0) << "the sky alone turns it";
    AutoOrientProcessor orient;
    orient.detectFaces = true;
    orient.detectSkies = true;
    EXPECT_EQ(maxChannelDifference(orientedBy(orient, portrait), portrait), 0.0);
}

TEST(AutoOrient, ClonesDetectAtOnceOnTheSharedClassifiers)
{
    AutoOrientProcessor orient;
    orient.detectFaces = true;
    orient.detectBodies = true;
    const Magick::Image turned = astronautTurned(90);
    std::vector<std::unique_ptr<Processor>> clones;
    std::vector<std::unique_ptr<Image>> images;
    // Each thread works on its own clone and its own image, which leaves what the clones share
    // underneath as the thing tested. Both vectors are filled before the first thread starts, so
    // they do not move while the threads read them.
    for (int i = 0; i < 3; ++i) {
        clones.emplace_back(orient.clone());
        images.emplace_back(new Image(turned));
    }
    // Two preview workers and a batch run at the same time.
    std::vector<std::thread> workers;
    workers.emplace_back([&] { clones[0]->run(images[0].get()); });
    workers.emplace_back([&] { clones[1]->runPreview(images[1].get(), 1.0); });
    workers.emplace_back([&] { clones[2]->run(images[2].get()); });
    // The lambdas hold references to the vectors, so the threads must end before the results are
    // read and before the vectors go out of scope.
    for (std::thread& worker : workers) {
        worker.join();
    }
    // 0 and 2 were full runs and must be upright; 1 was a preview, which ignores the detections
    // and so must be unchanged.
    for (int i : {0, 2}) {
        EXPECT_EQ(clones[i]->errorText(), "");
        EXPECT_LT(distanceFromUpright(images[i]->magick()), 1.0) << i;
    }
    EXPECT_EQ(maxChannelDifference(images[1]->magick(), turned), 0.0);
}

// Counts the warnings logged while it is the active target.
class WarningCount : public wxLog
{
public:
    int count = 0;

protected:
    void DoLogRecord(wxLogLevel level, const wxString&, const wxLogRecordInfo&) override
    {
        // Messages of other levels pass without being counted, so the total stands for warnings
        // alone.
        count += level == wxLOG_Warning ? 1 : 0;
    }
};

// In a process of its own, whose classifiers were never loaded: the
// resources folder has one cascade file missing and one altered.
void orientWithDamagedCascades(const std::string& resources, const std::string& input)
{
    // Has to be set before the first run, because the classifiers are loaded once and then kept.
    setenv("QUORIN_RESOURCES", resources.c_str(), 1);
    WarningCount* warnings = new WarningCount;
    // SetActiveTarget hands back the previous target, which then belongs to the caller and is
    // deleted here.
    delete wxLog::SetActiveTarget(warnings);
    // The second run must work like the first but add no warnings, so the count after the loop is
    // still 2.
    for (int run = 0; run < 2; ++run) {
        AutoOrientProcessor orient;
        orient.detectFaces = true;
        orient.detectBodies = true;
        Image image(input);
        orient.run(&image);
        // The source is 64 wide, so 48 shows that the camera's record was still applied. Exit code
        // 1 stands for a failed run, 2 for a wrong number of warnings.
        if (!orient.errorText().empty() || image.magick().columns() != 48) {
            std::exit(1);
        }
    }
    // One warning for each damaged file, at the first load only.
    std::exit(warnings->count == 2 ? 0 : 2);
}

TEST(AutoOrientDeathTest, DamagedCascadeFilesAreSkippedAndTheCameraStillTurnsTheImage)
{
    // In this style the child process starts the test program anew and goes through this test up
    // to the EXPECT_EXIT. That gives it classifiers not yet loaded by other tests, and a folder
    // and files of its own.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TempDir folder;
    const std::string input = writeTurnedJpeg(folder.file("turned.jpg"));
    const std::string resources = folder.file("resources");
    // copy_file creates no folders, so the subfolder must exist before the copying starts.
    std::filesystem::create_directories(resources + "/misc");
    for (const CascadeFile& file : kCascadeFiles) {
        std::filesystem::copy_file(executableDir() + "/" + file.name, resources + "/" + file.name);
    }
    std::filesystem::remove(resources + "/" + kCascadeFiles[1].name);
    // The missing file and this one, longer by a single space, are the two damaged ones. The
    // altered file is still there and readable, so only a look at its content can tell it from the
    // right one.
    writeTextFile(resources + "/" + kCascadeFiles[3].name,
                  readFile(executableDir() + "/" + kCascadeFiles[3].name) + " ");
    EXPECT_EXIT(orientWithDamagedCascades(resources, input), testing::ExitedWithCode(0), "");
}
