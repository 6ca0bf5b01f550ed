// SPDX-License-Identifier: GPL-3.0-or-later
// Where in an image a piece of it was cut from, for the tests of the
// operations that crop.
#pragma once

#include <cmath>
#include <vector>

#include <Magick++.h>
#include <gtest/gtest.h>

struct CropPlace
{
    int left;
    int top;
    int width;
    int height;
};

inline std::vector<float> rgbPixels(const Magick::Image& image)
{
    std::vector<float> pixels(image.columns() * image.rows() * 3);
    Magick::Image copy = image;
    copy.write(0, 0, image.columns(), image.rows(), "RGB", Magick::FloatPixel, pixels.data());
    return pixels;
}

// The first place, row by row, whose pixels the piece holds; a failure of
// the calling test when there is none.
inline CropPlace placeOf(const Magick::Image& image, const Magick::Image& piece)
{
    const int iw = static_cast<int>(image.columns());
    const int ih = static_cast<int>(image.rows());
    const int pw = static_cast<int>(piece.columns());
    const int ph = static_cast<int>(piece.rows());
    const std::vector<float> a = rgbPixels(image);
    const std::vector<float> b = rgbPixels(piece);
    const auto same = [&](int left, int top, int x, int y) {
        for (int c = 0; c < 3; ++c) {
            if (std::fabs(a[(static_cast<size_t>(top + y) * iw + left + x) * 3 + c] -
                          b[(static_cast<size_t>(y) * pw + x) * 3 + c]) > 0.002f) {
                return false;
            }
        }
        return true;
    };
    for (int top = 0; top + ph <= ih; ++top) {
        for (int left = 0; left + pw <= iw; ++left) {
            // The middle first: a border of one colour matches in many places.
            bool all = same(left, top, pw / 2, ph / 2);
            for (int y = 0; y < ph && all; ++y) {
                for (int x = 0; x < pw && all; ++x) {
                    all = same(left, top, x, y);
                }
            }
            if (all) {
                return {left, top, pw, ph};
            }
        }
    }
    ADD_FAILURE() << "the piece is no part of the image";
    return {-1, -1, -1, -1};
}

// Each edge of the place within the tolerance of the rectangle's.
inline void expectPlaceNear(const CropPlace& place, double left, double top, double width, double height,
                            double tolerance)
{
    EXPECT_NEAR(place.left, left, tolerance);
    EXPECT_NEAR(place.top, top, tolerance);
    EXPECT_NEAR(place.left + place.width, left + width, tolerance);
    EXPECT_NEAR(place.top + place.height, top + height, tolerance);
}
