// SPDX-License-Identifier: GPL-3.0-or-later
// Images that show what an operation did: a fixture whose pixels tell where
// they came from, and the visible difference of two results (the form a
// written file gives a result is asWritten in operation_test_support.h).
#pragma once

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <Magick++.h>

// An image of up to 4096 x 4096 whose pixels tell where they lie: red is
// 16 x and green 16 y, in quanta, blue 0; a 16-bit file holds it exactly.
inline Magick::Image coordinateImage(size_t width, size_t height)
{
    std::vector<float> pixels(width * height * 3, 0.0f);
    for (size_t y = 0; y < height; ++y) {
        for (size_t x = 0; x < width; ++x) {
            float* p = &pixels[(y * width + x) * 3];
            p[0] = static_cast<float>(16.0 * x / QuantumRange);
            p[1] = static_cast<float>(16.0 * y / QuantumRange);
        }
    }
    return Magick::Image(width, height, "RGB", Magick::FloatPixel, pixels.data());
}

struct Origin
{
    double x;
    double y;
};

// Where the pixel at (x, y) of an image made from coordinateImage came from
// (a reduced copy averages the places it covers).
inline Origin originOf(const Magick::Image& image, size_t x, size_t y)
{
    const Magick::Color colour = image.pixelColor(x, y);
    return {colour.redQuantum() / 16.0, colour.greenQuantum() / 16.0};
}

// Largest difference on the 0..255 scale of two images of one size, their
// colours weighted by their opacity: the colour of a wholly transparent
// pixel shows nowhere, and library paths differ in what they leave there.
inline double maxVisibleDifference(const Magick::Image& a, const Magick::Image& b)
{
    if (a.columns() != b.columns() || a.rows() != b.rows()) {
        return 1e9;
    }
    const size_t n = a.columns() * a.rows() * 4;
    std::vector<float> pa(n), pb(n);
    Magick::Image ca(a), cb(b);
    ca.write(0, 0, a.columns(), a.rows(), "RGBA", Magick::FloatPixel, pa.data());
    cb.write(0, 0, b.columns(), b.rows(), "RGBA", Magick::FloatPixel, pb.data());
    double worst = 0.0;
    for (size_t i = 0; i < n; i += 4) {
        const double alphaA = a.matte() ? pa[i + 3] : 1.0;
        const double alphaB = b.matte() ? pb[i + 3] : 1.0;
        worst = std::max(worst, std::fabs(alphaA - alphaB));
        for (size_t c = 0; c < 3; ++c) {
            worst = std::max(worst, std::fabs(pa[i + c] * alphaA - pb[i + c] * alphaB));
        }
    }
    return worst * 255.0;
}
