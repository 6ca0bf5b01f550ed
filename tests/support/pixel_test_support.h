// SPDX-License-Identifier: GPL-3.0-or-later
// Images of a few given pixels and their pixels read back, for the tests of
// the operations that change colours.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include <Magick++.h>
#include <gtest/gtest.h>

#include "main/processor_manager.h"
#include "support/fixtures.h"

// Red, green, blue and alpha, each 0 to 1.
typedef std::array<double, 4> UnitColour;

// An image of the given pixels, row after row, with an alpha channel when
// asked for.
inline Magick::Image pixelImage(const std::vector<UnitColour>& pixels, size_t width, bool alpha = false)
{
    const size_t height = pixels.size() / width;
    Magick::Image image(Magick::Geometry(width, height), Magick::Color("black"));
    image.modifyImage();
    image.matte(alpha);
    Magick::Pixels view(image);
    Magick::PixelPacket* p = view.get(0, 0, width, height);
    for (size_t i = 0; i < pixels.size(); ++i) {
        p[i].red = static_cast<Magick::Quantum>(pixels[i][0] * QuantumRange);
        p[i].green = static_cast<Magick::Quantum>(pixels[i][1] * QuantumRange);
        p[i].blue = static_cast<Magick::Quantum>(pixels[i][2] * QuantumRange);
        p[i].opacity = alpha ? static_cast<Magick::Quantum>((1.0 - pixels[i][3]) * QuantumRange) : 0;
    }
    view.sync();
    return image;
}

inline Magick::Image pixelImage(const UnitColour& pixel)
{
    return pixelImage(std::vector<UnitColour>{pixel}, 1);
}

inline std::vector<UnitColour> pixelsOf(const Magick::Image& image)
{
    Magick::Image copy(image);
    Magick::Pixels view(copy);
    const Magick::PixelPacket* p = view.getConst(0, 0, image.columns(), image.rows());
    std::vector<UnitColour> pixels;
    for (size_t i = 0; i < image.columns() * image.rows(); ++i) {
        const double alpha = image.matte() ? 1.0 - p[i].opacity / QuantumRange : 1.0;
        pixels.push_back({p[i].red / QuantumRange, p[i].green / QuantumRange, p[i].blue / QuantumRange, alpha});
    }
    return pixels;
}

// A transparent, a half-transparent and an opaque pixel of each of four
// colours, three to a row.
inline std::vector<UnitColour> alphaSteps()
{
    std::vector<UnitColour> pixels;
    const UnitColour colours[] = {{0.9, 0.3, 0.2, 1}, {0.2, 0.6, 0.4, 1}, {0.1, 0.2, 0.8, 1}, {0.5, 0.5, 0.45, 1}};
    for (const UnitColour& colour : colours) {
        for (double alpha : {0.0, 0.5, 1.0}) {
            pixels.push_back({colour[0], colour[1], colour[2], alpha});
        }
    }
    return pixels;
}

// The largest difference of any channel, in channel units 0 to 65535.
inline double largestDifference(const Magick::Image& a, const Magick::Image& b)
{
    const std::vector<UnitColour> pa = pixelsOf(a);
    const std::vector<UnitColour> pb = pixelsOf(b);
    if (pa.size() != pb.size()) {
        return 1e9;
    }
    double worst = 0.0;
    for (size_t i = 0; i < pa.size(); ++i) {
        for (int c = 0; c < 4; ++c) {
            worst = std::max(worst, std::fabs(pa[i][c] - pb[i][c]) * QuantumRange);
        }
    }
    return worst;
}

// The mean difference of the colour channels, each clamped to its range, on
// the 0..255 scale, over two images of one size (a large figure otherwise).
inline double meanColourDifference(const Magick::Image& a, const Magick::Image& b)
{
    const std::vector<UnitColour> pa = pixelsOf(a);
    const std::vector<UnitColour> pb = pixelsOf(b);
    if (pa.size() != pb.size() || pa.empty()) {
        return 1e9;
    }
    double total = 0.0;
    for (size_t i = 0; i < pa.size(); ++i) {
        for (int c = 0; c < 3; ++c) {
            total += std::fabs(std::min(1.0, std::max(0.0, pa[i][c])) - std::min(1.0, std::max(0.0, pb[i][c])));
        }
    }
    return total / static_cast<double>(pa.size() * 3) * 255.0;
}

// The image after the processor ran over it; the processor's error must be empty.
inline Magick::Image processed(Processor& processor, const Magick::Image& input)
{
    Image image(input);
    processor.run(&image);
    EXPECT_EQ(processor.errorText(), "");
    return image.magick();
}

// The preview runs the operation on the reduced photo: it shows what the run
// gives, reduced the same way, within the mean difference given (of 255).
inline void expectPreviewToAgreeWithTheReducedRun(const std::function<Processor*()>& make, double tolerance)
{
    ProcessorManager manager(testPhotoPath("motorcycle_left.png"));
    std::unique_ptr<Processor> processor(make());
    manager.addProcessor(processor.get());
    Image* preview = nullptr;
    ASSERT_TRUE(manager.stepResult(&preview, -1, true));
    EXPECT_LT(manager.previewScale(), 0.7);
    Image* result = nullptr;
    ASSERT_TRUE(manager.result(&result, true));
    ASSERT_EQ(manager.lastError(), "");

    Magick::Image reduced(result->magick());
    reduced.scale(Magick::Geometry("500x500>"));
    EXPECT_LE(meanColourDifference(reduced, preview->magick()), tolerance);
}

// The preview renders clones of one template on two workers at once: each
// gives what one gives alone.
inline void expectClonesRenderingAtOnceToAgree(const std::function<Processor*()>& make)
{
    const Magick::Image input = gradientImage(64, 48);
    std::unique_ptr<Processor> master(make());
    std::unique_ptr<Processor> alone(master->clone());
    const Magick::Image expected = processed(*alone, input);

    Magick::Image results[2];
    std::thread workers[2];
    for (int i = 0; i < 2; ++i) {
        workers[i] = std::thread([&master, &input, &results, i] {
            std::unique_ptr<Processor> clone(master->clone());
            Image image(input);
            clone->run(&image);
            results[i] = image.magick();
        });
    }
    for (std::thread& worker : workers) {
        worker.join();
    }
    for (const Magick::Image& result : results) {
        EXPECT_EQ(largestDifference(result, expected), 0.0);
    }
}
