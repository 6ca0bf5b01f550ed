// SPDX-License-Identifier: GPL-3.0-or-later
// How well what the screen shows stands out: the contrast of two colours as
// the accessibility guidelines of the web measure it, from 1 (the same
// colour) to 21 (black on white), and of a text against its background.
#pragma once

#include <algorithm>
#include <cmath>
#include <map>

#include <wx/gdicmn.h>
#include <wx/image.h>

inline double relativeLuminance(const unsigned char* rgb)
{
    double channels[3];
    for (int i = 0; i < 3; ++i) {
        const double value = rgb[i] / 255.0;
        channels[i] = value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    }
    return 0.2126 * channels[0] + 0.7152 * channels[1] + 0.0722 * channels[2];
}

inline double contrastRatio(const unsigned char* a, const unsigned char* b)
{
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// A text in the rectangle of the picture: its background is the colour that
// most of the rectangle has, its ink the pixel that stands out most from it.
// The contrast of the two; 1 for an empty rectangle.
inline double textContrast(const wxImage& picture, wxRect rect)
{
    rect.Intersect(wxRect(0, 0, picture.GetWidth(), picture.GetHeight()));
    std::map<unsigned long, int> counts;
    for (int y = rect.y; y < rect.GetBottom() + 1; ++y) {
        for (int x = rect.x; x < rect.GetRight() + 1; ++x) {
            const unsigned char* p = picture.GetData() + 3 * (y * picture.GetWidth() + x);
            ++counts[(static_cast<unsigned long>(p[0]) << 16) | (p[1] << 8) | p[2]];
        }
    }
    if (counts.empty()) {
        return 1.0;
    }
    const unsigned long mode =
        std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) { return a.second < b.second; })
            ->first;
    const unsigned char background[3] = {static_cast<unsigned char>(mode >> 16),
                                         static_cast<unsigned char>((mode >> 8) & 0xff),
                                         static_cast<unsigned char>(mode & 0xff)};
    double best = 1.0;
    for (const auto& entry : counts) {
        const unsigned char ink[3] = {static_cast<unsigned char>(entry.first >> 16),
                                      static_cast<unsigned char>((entry.first >> 8) & 0xff),
                                      static_cast<unsigned char>(entry.first & 0xff)};
        best = std::max(best, contrastRatio(ink, background));
    }
    return best;
}
