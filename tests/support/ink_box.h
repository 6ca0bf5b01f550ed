// SPDX-License-Identifier: GPL-3.0-or-later
// Where something was drawn on a plain fixture: the box of the pixels that a
// test picks out, and a pixel's channels on the 0..1 scale.
#pragma once

#include <algorithm>
#include <functional>
#include <ostream>
#include <vector>

#include <Magick++.h>

struct UnitRgba
{
    float red, green, blue, alpha;
};

// Every pixel of the image, row by row.
inline std::vector<UnitRgba> unitPixels(const Magick::Image& image)
{
    std::vector<UnitRgba> pixels(image.columns() * image.rows());
    Magick::Image copy(image);
    copy.write(0, 0, image.columns(), image.rows(), "RGBA", Magick::FloatPixel, pixels.data());
    return pixels;
}

inline UnitRgba unitPixelAt(const Magick::Image& image, size_t x, size_t y)
{
    UnitRgba pixel;
    Magick::Image copy(image);
    copy.write(x, y, 1, 1, "RGBA", Magick::FloatPixel, &pixel);
    return pixel;
}

// Inclusive pixel bounds; empty when left > right.
struct InkBox
{
    long left = 0;
    long top = 0;
    long right = -1;
    long bottom = -1;

    bool empty() const { return left > right; }
    long width() const { return right - left + 1; }
    long height() const { return bottom - top + 1; }
    bool operator==(const InkBox& o) const
    {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
    InkBox moved(long dx, long dy) const { return {left + dx, top + dy, right + dx, bottom + dy}; }
};

inline std::ostream& operator<<(std::ostream& out, const InkBox& box)
{
    return out << "x " << box.left << ".." << box.right << " y " << box.top << ".." << box.bottom;
}

// The box of the pixels the test picks.
inline InkBox inkBox(const Magick::Image& image, const std::function<bool(const UnitRgba&)>& picked)
{
    const std::vector<UnitRgba> pixels = unitPixels(image);
    const long width = static_cast<long>(image.columns());
    InkBox box{width, static_cast<long>(image.rows()), -1, -1};
    for (size_t i = 0; i < pixels.size(); ++i) {
        if (!picked(pixels[i])) {
            continue;
        }
        const long x = static_cast<long>(i) % width;
        const long y = static_cast<long>(i) / width;
        box.left = std::min(box.left, x);
        box.top = std::min(box.top, y);
        box.right = std::max(box.right, x);
        box.bottom = std::max(box.bottom, y);
    }
    if (box.right < 0) {
        return InkBox();
    }
    return box;
}

// Pixels darker than half grey: black ink on white.
inline bool darkInk(const UnitRgba& p)
{
    return p.red + p.green + p.blue < 1.5f;
}
