// SPDX-License-Identifier: GPL-3.0-or-later
// The pictures of the program's start: the welcome dialog's picture
// (bitmaps/getting-started.png, all its text but the button drawn in) and
// the 80-pixel icons of the ten job-list templates, which live beside the
// templates in joblists/ (each with its "@2x" variant).
#include <list>
#include <string>

#include "bitmap_generator.h"

namespace {

const char* const accent = "#00aeef";
const char* const dark = "#3c3c3c";
const char* const text = "#262626";
const char* const muted = "#6e6e6e";
const char* const pale = "#d7d7d7";
const char* const white = "#ffffff";

const char* const regularFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* const boldFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

struct PhotoColours
{
    const char* frame;
    const char* sky;
    const char* mountain;
    const char* sun;
};

const PhotoColours colourPhoto = {dark, "#9ad7f5", "#3fa34d", "#f5b400"};
const PhotoColours greyPhoto = {dark, "#d2d2d2", "#5a5a5a", "#9a9a9a"};
// A colour negative: the orange mask over the inverted colours.
const PhotoColours colourNegative = {"#8a4b1c", "#b86a3a", "#d06ad0", "#3a5ad8"};
const PhotoColours greyNegative = {"#202020", "#3a3a3a", "#b8b8b8", "#6a6a6a"};

// A picture in the box (x0, y0)-(x1, y1) of the design grid: sky, sun and
// mountains inside a frame.
void photo(GridCanvas& c, double x0, double y0, double x1, double y1, const PhotoColours& colours)
{
    const double w = x1 - x0;
    const double h = y1 - y0;
    c.rect(x0, y0, x1, y1, colours.sky);
    c.circle(x0 + w * 0.72, y0 + h * 0.3, h * 0.14, colours.sun);
    c.polygon({{x0, y1}, {x0 + w * 0.35, y0 + h * 0.4}, {x0 + w * 0.55, y0 + h * 0.65}, {x0 + w * 0.7, y0 + h * 0.5},
               {x1, y1}},
              colours.mountain);
    c.rect(x0, y0, x1, y1, "none", colours.frame, 1.2);
}

// A strip of film across the box with sprocket holes along both edges and
// two frames.
void filmStrip(GridCanvas& c, double y0, double y1, const PhotoColours& colours)
{
    c.rect(3, y0, 29, y1, colours.frame);
    for (double x = 4.5; x < 28; x += 3.5) {
        c.rect(x, y0 + 0.8, x + 1.6, y0 + 2.2, white);
        c.rect(x, y1 - 2.2, x + 1.6, y1 - 0.8, white);
    }
    const PhotoColours inner = {colours.frame, colours.sky, colours.mountain, colours.sun};
    photo(c, 4.5, y0 + 3.2, 15, y1 - 3.2, inner);
    photo(c, 17, y0 + 3.2, 27.5, y1 - 3.2, inner);
}

// The common ground of the template icons: a page with a folded corner.
GridCanvas page(int scale)
{
    GridCanvas c(80 * scale, 80 * scale, 80.0 * scale / 32);
    c.polygon({{5, 1.5}, {21, 1.5}, {27, 7.5}, {27, 30.5}, {5, 30.5}}, white);
    c.polyline({{5, 1.5}, {21, 1.5}, {27, 7.5}, {27, 30.5}, {5, 30.5}, {5, 1.5}}, pale, 0.8);
    c.polygon({{21, 1.5}, {27, 7.5}, {21, 7.5}}, pale);
    return c;
}

Magick::Image templateIcon(const std::string& name, int scale)
{
    GridCanvas c = page(scale);
    if (name == "blank") {
        c.line(16, 11, 16, 21, pale, 2.2);
        c.line(11, 16, 21, 16, pale, 2.2);
    } else if (name == "convert-type") {
        c.roundRect(7, 10, 14, 17, 1.5, accent);
        c.roundRect(18, 17, 25, 24, 1.5, dark);
        c.polyline({{11, 20}, {11, 22}, {15.5, 22}}, dark, 1.4);
        c.polyline({{14, 20.5}, {15.7, 22}, {14, 23.5}}, dark, 1.4);
        c.polyline({{21, 14}, {21, 12}, {16.5, 12}}, accent, 1.4);
        c.polyline({{18, 10.5}, {16.3, 12}, {18, 13.5}}, accent, 1.4);
    } else if (name == "resize") {
        photo(c, 8, 13, 19, 24, colourPhoto);
        c.rect(8, 9, 24, 24, "none", accent, 1.0);
        c.polyline({{17, 16}, {23, 10}}, accent, 1.4);
        c.polyline({{19.5, 10}, {23, 10}, {23, 13.5}}, accent, 1.4);
    } else if (name == "watermark") {
        photo(c, 7, 9, 25, 24, colourPhoto);
        c.circle(20.5, 20, 3, "none", white, 1.2);
        c.arc(20.5, 20, 1.4, 40, 320, white, 0.9);
        c.line(9, 20, 16, 20, white, 1.2);
    } else if (name == "photo-color") {
        photo(c, 7, 9, 25, 23, colourPhoto);
        c.line(7, 26.5, 25, 26.5, accent, 1.2);
    } else if (name == "photo-grayscale") {
        photo(c, 7, 9, 25, 23, greyPhoto);
        c.line(7, 26.5, 25, 26.5, dark, 1.2);
    } else if (name == "negative-color") {
        photo(c, 7, 9, 25, 23, colourNegative);
        c.line(7, 26.5, 25, 26.5, "#8a4b1c", 1.2);
    } else if (name == "negative-grayscale") {
        photo(c, 7, 9, 25, 23, greyNegative);
        c.line(7, 26.5, 25, 26.5, dark, 1.2);
    } else if (name == "film-color") {
        filmStrip(c, 10, 22, {"#3a2a20", colourPhoto.sky, colourPhoto.mountain, colourPhoto.sun});
    } else {
        filmStrip(c, 10, 22, {"#2a2a2a", greyPhoto.sky, greyPhoto.mountain, greyPhoto.sun});
    }
    return c.image();
}

// One line centred on x, its top at y.
void drawText(Magick::Image& image, double x, double y, const std::string& line, const char* font, double points,
              const char* colour)
{
    std::list<Magick::Drawable> list;
    list.push_back(Magick::DrawableFont(font));
    list.push_back(Magick::DrawablePointSize(points));
    list.push_back(Magick::DrawableFillColor(Magick::Color(colour)));
    list.push_back(Magick::DrawableStrokeColor(Magick::Color("none")));
    list.push_back(Magick::DrawableTextAntialias(true));
    // Under north gravity x counts from the middle of the image.
    list.push_back(Magick::DrawableGravity(Magick::NorthGravity));
    list.push_back(Magick::DrawableText(x - image.columns() / 2.0, y, line));
    image.draw(list);
}

// The welcome: a title, and the three steps of a batch (images, jobs, run),
// each a picture over two lines; the lower band is left for the button.
Magick::Image gettingStarted(int scale)
{
    const double s = scale;
    Magick::Image image(Magick::Geometry(720 * scale, 440 * scale), Magick::Color("#f7f7f7"));
    image.matte(true);
    GridCanvas band(720 * scale, 440 * scale, s);
    band.rect(0, 0, 720, 96, white);
    band.line(0, 96, 720, 96, pale, 1);
    image.composite(band.image(), 0, 0, Magick::OverCompositeOp);
    drawText(image, 360 * s, 24 * s, "Welcome to Quorin", boldFont, 26 * s, text);
    drawText(image, 360 * s, 64 * s, "Edit a whole set of photos at once, in three steps.", regularFont, 13 * s, muted);

    const struct
    {
        double x;
        const char* title;
        const char* first;
        const char* second;
    } steps[] = {{130, "1. Queue your images", "Drop photos or folders on the", "window, or use the Queue menu."},
                 {360, "2. Build a job list", "Resize, correct, sharpen, add text;", "the output job writes the files."},
                 {590, "3. Process", "Check the preview, then run the", "list over every queued image."}};
    for (int i = 0; i < 3; ++i) {
        const double x = steps[i].x;
        GridCanvas icon(720 * scale, 440 * scale, s);
        icon.circle(x, 170, 44, white, pale, 1);
        if (i == 0) {
            photo(icon, x - 26, 150, x + 8, 180, colourPhoto);
            photo(icon, x - 10, 162, x + 26, 194, colourPhoto);
        } else if (i == 1) {
            icon.roundRect(x - 24, 146, x + 24, 158, 3, accent);
            icon.roundRect(x - 24, 164, x + 24, 176, 3, dark);
            icon.roundRect(x - 24, 182, x + 12, 194, 3, dark);
        } else {
            icon.circle(x, 170, 26, accent);
            icon.polygon({{x - 8, 156}, {x + 14, 170}, {x - 8, 184}}, white);
        }
        image.composite(icon.image(), 0, 0, Magick::OverCompositeOp);
        drawText(image, x * s, 236 * s, steps[i].title, boldFont, 15 * s, text);
        drawText(image, x * s, 264 * s, steps[i].first, regularFont, 11.5 * s, muted);
        drawText(image, x * s, 282 * s, steps[i].second, regularFont, 11.5 * s, muted);
    }
    return image;
}

void makeStartBitmaps(const std::string& root)
{
    for (int scale : {1, 2}) {
        const std::string suffix = scale == 1 ? ".png" : "@2x.png";
        Magick::Image welcome = gettingStarted(scale);
        saveBitmap(welcome, root, "getting-started" + suffix);
        for (const char* name : {"blank", "convert-type", "resize", "watermark", "photo-color", "photo-grayscale",
                                 "negative-color", "negative-grayscale", "film-color", "film-grayscale"}) {
            Magick::Image icon = templateIcon(name, scale);
            // Beside the templates, which the resources folder keeps next to bitmaps/.
            saveBitmap(icon, root, std::string("../joblists/") + name + suffix);
        }
    }
}

RegisterBitmapGenerator reg(&makeStartBitmaps);

} // namespace
