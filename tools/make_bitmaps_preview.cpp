// SPDX-License-Identifier: GPL-3.0-or-later
// The previewer's pictures: the six preview-mode buttons (released and
// pressed, at 1x and 2x), the empty-previewer placeholder, the loading
// animation and the thumbnail placeholder.
#include <cmath>
#include <list>

#include "bitmap_generator.h"

namespace {

// Renders the previewer's stills and its loading animation with Magick++ drawables. The registered
// drawPreviewBitmaps goes through six modes in two colours and two scales, then the photo
// placeholders, and finally the GIF. Larger variants are redrawn with multiplied coordinates, not
// enlarged from the small ones. The stills go through saveBitmap, while the animation is written
// directly.
const Magick::Color modeReleased("rgb(110,110,110)");
const Magick::Color modePressed("rgb(0,174,239)");
const Magick::Color placeholderGrey("rgb(215,215,215)");

// One picture of an image in a mode icon: hollow stands for the before
// image, filled for the after image.
void drawFrame(Magick::Image& image, double x0, double y0, double x1, double y1, bool filled,
               const Magick::Color& colour, double stroke)
{
    // Drawables take effect in list order, so the colours and the width must come before the
    // rectangle. The stroke is centred on the edge: a filled frame from 4 to 20 with width 1.5
    // covers 3.25 to 20.75.
    std::list<Magick::Drawable> drawing;
    drawing.push_back(Magick::DrawableStrokeColor(colour));
    drawing.push_back(Magick::DrawableStrokeWidth(stroke));
    drawing.push_back(Magick::DrawableFillColor(filled ? colour : Magick::Color("none")));
    drawing.push_back(Magick::DrawableRectangle(x0, y0, x1, y1));
    image.draw(drawing);
}

void drawLine(Magick::Image& image, double x0, double y0, double x1, double y1, const Magick::Color& colour,
              double stroke)
{
    std::list<Magick::Drawable> drawing;
    drawing.push_back(Magick::DrawableStrokeColor(colour));
    drawing.push_back(Magick::DrawableStrokeWidth(stroke));
    drawing.push_back(Magick::DrawableLine(x0, y0, x1, y1));
    image.draw(drawing);
}

// A 24 x 24 mode icon drawn at the given scale.
Magick::Image modeIcon(int mode, double s, const Magick::Color& colour)
{
    Magick::Image image = transparentCanvas(static_cast<size_t>(24 * s), static_cast<size_t>(24 * s));
    const double w = 1.5 * s;
    // Takes unscaled grid coordinates and multiplies them by s. The drawLine calls below do not go
    // through it and must scale their own.
    auto frame = [&](double x0, double y0, double x1, double y1, bool filled) {
        drawFrame(image, x0 * s, y0 * s, x1 * s, y1 * s, filled, colour, w);
    };
    switch (mode) {
    case 1:
        frame(4, 5, 20, 19, false);
        break;
    case 2:
        frame(4, 5, 20, 19, true);
        break;
    case 3:
        frame(2, 7, 11, 17, false);
        frame(13, 7, 22, 17, true);
        break;
    case 4:
        frame(4, 5, 20, 19, false);
        frame(12, 5, 20, 19, true);
        // The divider reaches 3 units beyond the frame at the top and bottom, which keeps it
        // visible against the filled half.
        drawLine(image, 12 * s, 2 * s, 12 * s, 22 * s, colour, w);
        break;
    case 5:
        frame(6, 2, 18, 11, false);
        frame(6, 13, 18, 22, true);
        break;
    // Mode 6, the counterpart of mode 4 with the split lying across. Any number outside 1 to 5
    // also ends up here.
    default:
        frame(4, 5, 20, 19, false);
        frame(4, 12, 20, 19, true);
        drawLine(image, 2 * s, 12 * s, 22 * s, 12 * s, colour, w);
        break;
    }
    return image;
}

// A photo outline with a mountain and a sun, in light grey.
Magick::Image photoOutline(size_t width, size_t height, double s)
{
    Magick::Image image = transparentCanvas(width, height);
    const double w = 4 * s;
    // The canvas size is in pixels, while s sets margins and stroke width. At 128 x 96 and scale 1
    // the frame runs from (6, 6) to (122, 90).
    const double left = 6 * s, top = 6 * s, right = width - 6 * s, bottom = height - 6 * s;
    drawFrame(image, left, top, right, bottom, false, placeholderGrey, w);
    std::list<Magick::Drawable> drawing;
    drawing.push_back(Magick::DrawableStrokeColor(Magick::Color("none")));
    drawing.push_back(Magick::DrawableFillColor(placeholderGrey));
    std::list<Magick::Coordinate> mountain;
    mountain.push_back(Magick::Coordinate(left + 8 * s, bottom - 8 * s));
    // Peaks are fractions of the frame, so they follow its proportions. At 128 x 96 this one is at
    // about (52.4, 35.4).
    mountain.push_back(Magick::Coordinate(left + (right - left) * 0.4, top + (bottom - top) * 0.35));
    mountain.push_back(Magick::Coordinate(left + (right - left) * 0.62, top + (bottom - top) * 0.65));
    mountain.push_back(Magick::Coordinate(left + (right - left) * 0.75, top + (bottom - top) * 0.5));
    mountain.push_back(Magick::Coordinate(right - 8 * s, bottom - 8 * s));
    drawing.push_back(Magick::DrawablePolygon(mountain));
    const double cx = left + (right - left) * 0.75, cy = top + (bottom - top) * 0.27, r = (bottom - top) * 0.1;
    // The last two arguments are a point on the rim, not a radius, hence cx + r.
    drawing.push_back(Magick::DrawableCircle(cx, cy, cx + r, cy));
    image.draw(drawing);
    return image;
}

// Twelve dots on a circle, one dark dot running round with a fading trail.
void writeLoadingAnimation(const std::string& path)
{
    const int size = 32;
    const int dots = 12;
    std::list<Magick::Image> frames;
    for (int f = 0; f < dots; ++f) {
        Magick::Image frame(Magick::Geometry(size, size), Magick::Color("white"));
        std::list<Magick::Drawable> drawing;
        drawing.push_back(Magick::DrawableStrokeColor(Magick::Color("none")));
        for (int d = 0; d < dots; ++d) {
            // How many frames ago the dark dot was at d. Adding dots keeps the left side of % from
            // going negative: frame 1 and dot 11 give 2.
            const int age = (f - d + dots) % dots;
            // Ages 0 to 3 give 90, 125, 160 and 195, and older dots rest at 225.
            const int grey = age < 4 ? 90 + age * 35 : 225;
            char colour[32];
            std::snprintf(colour, sizeof colour, "rgb(%d,%d,%d)", grey, grey, grey);
            const double angle = 2.0 * M_PI * d / dots;
            // Sine for x and minus cosine for y put dot 0 at the top and go clockwise, so dot 3 is
            // at (27, 16).
            const double cx = size / 2.0 + 11.0 * std::sin(angle), cy = size / 2.0 - 11.0 * std::cos(angle);
            drawing.push_back(Magick::DrawableFillColor(Magick::Color(colour)));
            drawing.push_back(Magick::DrawableCircle(cx, cy, cx + 2.2, cy));
        }
        frame.draw(drawing);
        // The delay is in hundredths of a second, so twelve frames take 0.96 seconds. Zero
        // iterations below means the animation repeats without end.
        frame.animationDelay(8);
        frame.animationIterations(0);
        frames.push_back(frame);
    }
    // The prefix sets the format regardless of the file name.
    Magick::writeImages(frames.begin(), frames.end(), "GIF:" + path);
}

void drawPreviewBitmaps(const std::string& root)
{
    // Entry mode - 1 names the picture of that mode, so the order must match the cases of
    // modeIcon.
    const char* const names[6] = {"a", "b", "ab-horizontal", "ab-horizontal-overlap", "ab-vertical",
                                  "ab-vertical-overlap"};
    for (int mode = 1; mode <= 6; ++mode) {
        for (int pressed = 0; pressed < 2; ++pressed) {
            const std::string folder = std::string("preview-24/") + (pressed ? "pressed/" : "default/");
            const Magick::Color& colour = pressed ? modePressed : modeReleased;
            Magick::Image normal = modeIcon(mode, 1.0, colour);
            saveBitmap(normal, root, folder + names[mode - 1] + ".png");
            Magick::Image doubled = modeIcon(mode, 2.0, colour);
            saveBitmap(doubled, root, folder + names[mode - 1] + "@2x.png");
        }
    }
    Magick::Image empty = photoOutline(128, 96, 1.0);
    saveBitmap(empty, root, "empty-previewer.png");
    // Size and scale are doubled together, which keeps the composition the same as at 1x.
    Magick::Image emptyDoubled = photoOutline(256, 192, 2.0);
    saveBitmap(emptyDoubled, root, "empty-previewer@2x.png");
    // An 80 x 80 picture at double scale, written in its "@2x" form alone.
    Magick::Image hidden = photoOutline(160, 160, 2.0);
    saveBitmap(hidden, root, "image-file-hidden-80@2x.png");
    writeLoadingAnimation(root + "/loading-previewer.gif");
}

RegisterBitmapGenerator reg(&drawPreviewBitmaps);

} // namespace
