// The pictures of the application shell: the splash, the window icon and the
// About logo, the toolbar's tools (bitmaps/toolbar-32/), the empty queue,
// the queue's arrows and the file tiles of workspaces and job lists.
#include <cmath>
#include <initializer_list>
#include <list>
#include <string>
#include <vector>

#include "bitmap_generator.h"

namespace {

const char* const accent = "#00aeef";
const char* const dark = "#3c3c3c";
const char* const pale = "#d7d7d7";
const char* const white = "#ffffff";
const char* const red = "#e5534b";
const char* const green = "#3fb950";

struct Pen
{
    std::string fill;
    std::string stroke;
    double width;
};

// Strokes and fills shapes whose coordinates are given in a grid of unit u.
class Canvas
{
public:
    Canvas(size_t width, size_t height, double unit) : image(transparentCanvas(width, height)), u(unit) {}

    void shape(const Pen& pen, const Magick::Drawable& drawable)
    {
        std::list<Magick::Drawable> drawing{Magick::DrawableStrokeAntialias(true),
                                            Magick::DrawableFillColor(Magick::Color(pen.fill)),
                                            Magick::DrawableStrokeColor(Magick::Color(pen.stroke)),
                                            Magick::DrawableStrokeWidth(pen.width * u),
                                            Magick::DrawableStrokeLineCap(Magick::RoundCap),
                                            Magick::DrawableStrokeLineJoin(Magick::RoundJoin), drawable};
        image.draw(drawing);
    }
    void box(const Pen& pen, double x0, double y0, double x1, double y1, double r)
    {
        shape(pen, Magick::DrawableRoundRectangle(x0 * u, y0 * u, x1 * u, y1 * u, r * u, r * u));
    }
    void disc(const Pen& pen, double cx, double cy, double r)
    {
        shape(pen, Magick::DrawableEllipse(cx * u, cy * u, r * u, r * u, 0, 360));
    }
    void polygon(const Pen& pen, std::initializer_list<std::pair<double, double>> points)
    {
        Magick::CoordinateList coordinates;
        for (const auto& point : points) {
            coordinates.emplace_back(point.first * u, point.second * u);
        }
        shape(pen, Magick::DrawablePolygon(coordinates));
    }
    void polyline(const Pen& pen, std::initializer_list<std::pair<double, double>> points)
    {
        Magick::CoordinateList coordinates;
        for (const auto& point : points) {
            coordinates.emplace_back(point.first * u, point.second * u);
        }
        shape({"none", pen.stroke, pen.width}, Magick::DrawablePolyline(coordinates));
    }

    Magick::Image image;
    double u;
};

Pen filled(const char* colour)
{
    return {colour, "none", 0};
}

Pen stroked(const char* colour, double width)
{
    return {"none", colour, width};
}

// A photo: a frame with a mountain and a sun, in a 32-unit box at (x, y).
void photo(Canvas& c, double x, double y, double size, const char* colour)
{
    const double k = size / 32;
    c.box(stroked(colour, 2.5 * k), x + 3 * k, y + 6 * k, x + 29 * k, y + 26 * k, 3 * k);
    c.polygon(filled(colour), {{x + 6 * k, y + 23 * k}, {x + 13 * k, y + 14 * k}, {x + 18 * k, y + 19 * k},
                               {x + 21 * k, y + 16 * k}, {x + 26 * k, y + 23 * k}});
    c.disc(filled(colour), x + 22 * k, y + 11 * k, 2.2 * k);
}

// The program's mark: an accent tile holding a white photo.
Magick::Image logo(size_t pixels)
{
    Canvas c(pixels, pixels, pixels / 32.0);
    c.box(filled(accent), 1, 1, 31, 31, 7);
    photo(c, 4, 4, 24, white);
    return c.image;
}

// The badge of a tool: plus ('+'), minus ('-') or cross ('x') in a small
// disc at the lower right.
void badge(Canvas& c, char kind)
{
    c.disc(filled(kind == '+' ? green : red), 25, 25, 6.5);
    if (kind == 'x') {
        c.polyline(stroked(white, 2.2), {{22.5, 22.5}, {27.5, 27.5}});
        c.polyline(stroked(white, 2.2), {{27.5, 22.5}, {22.5, 27.5}});
        return;
    }
    c.polyline(stroked(white, 2.2), {{22, 25}, {28, 25}});
    if (kind == '+') {
        c.polyline(stroked(white, 2.2), {{25, 22}, {25, 28}});
    }
}

char badgeOf(const std::string& name)
{
    const std::string action = name.substr(name.find('-') + 1);
    return action == "add" ? '+' : action == "remove" ? '-' : 'x';
}

// The job list: three rows of which the first is the accent colour.
void jobRows(Canvas& c)
{
    c.box(filled(accent), 3, 4, 21, 9, 1.5);
    c.box(filled(dark), 3, 12, 21, 17, 1.5);
    c.box(filled(dark), 3, 20, 17, 25, 1.5);
}

Magick::Image tool(const std::string& name)
{
    Canvas c(32, 32, 1.0);
    if (name == "folder-add") {
        c.polygon(filled(dark), {{2, 7}, {11, 7}, {14, 10}, {26, 10}, {26, 25}, {2, 25}});
        c.box(filled(accent), 2, 12, 26, 25, 1.5);
        badge(c, '+');
    } else if (name.compare(0, 6, "image-") == 0) {
        photo(c, -1, -2, 26, dark);
        badge(c, badgeOf(name));
    } else if (name.compare(0, 10, "processor-") == 0) {
        jobRows(c);
        badge(c, badgeOf(name));
    } else if (name == "process") {
        c.disc(filled(accent), 16, 16, 13);
        c.polygon(filled(white), {{12, 9}, {24, 16}, {12, 23}});
    } else if (name == "process-watch") {
        c.polygon(stroked(dark, 2.5), {{3, 16}, {9, 9}, {16, 7}, {23, 9}, {29, 16}, {23, 23}, {16, 25}, {9, 23}});
        c.disc(filled(accent), 16, 16, 5);
    } else if (name == "feedback") {
        c.polygon(filled(accent), {{3, 5}, {29, 5}, {29, 21}, {14, 21}, {8, 27}, {8, 21}, {3, 21}});
        for (double x : {10.0, 16.0, 22.0}) {
            c.disc(filled(white), x, 13, 1.8);
        }
    } else {
        c.disc(filled(accent), 16, 16, 13);
        c.disc(filled(white), 16, 9.5, 2);
        c.box(filled(white), 14.2, 13.5, 17.8, 24, 1.2);
    }
    return c.image;
}

// The empty queue: two pale photos side by side over a drop arrow.
Magick::Image emptyInput(double scale)
{
    Canvas c(static_cast<size_t>(96 * scale), static_cast<size_t>(64 * scale), scale);
    photo(c, 10, 0, 40, pale);
    photo(c, 46, 0, 40, pale);
    c.polyline(stroked(pale, 4), {{48, 40}, {48, 60}});
    c.polyline(stroked(pale, 4), {{40, 52}, {48, 60}, {56, 52}});
    return c.image;
}

Magick::Image arrow(bool left)
{
    Canvas c(16, 16, 1.0);
    if (left) {
        c.polyline(stroked(dark, 2), {{10, 3}, {5, 8}, {10, 13}});
    } else {
        c.polyline(stroked(dark, 2), {{6, 3}, {11, 8}, {6, 13}});
    }
    return c.image;
}

// A document tile with a folded corner and the glyph of its kind.
Magick::Image fileTile(bool workspace)
{
    Canvas c(80, 80, 80 / 32.0);
    c.polygon(filled(white), {{6, 2}, {20, 2}, {26, 8}, {26, 30}, {6, 30}});
    c.polyline(stroked(pale, 1), {{6, 2}, {20, 2}, {26, 8}, {26, 30}, {6, 30}, {6, 2}});
    c.polygon(filled(pale), {{20, 2}, {26, 8}, {20, 8}});
    if (workspace) {
        photo(c, 8, 10, 16, accent);
    } else {
        c.box(filled(accent), 9, 12, 23, 15, 1);
        c.box(filled(dark), 9, 18, 23, 21, 1);
        c.box(filled(dark), 9, 24, 19, 27, 1);
    }
    return c.image;
}

// The splash: a dark field with a soft accent glow behind the mark.
Magick::Image splash()
{
    Magick::Image image(Magick::Geometry(640, 480), Magick::Color("#1e1e1e"));
    Canvas glow(640, 480, 1.0);
    glow.disc(filled("#0a5a7a"), 320, 200, 150);
    glow.image.blur(0, 40);
    image.composite(glow.image, 0, 0, Magick::OverCompositeOp);
    Magick::Image mark = logo(160);
    image.composite(mark, 240, 120, Magick::OverCompositeOp);
    Canvas rule(640, 480, 1.0);
    rule.box(filled(accent), 220, 320, 420, 324, 2);
    image.composite(rule.image, 0, 0, Magick::OverCompositeOp);
    return image;
}

void makeAppBitmaps(const std::string& root)
{
    Magick::Image splashImage = splash();
    saveBitmap(splashImage, root, "splash.png");

    Magick::Image about = logo(64);
    saveBitmap(about, root, "logo-about.png");
    std::list<Magick::Image> icons;
    for (size_t size : {16, 32, 48, 64}) {
        icons.push_back(logo(size));
    }
    Magick::writeImages(icons.begin(), icons.end(), "ICO:" + root + "/Quorin.ico");

    for (const char* name : {"folder-add", "image-add", "image-remove", "image-clear", "processor-add",
                             "processor-remove", "processor-clear", "process-watch", "process", "feedback", "help"}) {
        Magick::Image icon = tool(name);
        saveBitmap(icon, root, std::string("toolbar-32/") + name + ".png");
    }

    Magick::Image empty = emptyInput(1.0);
    saveBitmap(empty, root, "empty-input.png");
    Magick::Image emptySmall = emptyInput(0.75);
    saveBitmap(emptySmall, root, "empty-input-small.png");
    Magick::Image left = arrow(true);
    saveBitmap(left, root, "arrow-left.png");
    Magick::Image right = arrow(false);
    saveBitmap(right, root, "arrow-right.png");
    Magick::Image workspaceTile = fileTile(true);
    saveBitmap(workspaceTile, root, "workspace-file-80.png");
    Magick::Image jobListTile = fileTile(false);
    saveBitmap(jobListTile, root, "joblist-file-80.png");
}

RegisterBitmapGenerator reg(&makeAppBitmaps);

} // namespace
