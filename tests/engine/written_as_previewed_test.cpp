// The preview renders a job list on the reduced image, the run renders it at
// full size: reduced to the preview's size, what the run writes is what the
// preview showed, for every operation and for the chains of the templates,
// on a photo and on its negative.
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "main/processor_manager.h"
#include "processors/infrared_clean.h"
#include "support/operation_table.h"
#include "support/pixel_test_support.h"
#include "support/random_seed.h"

namespace {

// A photo three times the size of the test photo, so that the preview is
// reduced to a quarter or less as a camera's photo is, and its negative.
struct AgreementPhotos
{
    TempDir dir;
    std::string photo = dir.file("photo.png");
    std::string negative = dir.file("negative.png");

    AgreementPhotos()
    {
        Magick::Image image(testPhotoPath("motorcycle_left.png"));
        image.resize(Magick::Geometry(image.columns() * 3, image.rows() * 3));
        image.write(photo);
        image.negate();
        image.write(negative);
    }
};

const AgreementPhotos& agreementPhotos()
{
    static const AgreementPhotos photos;
    return photos;
}

// The mean colour difference (of 255) between the preview of the jobs over
// the file and the run's result reduced to the preview's size.
double departure(const std::string& path, const std::vector<Processor*>& jobs)
{
    ProcessorManager previewed(path);
    ProcessorManager run(path);
    previewed.addProcessors(jobs);
    run.addProcessors(jobs);
    Image* shown = nullptr;
    EXPECT_TRUE(previewed.stepResult(&shown, -1, true));
    EXPECT_LT(previewed.previewScale(), 0.25);
    Image* written = nullptr;
    EXPECT_TRUE(run.result(&written, true));
    EXPECT_EQ(run.lastError(), "");
    if (shown == nullptr || written == nullptr) {
        return 1e9;
    }
    Magick::Image reduced(written->magick());
    Magick::Geometry size(shown->magick().columns(), shown->magick().rows());
    size.aspect(true);
    reduced.scale(size);
    return meanColourDifference(reduced, shown->magick());
}

// Within this of 255 a preview shows the run. A real departure (a measure
// that finds other levels, another tilt) is many times more.
const double agreement = 3.0;

// Where a preview cannot show the run pixel for pixel, the bound that the
// difference stays within. Noise is made per pixel of the image it is given;
// charcoal, emboss and oil paint keep their pixel sizes in a preview and make
// their strokes at any scale; posterize's steps fall elsewhere on averaged
// pixels; a turn, a skew or a crop places the picture to within a pixel of
// the reduced image, which on a detailed photo is a few levels (and a canvas
// 12 pixels wide is 3 in the preview); the inner
// trim's rectangle may differ by a few rows of the reduced image.
const std::map<std::string, double>& inherentDepartures()
{
    static const std::map<std::string, double> bounds = {
        {"noise", 90.0},     {"charcoal", 80.0},  {"emboss", 30.0}, {"oil_paint", 18.0},
        {"posterize", 6.0},  {"rotate", 5.0},     {"auto_rotate", 7.0}, {"skew", 7.0},
        {"aspect_crop", 7.0}, {"canvas", 8.0},    {"auto_trim_inner", 20.0},
    };
    return bounds;
}

class PreviewAgreement : public testing::TestWithParam<OperationCase>
{
protected:
    FixedRandomSeed m_seed;
};

} // namespace

TEST_P(PreviewAgreement, TheRunWritesWhatThePreviewShows)
{
    // The preview of auto orient leaves out its costly detection of faces
    // and skies on purpose: it shows the picture as the camera turned it.
    if (std::string(GetParam().name) == "auto_orient") {
        GTEST_SKIP() << "the preview does not detect what the picture shows";
    }
    TempDir dir;
    std::unique_ptr<Processor> job(GetParam().make(dir.path()));
    const auto inherent = inherentDepartures().find(GetParam().name);
    const double bound = inherent != inherentDepartures().end() ? inherent->second : agreement;
    // A negative is what fix negative is for; the others take the photo.
    const bool negative = std::string(GetParam().name) == "fix_negative";
    // A copy, which the file operations may move or delete.
    const std::string input = dir.file("input.png");
    const AgreementPhotos& photos = agreementPhotos();
    ASSERT_TRUE(std::filesystem::copy_file(negative ? photos.negative : photos.photo, input));
    EXPECT_LE(departure(input, {job.get()}), bound);
}

INSTANTIATE_TEST_SUITE_P(Operations, PreviewAgreement, testing::ValuesIn(everyOperation()),
                         [](const testing::TestParamInfo<OperationCase>& info) { return std::string(info.param.name); });

// The templates' job lists as a new workspace makes them (their output jobs
// only write the result), on a photo and on its negative: "Enhance Negatives
// (Color)" once showed a teal positive and wrote a solid red one.
TEST(TemplatePreviewAgreement, EveryTemplateWritesWhatItsPreviewShows)
{
    using Jobs = std::vector<std::shared_ptr<Processor>>;
    const auto fixNegative = [] {
        auto p = std::make_shared<FixNegativeProcessor>();
        p->useGamma = 1.0;
        p->gamma = 2.15;
        return p;
    };
    const auto autoSharpen = [] {
        auto p = std::make_shared<SharpenProcessor>();
        p->autoDetect = true;
        return p;
    };
    const auto resize = [] {
        auto p = std::make_shared<ResizeProcessor>();
        p->width = 1920;
        p->height = 1920;
        p->onlyShrink = true;
        return p;
    };
    const auto watermark = [] {
        auto p = std::make_shared<TextProcessor>();
        p->content = "\xc2\xa9 2026";
        p->fontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
        p->fontSize = 48;
        p->opacity = 0.7;
        p->shadowEnabled = true;
        return p;
    };
    const struct
    {
        const char* name;
        std::function<Jobs()> jobs;
    } templates[] = {
        {"resize", [&] { return Jobs{resize()}; }},
        {"watermark", [&] { return Jobs{watermark()}; }},
        {"photo-color",
         [&] {
             return Jobs{std::make_shared<AutoMultiCropProcessor>(), std::make_shared<AutoRotateProcessor>(),
                         std::make_shared<AutoDenoiseProcessor>(), std::make_shared<AutoContrastProcessor>(),
                         std::make_shared<AutoColorProcessor>(), autoSharpen()};
         }},
        {"photo-grayscale",
         [&] {
             return Jobs{std::make_shared<AutoMultiCropProcessor>(), std::make_shared<AutoRotateProcessor>(),
                         std::make_shared<AutoDenoiseProcessor>(), std::make_shared<GrayscaleProcessor>(),
                         std::make_shared<AutoContrastProcessor>(), autoSharpen()};
         }},
        {"negative-color",
         [&] {
             return Jobs{fixNegative(), std::make_shared<AutoDenoiseProcessor>(),
                         std::make_shared<AutoContrastProcessor>(), std::make_shared<AutoColorProcessor>(),
                         autoSharpen()};
         }},
        {"negative-grayscale",
         [&] {
             return Jobs{std::make_shared<NegateProcessor>(), std::make_shared<GrayscaleProcessor>(),
                         std::make_shared<AutoContrastProcessor>(), autoSharpen()};
         }},
        {"film-color",
         [&] {
             return Jobs{fixNegative(), std::make_shared<InfraredCleanProcessor>(),
                         std::make_shared<AutoContrastProcessor>(), std::make_shared<AutoColorProcessor>(),
                         autoSharpen()};
         }},
        {"film-grayscale",
         [&] {
             return Jobs{std::make_shared<NegateProcessor>(), std::make_shared<GrayscaleProcessor>(),
                         std::make_shared<DenoiseProcessor>(), std::make_shared<AutoContrastProcessor>(),
                         autoSharpen()};
         }},
    };
    const AgreementPhotos& photos = agreementPhotos();
    for (const auto& each : templates) {
        for (const std::string& path : {photos.photo, photos.negative}) {
            SCOPED_TRACE(testing::Message() << each.name << " on " << path);
            const Jobs jobs = each.jobs();
            std::vector<Processor*> list;
            for (const auto& job : jobs) {
                list.push_back(job.get());
            }
            EXPECT_LE(departure(path, list), agreement);
        }
    }
}
