// SPDX-License-Identifier: GPL-3.0-or-later
// Tiny images of chosen pixels for the colour operations' tests, and their
// pixels read back on the 8-bit scale.
#pragma once

#include <cstddef>
#include <vector>

#include <Magick++.h>

// A pixel on the 8-bit scale; alpha 255 is opaque.
struct Rgba
{
    double red;
    double green;
    double blue;
    double alpha = 255;
};

// One row of the pixels, given an alpha channel when withAlpha is set.
inline Magick::Image pixelRow(const std::vector<Rgba>& pixels, bool withAlpha = false)
{
    Magick::Image image(Magick::Geometry(pixels.size(), 1), Magick::Color("black"));
    image.matte(withAlpha);
    image.modifyImage();
    Magick::Pixels view(image);
    Magick::PixelPacket* p = view.get(0, 0, pixels.size(), 1);
    const double scale = QuantumRange / 255.0;
    for (size_t i = 0; i < pixels.size(); ++i) {
        p[i].red = static_cast<Magick::Quantum>(pixels[i].red * scale);
        p[i].green = static_cast<Magick::Quantum>(pixels[i].green * scale);
        p[i].blue = static_cast<Magick::Quantum>(pixels[i].blue * scale);
        p[i].opacity = static_cast<Magick::Quantum>(QuantumRange - pixels[i].alpha * scale);
    }
    view.sync();
    return image;
}

// The pixel on the 8-bit scale; alpha 255 for an image without alpha.
inline Rgba pixelAt(const Magick::Image& image, size_t x, size_t y = 0)
{
    const Magick::PixelPacket* p = image.getConstPixels(static_cast<ssize_t>(x), static_cast<ssize_t>(y), 1, 1);
    const double scale = 255.0 / QuantumRange;
    return {p->red * scale, p->green * scale, p->blue * scale,
            image.matte() ? (QuantumRange - p->opacity) * scale : 255.0};
}

inline std::vector<Rgba> rowPixels(const Magick::Image& image, size_t y = 0)
{
    std::vector<Rgba> pixels;
    for (size_t x = 0; x < image.columns(); ++x) {
        pixels.push_back(pixelAt(image, x, y));
    }
    return pixels;
}

// The fully saturated colour of a hue in degrees, at half lightness.
inline Rgba hueColour(double degrees)
{
    Magick::ColorHSL hsl(degrees / 360.0, 1.0, 0.5);
    const double scale = 255.0 / QuantumRange;
    return {hsl.redQuantum() * scale, hsl.greenQuantum() * scale, hsl.blueQuantum() * scale};
}

// Six patches of varied colour, each transparent, half transparent and
// opaque: what every colour operation must hand back with the same alpha.
inline Magick::Image alphaFixture()
{
    const Rgba colours[] = {{230, 40, 30}, {240, 200, 40}, {40, 180, 60}, {30, 60, 220}, {128, 128, 128}, {250, 250, 250}};
    std::vector<Rgba> pixels;
    for (const double alpha : {0.0, 127.5, 255.0}) {
        for (Rgba colour : colours) {
            colour.alpha = alpha;
            pixels.push_back(colour);
        }
    }
    return pixelRow(pixels, true);
}
