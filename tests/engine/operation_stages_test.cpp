#include <functional>
#include <memory>

#include <atomic>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "processors/aspect_crop.h"
#include "processors/auto_color.h"
#include "processors/auto_contrast.h"
#include "processors/auto_denoise.h"
#include "processors/auto_gamma.h"
#include "processors/auto_multi_crop.h"
#include "processors/auto_orient.h"
#include "processors/auto_rotate.h"
#include "processors/auto_trim.h"
#include "processors/blur.h"
#include "processors/brightness_contrast.h"
#include "processors/canvas.h"
#include "processors/charcoal.h"
#include "processors/color_balance.h"
#include "processors/color_replace.h"
#include "processors/colorize.h"
#include "processors/crop.h"
#include "processors/decolorize.h"
#include "processors/delete.h"
#include "processors/denoise.h"
#include "processors/emboss.h"
#include "processors/exposure.h"
#include "processors/fix_negative.h"
#include "processors/flip.h"
#include "processors/grayscale.h"
#include "processors/hue_saturation.h"
#include "processors/image_overlay.h"
#include "processors/levels.h"
#include "processors/mirror.h"
#include "processors/move.h"
#include "processors/negate.h"
#include "processors/noise.h"
#include "processors/oil_paint.h"
#include "processors/output.h"
#include "processors/photo_filter.h"
#include "processors/pixelate.h"
#include "processors/posterize.h"
#include "processors/resize.h"
#include "processors/rotate.h"
#include "processors/sepia.h"
#include "processors/sharpen.h"
#include "processors/skew.h"
#include "processors/solarize.h"
#include "processors/strip.h"
#include "processors/temperature.h"
#include "processors/text_overlay.h"
#include "processors/vibrance.h"
#include "processors/vignette.h"
#include "support/fixtures.h"

namespace {

struct ProbeRecord {
    int calls = 0;
    bool restored = true;
};

// The operation T, noting whether each process left the processor's current
// progress where it found it, also when it ended by an exception: a current
// progress left on an operation's own stage points at a child that is gone.
template <class T>
class CurrentProgressProbe : public T
{
public:
    explicit CurrentProgressProbe(ProbeRecord* record) : m_record(record) {}

    void process(Image* image) override
    {
        Progress* const before = this->m_progress;
        try {
            T::process(image);
        } catch (...) {
            note(before);
            throw;
        }
        note(before);
    }

private:
    void note(Progress* before)
    {
        ++m_record->calls;
        m_record->restored = m_record->restored && this->m_progress == before;
    }

    ProbeRecord* m_record;
};

using ProbeMaker = std::function<Processor*(ProbeRecord*, const std::string& folder)>;

template <class T>
ProbeMaker probe(std::function<void(T&, const std::string&)> configure = [](T&, const std::string&) {})
{
    return [configure](ProbeRecord* record, const std::string& folder) {
        CurrentProgressProbe<T>* p = new CurrentProgressProbe<T>(record);
        configure(*p, folder);
        return p;
    };
}

struct OperationCase {
    const char* name;
    ProbeMaker make;
};

void PrintTo(const OperationCase& c, std::ostream* out)
{
    *out << c.name;
}

const OperationCase operationCases[] = {
    {"auto_color", probe<AutoColorProcessor>()},
    {"auto_contrast", probe<AutoContrastProcessor>()},
    {"auto_denoise", probe<AutoDenoiseProcessor>()},
    {"auto_gamma", probe<AutoGammaProcessor>()},
    {"auto_multi_crop", probe<AutoMultiCropProcessor>()},
    {"auto_orient", probe<AutoOrientProcessor>([](AutoOrientProcessor& p, const std::string&) {
         p.detectFaces = true;
         p.detectSkies = true;
     })},
    {"auto_rotate", probe<AutoRotateProcessor>()},
    {"auto_trim", probe<AutoTrimProcessor>()},
    {"auto_trim_inner", probe<AutoTrimProcessor>([](AutoTrimProcessor& p, const std::string&) { p.inner = true; })},
    {"blur", probe<BlurProcessor>()},
    {"brightness_contrast", probe<BrightnessContrastProcessor>()},
    {"charcoal", probe<CharcoalProcessor>()},
    {"color_balance", probe<ColorBalanceProcessor>([](ColorBalanceProcessor& p, const std::string&) { p.midRed = 0.5; })},
    {"color_replace", probe<ColorReplaceProcessor>()},
    {"colorize", probe<ColorizeProcessor>()},
    {"decolorize", probe<DecolorizeProcessor>()},
    {"decolorize_measured", probe<DecolorizeProcessor>([](DecolorizeProcessor& p, const std::string&) {
         p.autoDetect = true;
         p.maxHueDeviation = 180;
     })},
    {"delete", probe<DeleteProcessor>()},
    {"denoise", probe<DenoiseProcessor>()},
    {"emboss", probe<EmbossProcessor>()},
    {"image_overlay", probe<ImageProcessor>([](ImageProcessor& p, const std::string& folder) {
         p.filename = writeGradientFile(folder + "/logo.png", 4, 3);
         p.rotateDegrees = 10;
         p.opacity = 0.5;
     })},
    {"exposure", probe<ExposureProcessor>()},
    {"grayscale", probe<GrayscaleProcessor>()},
    {"hue_saturation", probe<HueSaturationProcessor>([](HueSaturationProcessor& p, const std::string&) {
         p.hue = 30;
     })},
    {"hue_saturation_per_colour", probe<HueSaturationProcessor>([](HueSaturationProcessor& p, const std::string&) {
         p.colorIndex = 3;
         p.saturation = -0.5;
     })},
    {"levels", probe<LevelsProcessor>([](LevelsProcessor& p, const std::string&) { p.inLow = 0.1; })},
    {"fix_negative", probe<FixNegativeProcessor>()},
    {"move", probe<MoveProcessor>([](MoveProcessor& p, const std::string&) {
         p.copy = true;
         p.filename = "copy[ext]";
     })},
    {"negate", probe<NegateProcessor>()},
    {"noise", probe<NoiseProcessor>()},
    {"oil_paint", probe<OilPaintProcessor>()},
    {"output", probe<OutputProcessor>([](OutputProcessor& p, const std::string& folder) {
         p.type = 3;
         p.folder = folder;
         p.filename = "out.png";
     })},
    {"photo_filter", probe<PhotoFilterProcessor>([](PhotoFilterProcessor& p, const std::string&) {
         p.filter = 2;
     })},
    {"pixelate", probe<PixelateProcessor>()},
    {"posterize", probe<PosterizeProcessor>()},
    {"sepia", probe<SepiaProcessor>()},
    {"sharpen_only_edges",
     probe<SharpenProcessor>([](SharpenProcessor& p, const std::string&) { p.onlyEdges = true; })},
    {"sharpen_auto", probe<SharpenProcessor>([](SharpenProcessor& p, const std::string&) { p.autoDetect = true; })},
    {"solarize", probe<SolarizeProcessor>()},
    {"strip", probe<StripProcessor>()},
    {"text_overlay", probe<TextProcessor>([](TextProcessor& p, const std::string&) {
         p.content = "Hi";
         p.fontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
         p.shadowEnabled = true;
         p.opacity = 0.5;
     })},
    {"temperature", probe<TemperatureProcessor>()},
    {"vibrance", probe<VibranceProcessor>([](VibranceProcessor& p, const std::string&) { p.vibrance = 0.5; })},
    {"aspect_crop", probe<AspectCropProcessor>([](AspectCropProcessor& p, const std::string&) {
         p.width = 1;
         p.height = 1;
     })},
    {"canvas", probe<CanvasProcessor>([](CanvasProcessor& p, const std::string&) { p.width = 12; })},
    {"crop", probe<CropProcessor>([](CropProcessor& p, const std::string&) { p.left = 1; })},
    {"flip", probe<FlipProcessor>()},
    {"mirror", probe<MirrorProcessor>()},
    {"resize", probe<ResizeProcessor>([](ResizeProcessor& p, const std::string&) { p.width = 4; })},
    {"rotate", probe<RotateProcessor>([](RotateProcessor& p, const std::string&) { p.degrees = 10; })},
    {"skew", probe<SkewProcessor>([](SkewProcessor& p, const std::string&) { p.xDegrees = 10; })},
    {"vignette", probe<VignetteProcessor>()},
};

// Asks for an abort at the first plain report after a status text, which
// comes from inside the operation's first stage.
struct AbortAfterStatus {
    Processor* processor = nullptr;
    bool statusSeen = false;
    bool asked = false;

    static void record(double, std::string text, void* data)
    {
        AbortAfterStatus* self = static_cast<AbortAfterStatus*>(data);
        if (!text.empty()) {
            self->statusSeen = true;
        } else if (self->statusSeen && !self->asked) {
            self->asked = true;
            self->processor->abort();
        }
    }
};

class OperationStages : public testing::TestWithParam<OperationCase>
{
};

} // namespace

TEST_P(OperationStages, CurrentProgressIsRestoredWhenTheOperationEnds)
{
    TempDir dir;
    Image image(writeGradientFile(dir.file("in.png"), 8, 6));
    ProbeRecord record;
    std::unique_ptr<Processor> operation(GetParam().make(&record, dir.path()));
    operation->run(&image);
    EXPECT_EQ(operation->errorText(), "");
    EXPECT_EQ(record.calls, 1);
    EXPECT_TRUE(record.restored);
}

TEST_P(OperationStages, CurrentProgressIsRestoredWhenAnAbortEndsAStage)
{
    TempDir dir;
    Image image(writeGradientFile(dir.file("in.png"), 8, 6));
    ProbeRecord record;
    std::unique_ptr<Processor> operation(GetParam().make(&record, dir.path()));
    AbortAfterStatus abort;
    abort.processor = operation.get();
    operation->setCallback(&AbortAfterStatus::record, &abort);
    operation->run(&image);
    EXPECT_TRUE(abort.asked);
    EXPECT_TRUE(operation->isAborted());
    EXPECT_EQ(operation->errorText(), "");
    EXPECT_EQ(record.calls, 1);
    EXPECT_TRUE(record.restored);
}

INSTANTIATE_TEST_SUITE_P(Operations, OperationStages, testing::ValuesIn(operationCases),
                         [](const testing::TestParamInfo<OperationCase>& info) { return info.param.name; });

namespace {

// A photo on a white sheet, so that the detecting operations get past their
// first look.
Magick::Image photoOnSheet()
{
    Magick::Image sheet(Magick::Geometry(160, 120), Magick::Color(QuantumRange, QuantumRange, QuantumRange));
    sheet.composite(gradientImage(90, 60), 35, 30, Magick::OverCompositeOp);
    return sheet;
}

} // namespace

// An abort that comes from another thread while a library call runs makes
// that call return early, possibly with an empty image: whenever it comes,
// at full size or in a preview, the operation ends without an error and
// without reading the empty image.
TEST_P(OperationStages, AnAbortWhileALibraryCallRunsEndsTheOperationCleanly)
{
    TempDir dir;
    const std::string sheet = dir.file("sheet.png");
    photoOnSheet().write(sheet);
    for (const double scale : {1.0, 0.5}) {
        for (const int delay : {0, 20, 50, 100, 200, 400, 800, 1600, 3200, 6400}) {
            Image image(sheet);
            ProbeRecord record;
            std::unique_ptr<Processor> operation(GetParam().make(&record, dir.path()));
            std::atomic<bool> done{false};
            std::thread aborter([&] {
                while (!operation->isRunning() && !done) {
                    std::this_thread::yield();
                }
                std::this_thread::sleep_for(std::chrono::microseconds(delay));
                operation->abort();
            });
            if (scale == 1.0) {
                operation->run(&image);
            } else {
                operation->runPreview(&image, scale);
            }
            done = true;
            aborter.join();
            EXPECT_EQ(operation->errorText(), "") << "abort after " << delay << " us, scale " << scale;
        }
    }
}
