// SPDX-License-Identifier: GPL-3.0-or-later
// The pictures of the application shell: the splash, the window icon, the
// desktop's icon and the About logo, the toolbar's tools (bitmaps/toolbar-32/), the empty queue,
// the queue's arrows and the file tiles of workspaces and job lists.
#include <algorithm>
#include <cmath>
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

// A photo: a frame with a mountain and a sun, in a 32-unit box at (x, y).
void photo(GridCanvas& c, double x, double y, double size, const char* colour)
{
    const double k = size / 32;
    c.roundRect(x + 3 * k, y + 6 * k, x + 29 * k, y + 26 * k, 3 * k, "none", colour, 2.5 * k);
    c.polygon({{x + 6 * k, y + 23 * k}, {x + 13 * k, y + 14 * k}, {x + 18 * k, y + 19 * k}, {x + 21 * k, y + 16 * k},
               {x + 26 * k, y + 23 * k}},
              colour);
    c.circle(x + 22 * k, y + 11 * k, 2.2 * k, colour);
}

// The program's mark: an accent tile holding a white photo.
Magick::Image logo(size_t pixels)
{
    GridCanvas c(pixels, pixels, pixels / 32.0);
    c.roundRect(1, 1, 31, 31, 7, accent);
    photo(c, 4, 4, 24, white);
    return c.image();
}

// The badge of a tool: plus ('+'), minus ('-') or cross ('x') in a small
// disc at the lower right.
void badge(GridCanvas& c, char kind)
{
    c.circle(25, 25, 6.5, kind == '+' ? green : red);
    if (kind == 'x') {
        c.polyline({{22.5, 22.5}, {27.5, 27.5}}, white, 2.2);
        c.polyline({{27.5, 22.5}, {22.5, 27.5}}, white, 2.2);
        return;
    }
    c.polyline({{22, 25}, {28, 25}}, white, 2.2);
    if (kind == '+') {
        c.polyline({{25, 22}, {25, 28}}, white, 2.2);
    }
}

char badgeOf(const std::string& name)
{
    const std::string action = name.substr(name.find('-') + 1);
    return action == "add" ? '+' : action == "remove" ? '-' : 'x';
}

// The job list: three rows of which the first is the accent colour.
void jobRows(GridCanvas& c)
{
    c.roundRect(3, 4, 21, 9, 1.5, accent);
    c.roundRect(3, 12, 21, 17, 1.5, dark);
    c.roundRect(3, 20, 17, 25, 1.5, dark);
}

Magick::Image tool(const std::string& name)
{
    GridCanvas c(32, 32, 1.0);
    if (name == "folder-add") {
        c.polygon({{2, 7}, {11, 7}, {14, 10}, {26, 10}, {26, 25}, {2, 25}}, dark);
        c.roundRect(2, 12, 26, 25, 1.5, accent);
        badge(c, '+');
    } else if (name.compare(0, 6, "image-") == 0) {
        photo(c, -1, -2, 26, dark);
        badge(c, badgeOf(name));
    } else if (name.compare(0, 10, "processor-") == 0) {
        jobRows(c);
        badge(c, badgeOf(name));
    } else if (name == "process") {
        c.circle(16, 16, 13, accent);
        c.polygon({{12, 9}, {24, 16}, {12, 23}}, white);
    } else if (name == "process-watch") {
        c.polygon({{3, 16}, {9, 9}, {16, 7}, {23, 9}, {29, 16}, {23, 23}, {16, 25}, {9, 23}}, "none", dark, 2.5);
        c.circle(16, 16, 5, accent);
    } else if (name == "feedback") {
        c.polygon({{3, 5}, {29, 5}, {29, 21}, {14, 21}, {8, 27}, {8, 21}, {3, 21}}, accent);
        for (double x : {10.0, 16.0, 22.0}) {
            c.circle(x, 13, 1.8, white);
        }
    } else {
        c.circle(16, 16, 13, accent);
        c.circle(16, 9.5, 2, white);
        c.roundRect(14.2, 13.5, 17.8, 24, 1.2, white);
    }
    return c.image();
}

// The tool's picture with a light rim around its dark strokes: the toolbar
// takes the theme's background, on which a dark theme would swallow them,
// while on a light one the rim does not show.
Magick::Image withLightRim(Magick::Image picture)
{
    const long width = static_cast<long>(picture.columns());
    const long height = static_cast<long>(picture.rows());
    std::vector<unsigned char> pixels(static_cast<size_t>(width * height * 4));
    picture.write(0, 0, static_cast<size_t>(width), static_cast<size_t>(height), "RGBA", Magick::CharPixel,
                  pixels.data());
    // How much of each pixel is dark ink.
    std::vector<double> dark(static_cast<size_t>(width * height), 0.0);
    for (size_t i = 0; i < dark.size(); ++i) {
        const unsigned char* p = &pixels[4 * i];
        const double luma = 0.2126 * p[0] + 0.7152 * p[1] + 0.0722 * p[2];
        dark[i] = luma < 128 ? p[3] / 255.0 : 0.0;
    }
    const double radius = 1.5;
    std::vector<unsigned char> rimmed(pixels.size());
    for (long y = 0; y < height; ++y) {
        for (long x = 0; x < width; ++x) {
            double rim = 0.0;
            for (long dy = -2; dy <= 2; ++dy) {
                for (long dx = -2; dx <= 2; ++dx) {
                    const long nx = x + dx;
                    const long ny = y + dy;
                    if (nx < 0 || ny < 0 || nx >= width || ny >= height) {
                        continue;
                    }
                    // A disc of the radius, its edge smoothed over a pixel.
                    const double reach = std::clamp(radius + 0.5 - std::hypot(dx, dy), 0.0, 1.0);
                    rim = std::max(rim, dark[static_cast<size_t>(ny * width + nx)] * reach);
                }
            }
            // The picture over a white rim.
            const size_t at = static_cast<size_t>(4 * (y * width + x));
            const double alpha = pixels[at + 3] / 255.0;
            const double total = alpha + rim * (1.0 - alpha);
            for (int c = 0; c < 3; ++c) {
                const double colour = total > 0 ? (pixels[at + c] * alpha + 255.0 * rim * (1.0 - alpha)) / total : 0;
                rimmed[at + c] = static_cast<unsigned char>(std::lround(colour));
            }
            rimmed[at + 3] = static_cast<unsigned char>(std::lround(255.0 * total));
        }
    }
    return Magick::Image(static_cast<size_t>(width), static_cast<size_t>(height), "RGBA", Magick::CharPixel,
                         rimmed.data());
}

// The empty queue: two pale photos side by side over a drop arrow.
Magick::Image emptyInput(double scale)
{
    GridCanvas c(static_cast<size_t>(96 * scale), static_cast<size_t>(64 * scale), scale);
    photo(c, 10, 0, 40, pale);
    photo(c, 46, 0, 40, pale);
    c.polyline({{48, 40}, {48, 60}}, pale, 4);
    c.polyline({{40, 52}, {48, 60}, {56, 52}}, pale, 4);
    return c.image();
}

Magick::Image arrow(bool left)
{
    GridCanvas c(16, 16, 1.0);
    if (left) {
        c.polyline({{10, 3}, {5, 8}, {10, 13}}, dark, 2);
    } else {
        c.polyline({{6, 3}, {11, 8}, {6, 13}}, dark, 2);
    }
    return c.image();
}

// A document tile with a folded corner and the glyph of its kind.
Magick::Image fileTile(bool workspace)
{
    GridCanvas c(80, 80, 80 / 32.0);
    c.polygon({{6, 2}, {20, 2}, {26, 8}, {26, 30}, {6, 30}}, white);
    c.polyline({{6, 2}, {20, 2}, {26, 8}, {26, 30}, {6, 30}, {6, 2}}, pale, 1);
    c.polygon({{20, 2}, {26, 8}, {20, 8}}, pale);
    if (workspace) {
        photo(c, 8, 10, 16, accent);
    } else {
        c.roundRect(9, 12, 23, 15, 1, accent);
        c.roundRect(9, 18, 23, 21, 1, dark);
        c.roundRect(9, 24, 19, 27, 1, dark);
    }
    return c.image();
}

// The splash: a dark field with a soft accent glow behind the mark.
Magick::Image splash()
{
    Magick::Image image(Magick::Geometry(640, 480), Magick::Color("#1e1e1e"));
    GridCanvas glow(640, 480, 1.0);
    glow.circle(320, 200, 150, "#0a5a7a");
    glow.image().blur(0, 40);
    image.composite(glow.image(), 0, 0, Magick::OverCompositeOp);
    Magick::Image mark = logo(160);
    image.composite(mark, 240, 120, Magick::OverCompositeOp);
    GridCanvas rule(640, 480, 1.0);
    rule.roundRect(220, 320, 420, 324, 2, accent);
    image.composite(rule.image(), 0, 0, Magick::OverCompositeOp);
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
        Magick::Image icon = withLightRim(tool(name));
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

void makeThemeIcons(const std::string& themeRoot)
{
    for (size_t size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        Magick::Image icon = logo(size);
        const std::string folder = std::to_string(size) + "x" + std::to_string(size);
        saveBitmap(icon, themeRoot, folder + "/apps/quorin.png");
    }
}
