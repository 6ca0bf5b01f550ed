// SPDX-License-Identifier: GPL-3.0-or-later
// The sizing and turning operations as the program uses them: a preview on
// the reduced image decides what the run at full size does, real photos go
// through a batch, and clones render at once as the preview and run workers
// do.
#include <cmath>
#include <functional>
#include <memory>
#include <thread>

#include <gtest/gtest.h>

#include "main/processor_manager.h"
#include "processors/aspect_crop.h"
#include "processors/canvas.h"
#include "processors/crop.h"
#include "processors/flip.h"
#include "processors/mirror.h"
#include "processors/output.h"
#include "processors/resize.h"
#include "processors/rotate.h"
#include "processors/skew.h"
#include "support/fixtures.h"
#include "support/image_checks.h"
#include "support/operation_test_support.h"

namespace {

struct SizingCase
{
    const char* name;
    std::function<Processor*()> processor;
};

void PrintTo(const SizingCase& c, std::ostream* out)
{
    *out << c.name;
}

const SizingCase sizingCases[] = {
    {"crop", make<CropProcessor>([](auto& p) { p.left = 301; p.top = 199; p.width = 903; p.height = 702; })},
    {"trim", make<CropProcessor>([](auto& p) { p.left = 50; p.rightRel = 0.1; p.topRel = 0.05; p.bottom = 33; })},
    {"aspect_crop", make<AspectCropProcessor>([](auto& p) {
         p.width = 3; p.height = 2; p.orientAware = true; p.anchorY = Bottom;
     })},
    {"canvas", make<CanvasProcessor>([](auto& p) {
         p.left = 101; p.top = 42; p.rightRel = 0.1; p.width = 2403; p.anchorX = Right;
     })},
    {"resize_to_a_width", make<ResizeProcessor>([](auto& p) { p.width = 803; })},
    {"resize_by_factor", make<ResizeProcessor>([](auto& p) { p.widthFactor = 0.3; p.heightFactor = 0.3; })},
    {"rotate", make<RotateProcessor>([](auto& p) { p.degrees = 30; })},
    {"skew", make<SkewProcessor>([](auto& p) { p.xDegrees = 10; p.yDegrees = 5; })},
    {"flip", make<FlipProcessor>()},
    {"mirror", make<MirrorProcessor>()},
};

class SizingPreview : public testing::TestWithParam<SizingCase>
{
};

// The result of the one processor over the file, at full size or as the
// preview renders it; the manager keeps the image.
Image* render(ProcessorManager& manager, Processor* processor, bool preview)
{
    manager.addProcessor(processor);
    Image* result = nullptr;
    if (preview) {
        manager.renderSteps(-1, true);
        EXPECT_TRUE(manager.stepResult(&result, 0, false));
    } else {
        manager.process();
        EXPECT_TRUE(manager.result(&result, false));
    }
    EXPECT_EQ(manager.processors()[0]->errorText(), "");
    return result;
}

} // namespace

// The reduced copy's result, scaled up, has the full-size result's size and
// shows the same places of the picture, within one pixel of the preview.
TEST_P(SizingPreview, APreviewDecidesWhatTheFullSizeRunDoes)
{
    TempDir dir;
    const std::string input = dir.file("in.png");
    Magick::Image picture = coordinateImage(2000, 1500);
    picture.depth(16);
    picture.write(input);

    std::unique_ptr<Processor> processor(GetParam().processor());
    ProcessorManager full(input);
    ProcessorManager reduced(input);
    const Image* fullResult = render(full, processor.get(), false);
    const Image* previewResult = render(reduced, processor.get(), true);
    ASSERT_TRUE(fullResult != nullptr && previewResult != nullptr);
    const double s = reduced.previewScale();
    ASSERT_DOUBLE_EQ(s, 0.25);

    Magick::Image big = const_cast<Image*>(fullResult)->magick();
    Magick::Image small = const_cast<Image*>(previewResult)->magick();
    // The library's turns pad the canvas by a pixel or two at any size.
    EXPECT_NEAR(static_cast<double>(small.columns()), big.columns() * s, 2.0);
    EXPECT_NEAR(static_cast<double>(small.rows()), big.rows() * s, 2.0);

    // The preview's result scaled up to the full-size one shows the same
    // places of the picture where both show it, within one pixel of the
    // reduced image.
    const double scaleX = static_cast<double>(big.columns()) / small.columns();
    const double scaleY = static_cast<double>(big.rows()) / small.rows();
    for (const double at : {0.3, 0.45, 0.5, 0.62}) {
        const size_t px = static_cast<size_t>(small.columns() * at);
        const size_t py = static_cast<size_t>(small.rows() * at);
        const size_t fx = static_cast<size_t>(std::lround((px + 0.5) * scaleX - 0.5));
        const size_t fy = static_cast<size_t>(std::lround((py + 0.5) * scaleY - 0.5));
        const Origin seen = originOf(small, px, py);
        const Origin expected = originOf(big, fx, fy);
        SCOPED_TRACE(testing::Message() << "at " << at);
        EXPECT_NEAR(seen.x, expected.x, 1.0 / s);
        EXPECT_NEAR(seen.y, expected.y, 1.0 / s);
    }
}

INSTANTIATE_TEST_SUITE_P(Operations, SizingPreview, testing::ValuesIn(sizingCases),
                         [](const testing::TestParamInfo<SizingCase>& info) { return std::string(info.param.name); });

// Clones of one template render copies of one image at once, as the two
// preview workers and the run's worker do; each gets what it would alone.
TEST_P(SizingPreview, ClonesRenderAtOnceAsTheyWouldAlone)
{
    const Magick::Image picture = gradientImage(300, 200);
    std::unique_ptr<Processor> master(GetParam().processor());
    Image alone(picture);
    std::unique_ptr<Processor>(master->clone())->run(&alone);
    const Magick::Image expected = alone.magick();

    const int workers = 3;
    std::vector<std::unique_ptr<Processor>> clones;
    std::vector<std::unique_ptr<Image>> images;
    for (int i = 0; i < workers; ++i) {
        clones.emplace_back(master->clone());
        images.emplace_back(new Image(picture));
    }
    std::vector<std::thread> threads;
    for (int i = 0; i < workers; ++i) {
        threads.emplace_back([&clones, &images, i] {
            if (i == 0) {
                clones[i]->run(images[i].get());
            } else {
                clones[i]->runPreview(images[i].get(), 1.0);
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    for (int i = 0; i < workers; ++i) {
        EXPECT_EQ(clones[i]->errorText(), "");
        EXPECT_EQ(maxChannelDifference(images[i]->magick(), expected), 0.0) << i;
    }
}

// "Crop every photo to 3:2 and fit the batch into 1920 pixels": photos of
// every shape as cameras give them, and small ones that are only cropped.
TEST(SizingPhotos, EveryPhotoIsCroppedToThreeByTwoAndFitIntoTheBox)
{
    TempDir dir;
    const struct
    {
        const char* photo;
        const char* prepare;
        bool portrait;
        bool large;
    } photos[] = {
        {"astronaut.png", "-resize 3000x3000", false, true},
        {"coffee.png", "-resize 3000x3000", false, true},
        {"chelsea.png", "-rotate 90 -resize 3000x3000", true, true},
        {"camera.png", "-resize 3000x3000", false, true},
        {"motorcycle_left.png", "-resize 3000x3000", false, true},
        // Its XMP packet is malformed, which the output's write of a copy
        // reports as an error.
        {"hubble_deep_field.jpg", "+profile xmp -rotate -90 -resize 3000x3000", true, true},
        {"coffee.png", "", false, false},
    };
    AspectCropProcessor crop;
    crop.width = 3;
    crop.height = 2;
    crop.orientAware = true;
    ResizeProcessor fit;
    fit.width = 1920;
    fit.height = 1920;
    fit.onlyShrink = true;
    OutputProcessor output;
    output.type = 2;
    output.folder = dir.file("out");
    output.filename = "[name].jpg";

    int index = 0;
    for (const auto& photo : photos) {
        const std::string name = "photo" + std::to_string(index++);
        SCOPED_TRACE(name + " from " + photo.photo);
        const std::string input = dir.file(name + ".jpg");
        ASSERT_EQ(runCommand("convert '" + testPhotoPath(photo.photo) + "' " + photo.prepare + " -quality 92 '" +
                             input + "'"),
                  0);
        const Magick::Image original(input);
        ProcessorManager manager(input);
        manager.addProcessors({&crop, &fit, &output});
        manager.process();
        EXPECT_EQ(manager.lastError(), "");
        ASSERT_EQ(manager.outputFiles().size(), 1u);

        const Magick::Image written(manager.outputFiles()[0]);
        const double longSide = std::max(written.columns(), written.rows());
        const double shortSide = std::min(written.columns(), written.rows());
        EXPECT_EQ(written.rows() > written.columns(), photo.portrait);
        EXPECT_NEAR(longSide / shortSide, 1.5, 1.5 / shortSide);
        if (photo.large) {
            EXPECT_EQ(longSide, 1920);
        } else {
            EXPECT_EQ(written.columns(), original.columns());
            EXPECT_EQ(written.rows(), original.rows());
        }
    }
}
