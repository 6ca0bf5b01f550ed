// The pictures of the job list's empty state and of its add button
// (bitmaps/empty-jobs.png, bitmaps/empty-add.png, with their "@2x"
// variants): a pale stack of job rows, and a round plus in the accent colour.
#include <list>
#include <string>

#include "bitmap_generator.h"

namespace {

const char* const pale = "#d7d7d7";
const char* const accent = "#00aeef";
const char* const white = "#ffffff";

// Draws shapes given in a design grid of gridSize units on a canvas of
// gridSize * scale pixels.
class Picture
{
public:
    Picture(double gridSize, int scale)
        : m_image(transparentCanvas(static_cast<size_t>(gridSize * scale), static_cast<size_t>(gridSize * scale))),
          m_k(scale)
    {
    }

    Magick::Image& image() { return m_image; }

    void roundRect(double x0, double y0, double x1, double y1, double radius, const std::string& fill)
    {
        draw(fill, "none", 0,
             Magick::DrawableRoundRectangle(x0 * m_k, y0 * m_k, x1 * m_k, y1 * m_k, radius * m_k, radius * m_k));
    }

    void circle(double cx, double cy, double r, const std::string& fill)
    {
        draw(fill, "none", 0, Magick::DrawableEllipse(cx * m_k, cy * m_k, r * m_k, r * m_k, 0, 360));
    }

    void line(double x0, double y0, double x1, double y1, const std::string& stroke, double width)
    {
        draw("none", stroke, width, Magick::DrawableLine(x0 * m_k, y0 * m_k, x1 * m_k, y1 * m_k));
    }

private:
    void draw(const std::string& fill, const std::string& stroke, double width, const Magick::Drawable& shape)
    {
        std::list<Magick::Drawable> list;
        list.push_back(Magick::DrawableFillColor(Magick::Color(fill)));
        list.push_back(Magick::DrawableStrokeColor(Magick::Color(stroke)));
        list.push_back(Magick::DrawableStrokeWidth(width * m_k));
        list.push_back(Magick::DrawableStrokeLineCap(Magick::RoundCap));
        list.push_back(Magick::DrawableStrokeAntialias(true));
        list.push_back(shape);
        m_image.draw(list);
    }

    Magick::Image m_image;
    double m_k;
};

// Three job rows, each with its icon square, and a plus below them.
Magick::Image emptyJobs(int scale)
{
    Picture picture(64, scale);
    for (double top : {6.0, 21.0, 36.0}) {
        picture.roundRect(6, top, 58, top + 11, 3, pale);
        picture.roundRect(9, top + 2.5, 15, top + 8.5, 1.5, white);
        picture.roundRect(19, top + 4.5, 44, top + 6.5, 1, white);
    }
    picture.line(32, 51, 32, 61, pale, 2.5);
    picture.line(27, 56, 37, 56, pale, 2.5);
    return picture.image();
}

Magick::Image emptyAdd(int scale)
{
    Picture picture(28, scale);
    picture.circle(14, 14, 12, accent);
    picture.line(14, 8, 14, 20, white, 2.5);
    picture.line(8, 14, 20, 14, white, 2.5);
    return picture.image();
}

void makeJobListBitmaps(const std::string& root)
{
    for (int scale : {1, 2}) {
        const std::string suffix = scale == 1 ? ".png" : "@2x.png";
        Magick::Image jobs = emptyJobs(scale);
        saveBitmap(jobs, root, "empty-jobs" + suffix);
        Magick::Image add = emptyAdd(scale);
        saveBitmap(add, root, "empty-add" + suffix);
    }
}

RegisterBitmapGenerator reg(&makeJobListBitmaps);

} // namespace
