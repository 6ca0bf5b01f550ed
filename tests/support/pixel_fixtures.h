// SPDX-License-Identifier: GPL-3.0-or-later
// Pixels as numbers, and the generated and photographic fixtures that the
// tests of the noise, sharpening and negative operations share.
#pragma once

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include <Magick++.h>

#include "support/fixtures.h"

// The channels of map ("RGB", "RGBA", "A" ...), pixel by pixel, on the 0..1
// scale; values the library keeps beyond it stay as they are.
inline std::vector<float> channelValues(const Magick::Image& image, const std::string& map)
{
    std::vector<float> values(image.columns() * image.rows() * map.size());
    Magick::Image copy(image);
    copy.write(0, 0, image.columns(), image.rows(), map, Magick::FloatPixel, values.data());
    return values;
}

inline Magick::Image imageFromValues(size_t width, size_t height, const std::string& map,
                                     const std::vector<float>& values)
{
    return Magick::Image(width, height, map, Magick::FloatPixel, values.data());
}

// Root mean square of the colour differences, on the 0..255 scale.
inline double rmsDifference(const Magick::Image& a, const Magick::Image& b)
{
    const std::vector<float> pa = channelValues(a, "RGB");
    const std::vector<float> pb = channelValues(b, "RGB");
    double sum = 0.0;
    for (size_t i = 0; i < pa.size(); ++i) {
        const double d = (static_cast<double>(pa[i]) - pb[i]) * 255.0;
        sum += d * d;
    }
    return std::sqrt(sum / static_cast<double>(pa.size()));
}

inline bool allFinite(const Magick::Image& image)
{
    for (float value : channelValues(image, image.matte() ? "RGBA" : "RGB")) {
        if (!std::isfinite(value)) {
            return false;
        }
    }
    return true;
}

// A real photograph of tests/photos resized to exactly width x height,
// within the channel range like any photo read from a file (the resize
// filter rings beyond it).
inline Magick::Image photoFixture(const std::string& name, size_t width, size_t height)
{
    Magick::Image photo(testPhotoPath(name));
    Magick::Geometry size(width, height);
    size.aspect(true);
    photo.resize(size);
    photo.clamp();
    return photo;
}

// The image with Gaussian noise of the deviation (0..1 scale) added to each
// colour, clipped to the channel range as a camera clips it, always the
// same noise for a seed.
inline Magick::Image withGaussianNoise(const Magick::Image& image, double deviation, unsigned seed)
{
    std::vector<float> values = channelValues(image, "RGB");
    std::mt19937 generator(seed);
    std::normal_distribution<float> noise(0.0f, static_cast<float>(deviation));
    for (float& value : values) {
        value = std::min(1.0f, std::max(0.0f, value + noise(generator)));
    }
    return imageFromValues(image.columns(), image.rows(), "RGB", values);
}

// The three alphas every alpha test needs: the image's columns in thirds,
// opaque, half transparent and transparent from the left.
inline Magick::Image withAlphaThirds(const Magick::Image& image)
{
    const size_t width = image.columns();
    const std::vector<float> colours = channelValues(image, "RGB");
    std::vector<float> values;
    for (size_t i = 0; i < colours.size() / 3; ++i) {
        const size_t x = i % width;
        values.insert(values.end(), {colours[3 * i], colours[3 * i + 1], colours[3 * i + 2]});
        values.push_back(x < width / 3 ? 1.0f : x < 2 * width / 3 ? 0.5f : 0.0f);
    }
    return imageFromValues(width, image.rows(), "RGBA", values);
}
