// SPDX-License-Identifier: GPL-3.0-or-later
// The build draws the program's pictures with these helpers. Each
// make_bitmaps_*.cpp file registers one generator for its group of pictures.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include <Magick++.h>

typedef void (*BitmapGenerator)(const std::string& bitmapsRoot);

std::vector<BitmapGenerator>& bitmapGenerators();

struct RegisterBitmapGenerator
{
    explicit RegisterBitmapGenerator(BitmapGenerator generator) { bitmapGenerators().push_back(generator); }
};

// The program's icon for the desktop, in the layout of an icon theme
// (<size>x<size>/apps/quorin.png under the theme folder).
void makeThemeIcons(const std::string& themeRoot);

// Writes the image as a PNG under the root (relative path with folders,
// created as needed), with an alpha channel.
void saveBitmap(Magick::Image& image, const std::string& root, const std::string& relativePath);

// A transparent canvas of the given size.
Magick::Image transparentCanvas(size_t width, size_t height);

typedef std::vector<std::pair<double, double>> GridPoints;

// Fills and strokes shapes given in a design grid: every coordinate, radius
// and stroke width is multiplied by the unit. Lines end round.
class GridCanvas
{
public:
    // A transparent canvas of the given pixels.
    GridCanvas(size_t width, size_t height, double unit, Magick::LineJoin join = Magick::RoundJoin);

    Magick::Image& image() { return m_image; }

    void rect(double x0, double y0, double x1, double y1, const std::string& fill, const std::string& stroke = "none",
              double width = 0);
    void roundRect(double x0, double y0, double x1, double y1, double radius, const std::string& fill,
                   const std::string& stroke = "none", double width = 0);
    void circle(double cx, double cy, double r, const std::string& fill, const std::string& stroke = "none",
                double width = 0);
    // Angles in degrees clockwise from the x axis.
    void arc(double cx, double cy, double r, double from, double to, const std::string& stroke, double width);
    void line(double x0, double y0, double x1, double y1, const std::string& stroke, double width);
    void polygon(const GridPoints& points, const std::string& fill, const std::string& stroke = "none",
                 double width = 0);
    void polyline(const GridPoints& points, const std::string& stroke, double width);

private:
    void draw(const std::string& fill, const std::string& stroke, double width, const Magick::Drawable& shape);
    Magick::CoordinateList scaled(const GridPoints& points) const;

    Magick::Image m_image;
    double m_unit;
    Magick::LineJoin m_join;
};
