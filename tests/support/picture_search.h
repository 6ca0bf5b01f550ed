// SPDX-License-Identifier: GPL-3.0-or-later
// Finding a picture of the program's own (a tool's bitmap) in a screenshot,
// for tests that check what a window shows or click on it.
#pragma once

#include <cstdlib>
#include <vector>

#include <wx/gdicmn.h>
#include <wx/image.h>

// Where the picture stands in the screenshot: the place at which its opaque
// pixels match best, when they differ there by at most `tolerance` on the
// average (0..255); wxDefaultPosition when it is nowhere.
inline wxPoint findPicture(const wxImage& screen, const wxImage& picture, double tolerance = 8.0)
{
    struct Pixel
    {
        int x, y;
        unsigned char r, g, b;
    };
    std::vector<Pixel> opaque;
    for (int y = 0; y < picture.GetHeight(); ++y) {
        for (int x = 0; x < picture.GetWidth(); ++x) {
            if (!picture.HasAlpha() || picture.GetAlpha(x, y) >= 250) {
                opaque.push_back({x, y, picture.GetRed(x, y), picture.GetGreen(x, y), picture.GetBlue(x, y)});
            }
        }
    }
    wxPoint best = wxDefaultPosition;
    double bestSum = tolerance * 3.0 * static_cast<double>(opaque.size());
    for (int top = 0; top + picture.GetHeight() <= screen.GetHeight(); ++top) {
        for (int left = 0; left + picture.GetWidth() <= screen.GetWidth(); ++left) {
            double sum = 0.0;
            for (const Pixel& p : opaque) {
                const unsigned char* s = screen.GetData() + 3 * ((top + p.y) * screen.GetWidth() + left + p.x);
                sum += std::abs(s[0] - p.r) + std::abs(s[1] - p.g) + std::abs(s[2] - p.b);
                if (sum > bestSum) {
                    break;
                }
            }
            if (sum <= bestSum) {
                bestSum = sum;
                best = wxPoint(left, top);
            }
        }
    }
    return opaque.empty() ? wxDefaultPosition : best;
}
