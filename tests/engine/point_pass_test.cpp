// SPDX-License-Identifier: GPL-3.0-or-later
// Jobs that map each pixel by itself do it in a loop of our own, which must
// give the library's numbers to the bit, HDRI values outside the range
// included; a chain of them runs as one pass that gives what the jobs give
// one by one.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

#include "main/processor_manager.h"
#include "processors/brightness_contrast.h"
#include "processors/color_balance.h"
#include "processors/exposure.h"
#include "processors/grayscale.h"
#include "processors/levels.h"
#include "processors/negate.h"
#include "processors/resize.h"
#include "processors/solarize.h"
#include "support/fixtures.h"

namespace {

// Red runs below black and above white (HDRI keeps both), green over the
// range, blue down it, and alpha varies.
Magick::Image hdriFixture()
{
    const size_t w = 64;
    const size_t h = 48;
    Magick::Image image(Magick::Geometry(w, h), Magick::Color(0, 0, 0));
    image.modifyImage();
    image.classType(Magick::DirectClass);
    image.matte(true);
    Magick::Pixels view(image);
    Magick::PixelPacket* pixels = view.get(0, 0, w, h);
    for (size_t i = 0; i < w * h; ++i) {
        const double t = static_cast<double>(i) / static_cast<double>(w * h);
        pixels[i].red = static_cast<Magick::Quantum>(-0.1 * QuantumRange + t * 1.3 * QuantumRange);
        pixels[i].green = static_cast<Magick::Quantum>(std::fmod(i * 997.0, QuantumRange));
        pixels[i].blue = static_cast<Magick::Quantum>((1.0 - t) * QuantumRange);
        pixels[i].opacity = static_cast<Magick::Quantum>((i % 5) * QuantumRange / 4.0);
    }
    view.sync();
    return image;
}

// A palette image, which the library maps in its palette.
Magick::Image paletteFixture()
{
    Magick::Image image = gradientImage(32, 16);
    image.quantizeColors(12);
    image.quantize();
    return image;
}

Magick::Image cmykFixture()
{
    Magick::Image image = gradientImage(32, 16);
    image.colorSpace(Magick::CMYKColorspace);
    return image;
}

// Every channel the same bits (NaN equal to NaN), the class and colour space too.
void expectSame(const Magick::Image& ours, const Magick::Image& theirs, const std::string& what)
{
    ASSERT_EQ(ours.columns(), theirs.columns()) << what;
    ASSERT_EQ(ours.rows(), theirs.rows()) << what;
    EXPECT_EQ(ours.classType(), theirs.classType()) << what;
    EXPECT_EQ(ours.colorSpace(), theirs.colorSpace()) << what;
    const size_t n = ours.columns() * ours.rows();
    const Magick::PixelPacket* a = ours.getConstPixels(0, 0, ours.columns(), ours.rows());
    const Magick::PixelPacket* b = theirs.getConstPixels(0, 0, theirs.columns(), theirs.rows());
    const auto same = [](float x, float y) { return x == y || (std::isnan(x) && std::isnan(y)); };
    size_t differing = 0;
    for (size_t i = 0; i < n; ++i) {
        if (!same(a[i].red, b[i].red) || !same(a[i].green, b[i].green) || !same(a[i].blue, b[i].blue) ||
            !same(a[i].opacity, b[i].opacity)) {
            if (differing++ == 0) {
                ADD_FAILURE() << what << ": pixel " << i << " is " << a[i].red << "," << a[i].green << ","
                              << a[i].blue << "," << a[i].opacity << ", the library's " << b[i].red << ","
                              << b[i].green << "," << b[i].blue << "," << b[i].opacity;
            }
        }
    }
    EXPECT_EQ(differing, 0u) << what;
    // CMYK's black.
    if (ours.colorSpace() == Magick::CMYKColorspace) {
        const Magick::IndexPacket* blackOurs = ours.getConstIndexes();
        const Magick::IndexPacket* blackTheirs = theirs.getConstIndexes();
        ASSERT_TRUE(blackOurs != nullptr && blackTheirs != nullptr) << what;
        size_t blacks = 0;
        for (size_t i = 0; i < n; ++i) {
            blacks += same(blackOurs[i], blackTheirs[i]) ? 0 : 1;
        }
        EXPECT_EQ(blacks, 0u) << what << ": black";
    }
}

struct PointJob
{
    const char* name;
    std::function<Processor*()> make;
    // The library's call that the job stands for, on an image of the maximum q.
    std::function<void(Magick::Image&, double q)> library;
};

std::vector<PointJob> pointJobs()
{
    return {
        {"brightness/contrast",
         [] {
             auto* p = new BrightnessContrastProcessor;
             p->brightness = 0.1;
             p->contrast = 0.2;
             return p;
         },
         [](Magick::Image& m, double) { m.brightnessContrast(10.0, 20.0); }},
        {"brightness/contrast, lower",
         [] {
             auto* p = new BrightnessContrastProcessor;
             p->brightness = -0.37;
             p->contrast = -0.61;
             return p;
         },
         [](Magick::Image& m, double) { m.brightnessContrast(-37.0, -61.0); }},
        {"levels, in and out",
         [] {
             auto* p = new LevelsProcessor;
             p->inLow = 0.123457;
             p->inHigh = 0.876543;
             p->gammaCorrection = 1.7;
             p->outLow = 0.05;
             p->outHigh = 0.9;
             return p;
         },
         [](Magick::Image& m, double q) {
             m.level(0.123457 * (q - 1.0), 0.876543 * (q - 1.0) + 1.0, 1.7);
             m.levelize(0.05 * q, 0.9 * q, 1.0);
         }},
        {"levels, output only",
         [] {
             auto* p = new LevelsProcessor;
             p->outLow = 0.2;
             return p;
         },
         [](Magick::Image& m, double q) { m.levelize(0.2 * q, q, 1.0); }},
        {"exposure, brighter with gamma",
         [] {
             auto* p = new ExposureProcessor;
             p->exposure = 0.3;
             p->gammaCorrection = 0.6;
             return p;
         },
         [](Magick::Image& m, double q) { m.level(0.0, q - 0.3 * (q - 1.0), 0.6); }},
        {"exposure, darker",
         [] {
             auto* p = new ExposureProcessor;
             p->exposure = -0.45;
             return p;
         },
         [](Magick::Image& m, double q) { m.level(0.45 * (q - 1.0), q, 1.0); }},
        {"negate", [] { return new NegateProcessor; }, [](Magick::Image& m, double) { m.negate(false); }},
        {"solarize",
         [] {
             auto* p = new SolarizeProcessor;
             p->factor = 0.4;
             return p;
         },
         [](Magick::Image& m, double q) { m.solarize((q - 1.0) * 0.4); }},
    };
}

} // namespace

// Each job type mapped by our pass gives what the library's call gives, on
// pixels of its own with out-of-range values and alpha; on a palette and a
// CMYK image, which the library's call is for.
TEST(PointPass, EachPointJobGivesTheLibrarysNumbers)
{
    const std::vector<std::pair<const char*, Magick::Image>> fixtures = {
        {"hdri", hdriFixture()}, {"palette", paletteFixture()}, {"cmyk", cmykFixture()}};
    for (const PointJob& job : pointJobs()) {
        for (const auto& [fixtureName, fixture] : fixtures) {
            const std::string what = std::string(job.name) + " on " + fixtureName;
            // The fixture as it is: a read would take a CMYK image to sRGB.
            Image ours{Magick::Image(fixture)};
            ours.magick() = fixture;
            ours.magick().modifyImage();
            std::unique_ptr<Processor> processor(job.make());
            EXPECT_TRUE(processor->mapsEachPixel()) << what;
            processor->run(&ours);
            EXPECT_EQ(processor->errorText(), "") << what;
            Magick::Image theirs(fixture);
            theirs.modifyImage();
            job.library(theirs, ours.maxValue);
            expectSame(ours.magick(), theirs, what);
        }
    }
}

// The point jobs of a list run as chains: each of two or more jobs that are
// on, a job that is off leaving a chain whole, anything else ending it.
TEST(PointPass, ChainsAreTheRunsOfTwoOrMorePointJobsThatAreOn)
{
    struct Case
    {
        const char* jobs; // p point job, P point job that is off, o other job
        std::vector<size_t> ends;
    };
    const std::vector<Case> cases = {
        {"", {}},
        {"p", {0}},
        {"pp", {2, 2}},
        {"opo", {0, 0, 0}},
        {"oppop", {0, 3, 3, 0, 0}},
        {"pPp", {3, 3, 3}},
        {"ppP", {2, 2, 0}},
        {"Ppp", {3, 3, 3}},
        {"pPo", {0, 0, 0}},
        {"ppopppo", {2, 2, 0, 6, 6, 6, 0}},
    };
    for (const Case& c : cases) {
        std::vector<std::unique_ptr<Processor>> owned;
        std::vector<Processor*> jobs;
        for (const char* j = c.jobs; *j != '\0'; ++j) {
            owned.emplace_back(*j == 'o' ? static_cast<Processor*>(new ResizeProcessor) : new NegateProcessor);
            owned.back()->enabled = *j != 'P';
            jobs.push_back(owned.back().get());
        }
        EXPECT_EQ(pointPassEnds(jobs), c.ends) << c.jobs;
    }
}

// A job list of point jobs (the library's and our colour balance), one off
// and another kind of job between them,
// run by the manager (its chains as one pass each) gives what its jobs give
// run one by one, each mapping the pixels by itself.
TEST(PointPass, AChainRunAsOnePassGivesWhatItsJobsGiveOneByOne)
{
    const std::vector<PointJob> kinds = pointJobs();
    std::vector<std::unique_ptr<Processor>> jobs;
    for (const PointJob& kind : kinds) {
        jobs.emplace_back(kind.make());
    }
    jobs[1]->enabled = false;
    auto* grey = new GrayscaleProcessor;
    jobs.emplace(jobs.begin() + 4, grey);
    auto* resize = new ResizeProcessor;
    resize->width = 40;
    resize->height = 30;
    jobs.emplace(jobs.begin() + 6, resize);
    // Our own balance, which keeps each pixel's lightness from before it.
    auto* balance = new ColorBalanceProcessor;
    balance->red = 0.3;
    balance->blue = -0.2;
    balance->preserveLum = true;
    jobs.emplace(jobs.begin() + 2, balance);
    std::vector<Processor*> list;
    for (const auto& job : jobs) {
        list.push_back(job.get());
    }
    ASSERT_GT(pointPassEnds(list)[0], 2u);

    Image input{hdriFixture()};
    ProcessorManager manager("");
    manager.setInputImage(&input);
    manager.addProcessors(list);
    manager.process();
    Image* result = nullptr;
    ASSERT_TRUE(manager.result(&result, false));
    ASSERT_EQ(manager.lastError(), "");

    Image byItself{hdriFixture()};
    for (const auto& job : jobs) {
        job->run(&byItself);
        ASSERT_EQ(job->errorText(), "") << job->name();
    }
    expectSame(result->magick(), byItself.magick(), "the chain");
}
