// SPDX-License-Identifier: GPL-3.0-or-later
// Draws the program's GUI pictures into the resources folder at build time.
#include <cstdio>
#include <list>
#include <string>
#include <sys/stat.h>

#include "bitmap_generator.h"

// Collects the picture generators, gives them the tools to draw and save, and runs them all from
// main. Generators enter this list from constructors of global objects, before main begins; the
// list is a local static, so it exists at the first registration whichever file is initialised
// first. That order between files is not fixed, so no generator may rely on another's pictures.
// GridCanvas scales shapes from a design grid to pixels and passes them through one draw method,
// and saveBitmap writes the finished images.
std::vector<BitmapGenerator>& bitmapGenerators()
{
    static std::vector<BitmapGenerator> list;
    return list;
}

static void makeDirs(const std::string& path)
{
    // Creates the parents from the top down: "/a/b/c" gives "/a", then "/a/b", then the full path
    // below. Starting at 1 skips a leading slash. Results are not checked, since a folder that
    // exists already is the usual case.
    for (size_t pos = path.find('/', 1); pos != std::string::npos; pos = path.find('/', pos + 1)) {
        mkdir(path.substr(0, pos).c_str(), 0755);
    }
    mkdir(path.c_str(), 0755);
}

void saveBitmap(Magick::Image& image, const std::string& root, const std::string& relativePath)
{
    const std::string path = root + "/" + relativePath;
    makeDirs(path.substr(0, path.rfind('/')));
    image.matte(true);
    image.depth(8);
    // No time chunks (tIME, the date texts): two builds make the same files.
    image.defineValue("png", "exclude-chunks", "date,time");
    // The prefix fixes the format to 8-bit RGBA; otherwise ImageMagick may pick a palette or grey
    // format to suit the picture's colours.
    image.write("PNG32:" + path);
}

Magick::Image transparentCanvas(size_t width, size_t height)
{
    Magick::Image image(Magick::Geometry(width, height), Magick::Color("none"));
    image.matte(true);
    return image;
}

GridCanvas::GridCanvas(size_t width, size_t height, double unit, Magick::LineJoin join)
    : m_image(transparentCanvas(width, height)), m_unit(unit), m_join(join)
{
}

void GridCanvas::rect(double x0, double y0, double x1, double y1, const std::string& fill, const std::string& stroke,
                      double width)
{
    const double u = m_unit;
    draw(fill, stroke, width, Magick::DrawableRectangle(x0 * u, y0 * u, x1 * u, y1 * u));
}

void GridCanvas::roundRect(double x0, double y0, double x1, double y1, double radius, const std::string& fill,
                           const std::string& stroke, double width)
{
    const double u = m_unit;
    draw(fill, stroke, width, Magick::DrawableRoundRectangle(x0 * u, y0 * u, x1 * u, y1 * u, radius * u, radius * u));
}

void GridCanvas::circle(double cx, double cy, double r, const std::string& fill, const std::string& stroke,
                        double width)
{
    const double u = m_unit;
    // A full turn of an ellipse with equal radii. At a unit of 2.5, a radius of 4 becomes 10
    // pixels.
    draw(fill, stroke, width, Magick::DrawableEllipse(cx * u, cy * u, r * u, r * u, 0, 360));
}

void GridCanvas::arc(double cx, double cy, double r, double from, double to, const std::string& stroke, double width)
{
    const double u = m_unit;
    // No fill, as a filled arc would also colour the area it encloses.
    draw("none", stroke, width, Magick::DrawableEllipse(cx * u, cy * u, r * u, r * u, from, to));
}

void GridCanvas::line(double x0, double y0, double x1, double y1, const std::string& stroke, double width)
{
    const double u = m_unit;
    draw("none", stroke, width, Magick::DrawableLine(x0 * u, y0 * u, x1 * u, y1 * u));
}

void GridCanvas::polygon(const GridPoints& points, const std::string& fill, const std::string& stroke, double width)
{
    draw(fill, stroke, width, Magick::DrawablePolygon(scaled(points)));
}

void GridCanvas::polyline(const GridPoints& points, const std::string& stroke, double width)
{
    draw("none", stroke, width, Magick::DrawablePolyline(scaled(points)));
}

void GridCanvas::draw(const std::string& fill, const std::string& stroke, double width, const Magick::Drawable& shape)
{
    std::list<Magick::Drawable> list;
    list.push_back(Magick::DrawableFillColor(Magick::Color(fill)));
    list.push_back(Magick::DrawableStrokeColor(Magick::Color(stroke)));
    list.push_back(Magick::DrawableStrokeWidth(width * m_unit));
    list.push_back(Magick::DrawableStrokeLineCap(Magick::RoundCap));
    list.push_back(Magick::DrawableStrokeLineJoin(m_join));
    list.push_back(Magick::DrawableStrokeAntialias(true));
    // The shape comes last because the settings before it apply to what is drawn after them.
    list.push_back(shape);
    m_image.draw(list);
}

Magick::CoordinateList GridCanvas::scaled(const GridPoints& points) const
{
    Magick::CoordinateList list;
    for (const auto& p : points) {
        list.push_back(Magick::Coordinate(p.first * m_unit, p.second * m_unit));
    }
    return list;
}

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <bitmaps folder> <icon theme folder>\n", argv[0]);
        return 2;
    }
    // Must come before the generators, which use the library from their first canvas on.
    Magick::InitializeMagick(argv[0]);
    const std::string root = argv[1];
    makeDirs(root);
    try {
        for (BitmapGenerator generator : bitmapGenerators()) {
            generator(root);
        }
        // Inside the try block too: Magick++ errors derive from std::exception, so a failed
        // drawing or write ends with status 1 and its message.
        makeThemeIcons(argv[2]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "drawing the bitmaps failed: %s\n", e.what());
        return 1;
    }
    return 0;
}
