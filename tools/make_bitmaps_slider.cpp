// SPDX-License-Identifier: GPL-3.0-or-later
// The slider pictures: the knobs, the plain tracks and the colour tracks that
// the settings panels name. A track is a rounded bar whose 3-pixel ends stay
// fixed while its middle is stretched; each comes at double size too.
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "bitmap_generator.h"

namespace {

// Computes slider pictures pixel by pixel and writes each one twice, at normal and double size. A
// Gradient turns a position along a track into an Rgb, drawBar and drawKnob turn signed distances
// from a round outline into coverage and rim shade, and setPixel stores the result. saveBoth
// drives either drawing function with scale 1 and then 2, so the larger picture is drawn afresh
// instead of being enlarged. makeSliderBitmaps lists the pictures, and the static object at the
// end hands that function over for running.
struct Rgb
{
    // Channels run from 0 to 1; setPixel clamps them before conversion.
    double r;
    double g;
    double b;
};

// Takes the position along the track, 0 at the left pixel and 1 at the right.
typedef std::function<Rgb(double)> Gradient;

const Rgb black = {0.0, 0.0, 0.0};
const Rgb white = {1.0, 1.0, 1.0};
const Rgb light = {0.88, 0.88, 0.88};
const Rgb accent = {0.0, 174.0 / 255, 239.0 / 255};

// Sizes in pixels at scale 1. The height of 6 gives drawBar its radius of 3, hence the fixed
// 3-pixel ends.
const int trackWidth = 200;
const int trackHeight = 6;
const int knobSize = 14;

double clamp01(double v)
{
    return std::min(1.0, std::max(0.0, v));
}

// t is not clamped: 0 gives a, 1 gives b, and values outside that range extrapolate.
Rgb mix(const Rgb& a, const Rgb& b, double t)
{
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Rgb rgb255(int r, int g, int b)
{
    return {r / 255.0, g / 255.0, b / 255.0};
}

// Fully saturated colour of a hue in degrees (any value, wrapped).
Rgb hue(double degrees)
{
    // Adding 360 between the two fmod calls brings negative angles into range: -180 becomes 180,
    // so h is 3 and the result is cyan. At 90 degrees h is 1.5 and x is 0.5, giving {0.5, 1, 0}.
    const double h = std::fmod(std::fmod(degrees, 360.0) + 360.0, 360.0) / 60.0;
    const double x = 1.0 - std::fabs(std::fmod(h, 2.0) - 1.0);
    switch (static_cast<int>(h)) {
    case 0: return {1.0, x, 0.0};
    case 1: return {x, 1.0, 0.0};
    case 2: return {0.0, 1.0, x};
    case 3: return {0.0, x, 1.0};
    case 4: return {x, 0.0, 1.0};
    default: return {1.0, 0.0, x};
    }
}

// Colours at fractions of the track, linear in between.
Gradient stops(std::vector<std::pair<double, Rgb>> points)
{
    // The points are captured by value because the gradient outlives the parameter. They must be
    // non-empty and in ascending order. In "0-1-0", t = 0.25 falls in the first segment, halfway
    // between light and accent.
    return [points](double t) {
        for (size_t i = 1; i < points.size(); ++i) {
            if (t <= points[i].first) {
                const double span = points[i].first - points[i - 1].first;
                // Two points at the same fraction would divide by zero, so the left colour is
                // taken.
                return mix(points[i - 1].second, points[i].second, span > 0 ? (t - points[i - 1].first) / span : 0.0);
            }
        }
        // Beyond the last point its colour holds.
        return points.back().second;
    };
}

void setPixel(MagickCore::PixelPacket* pixel, const Rgb& colour, double alpha)
{
    pixel->red = static_cast<Magick::Quantum>(clamp01(colour.r) * QuantumRange);
    pixel->green = static_cast<Magick::Quantum>(clamp01(colour.g) * QuantumRange);
    pixel->blue = static_cast<Magick::Quantum>(clamp01(colour.b) * QuantumRange);
    // Opacity counts the other way from alpha: 0 is opaque. Callers pass alpha values outside 0 to
    // 1 and rely on the clamp here.
    pixel->opacity = static_cast<Magick::Quantum>((1.0 - clamp01(alpha)) * QuantumRange);
}

// A horizontal bar with round ends, its colour along x from the gradient and
// a slightly darker rim, anti-aliased against transparency.
Magick::Image drawBar(int width, int height, int scale, const Gradient& colour)
{
    Magick::Image image = transparentCanvas(width, height);
    // Makes this image the sole owner of its pixels before they are written directly.
    image.modifyImage();
    Magick::Pixels view(image);
    MagickCore::PixelPacket* pixels = view.get(0, 0, width, height);
    const double radius = height / 2.0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const double cx = x + 0.5;
            const double cy = y + 0.5;
            // Nearest point on the bar's centre line. In the middle this equals cx, so only the
            // vertical distance counts; near the ends it stops at the radius, which makes them
            // round. The width must be at least the height.
            const double axisX = std::min(std::max(cx, radius), width - radius);
            const double distance = std::hypot(cx - axisX, cy - radius) - radius;
            // Reaches 1 within scale pixels of the edge. At scale 1 the outer row has distance
            // -0.5 and rim 1, the next has -1.5 and rim 0; at scale 2 two rows are darkened.
            const double rim = clamp01(distance + scale + 0.5);
            const Rgb base = colour(width > 1 ? static_cast<double>(x) / (width - 1) : 0.0);
            setPixel(&pixels[y * width + x], mix(base, black, rim * 0.3), 0.5 - distance);
        }
    }
    // Writes the pixels obtained from get back to the image, so it must precede the return.
    view.sync();
    return image;
}

void saveBoth(const std::string& root, const std::string& name, const std::function<Magick::Image(int)>& draw)
{
    Magick::Image normal = draw(1);
    saveBitmap(normal, root, "slider/" + name + ".png");
    Magick::Image doubled = draw(2);
    saveBitmap(doubled, root, "slider/" + name + "@2x.png");
}

void saveTrack(const std::string& root, const std::string& name, const Gradient& colour)
{
    // Capturing by reference is fine since saveBoth finishes drawing before it returns.
    saveBoth(root, "horizontal/" + name, [&](int scale) {
        return drawBar(trackWidth * scale, trackHeight * scale, scale, colour);
    });
}

Magick::Image drawKnob(int scale)
{
    const int size = knobSize * scale;
    Magick::Image image = transparentCanvas(size, size);
    image.modifyImage();
    Magick::Pixels view(image);
    MagickCore::PixelPacket* pixels = view.get(0, 0, size, size);
    const double radius = size / 2.0;
    const Rgb rimColour = rgb255(140, 140, 140);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // The circle is half a pixel smaller than the canvas, leaving room for its soft edge.
            const double distance = std::hypot(x + 0.5 - radius, y + 0.5 - radius) - (radius - 0.5);
            const Rgb face = mix(white, rgb255(232, 232, 232), static_cast<double>(y) / size);
            const double rim = clamp01(distance + scale + 0.5);
            setPixel(&pixels[y * size + x], mix(face, rimColour, rim), 0.5 - distance);
        }
    }
    view.sync();
    return image;
}

void makeSliderBitmaps(const std::string& root)
{
    saveBoth(root, "knob-horizontal", drawKnob);
    saveBoth(root, "knob-vertical", drawKnob);

    const Gradient plain = [](double) { return rgb255(205, 205, 205); };
    saveBoth(root, "back-horizontal", [&](int scale) {
        return drawBar(trackWidth * scale, trackHeight * scale, scale, plain);
    });
    // Drawn lying down and then turned, giving 6 by 200 pixels at scale 1.
    saveBoth(root, "back-vertical", [&](int scale) {
        Magick::Image bar = drawBar(trackWidth * scale, trackHeight * scale, scale, plain);
        bar.rotate(90);
        return bar;
    });

    saveTrack(root, "0-1", stops({{0.0, light}, {1.0, accent}}));
    saveTrack(root, "0-1-0", stops({{0.0, light}, {0.5, accent}, {1.0, light}}));
    saveTrack(root, "1-0-1", stops({{0.0, accent}, {0.5, light}, {1.0, accent}}));
    saveTrack(root, "b-w", stops({{0.0, black}, {1.0, white}}));
    saveTrack(root, "w-b", stops({{0.0, white}, {1.0, black}}));
    saveTrack(root, "gamma-correction", [](double t) {
        // Mid-track, 0.5 becomes about 0.73.
        const double v = std::pow(t, 1.0 / 2.2);
        return Rgb{v, v, v};
    });
    // Cooler to the left, warmer to the right.
    saveTrack(root, "temperature",
              stops({{0.0, rgb255(80, 140, 255)}, {0.5, rgb255(245, 245, 245)}, {1.0, rgb255(255, 150, 30)}}));
    // 1000 K to 40000 K: daylight white lies near 6500 K.
    saveTrack(root, "temperature-kelvin",
              stops({{0.0, rgb255(255, 110, 0)}, {0.141, rgb255(255, 249, 245)}, {1.0, rgb255(150, 180, 255)}}));
    saveTrack(root, "tint",
              stops({{0.0, rgb255(50, 200, 60)}, {0.5, rgb255(230, 230, 230)}, {1.0, rgb255(220, 50, 220)}}));
    saveTrack(root, "cyan-red", stops({{0.0, rgb255(0, 220, 230)}, {0.5, light}, {1.0, rgb255(235, 30, 30)}}));
    saveTrack(root, "magenta-green",
              stops({{0.0, rgb255(225, 40, 225)}, {0.5, light}, {1.0, rgb255(40, 200, 50)}}));
    saveTrack(root, "yellow-blue", stops({{0.0, rgb255(245, 220, 0)}, {0.5, light}, {1.0, rgb255(40, 90, 245)}}));

    // A hue shift of -180 to 180 degrees around the colour in the middle.
    const std::vector<std::pair<std::string, double>> colours = {
        {"red", 0.0}, {"yellow", 60.0}, {"green", 120.0}, {"cyan", 180.0}, {"blue", 240.0}, {"magenta", 300.0}};
    saveTrack(root, "hue", [](double t) { return hue(t * 360.0 - 180.0); });
    for (const auto& colour : colours) {
        const double centre = colour.second;
        // For green the track runs from -60, wrapped to magenta, through green at 120 to magenta
        // again at 300, so both ends match.
        saveTrack(root, "hue-" + colour.first, [centre](double t) { return hue(centre + t * 360.0 - 180.0); });
        saveTrack(root, "saturation-" + colour.first, stops({{0.0, rgb255(150, 150, 150)}, {1.0, hue(centre)}}));
        saveTrack(root, "b-" + colour.first, stops({{0.0, black}, {0.5, hue(centre)}, {1.0, white}}));
    }
}

RegisterBitmapGenerator reg(&makeSliderBitmaps);

}  // namespace
