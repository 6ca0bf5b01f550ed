// SPDX-License-Identifier: GPL-3.0-or-later
#include "processors/text_overlay.h"

#include <algorithm>
#include <cmath>
#include <list>

#include "processors/support/anchor.h"
#include "processors/support/magick_core.h"

namespace {

// An 8-bit colour of the panel as the library's opaque colour.
Magick::Color colour8(int red, int green, int blue, int maxValue)
{
    const auto quantum = [maxValue](int channel) {
        return static_cast<Magick::Quantum>(static_cast<float>(channel / 255.0 * maxValue));
    };
    return Magick::Color(quantum(red), quantum(green), quantum(blue));
}

// The box of the layer's pixels that are not wholly transparent; 0 wide when
// there are none.
Magick::Geometry drawnBox(const Magick::Image& layer)
{
    const long width = static_cast<long>(layer.columns());
    const long height = static_cast<long>(layer.rows());
    long left = width;
    long right = -1;
    long top = -1;
    long bottom = -1;
    Magick::Image view(layer);
    Magick::Pixels pixels(view);
    for (long y = 0; y < height; ++y) {
        const Magick::PixelPacket* row = pixels.getConst(0, y, layer.columns(), 1);
        long first = -1;
        long last = -1;
        for (long x = 0; x < width; ++x) {
            if (row[x].opacity < QuantumRange) {
                last = x;
                if (first < 0) {
                    first = x;
                }
            }
        }
        if (first >= 0) {
            left = std::min(left, first);
            right = std::max(right, last);
            top = top < 0 ? y : top;
            bottom = y;
        }
    }
    if (right < 0) {
        return Magick::Geometry(0, 0);
    }
    return Magick::Geometry(right - left + 1, bottom - top + 1, left, top);
}

// How far a text can reach, across and down, from the point its anchor
// gives it, at most: its box turned by the drawing's angle, twice over for
// the shift the anchor gives the box, the offset turned with the drawing,
// and room for the outline, the decorations and glyphs that reach past their
// advance.
struct Reach
{
    long across;
    long down;
};

Reach textReach(const std::string& text, const std::string& font, double pointSize, double strokeWidth,
                double degrees, const PlacementOffset& offset)
{
    Magick::Image measure(Magick::Geometry(1, 1), Magick::Color("transparent"));
    measure.font(font);
    measure.fontPointsize(pointSize);
    Magick::TypeMetric metrics;
    measure.fontTypeMetricsMultiline(text, &metrics);
    const double width = std::fabs(metrics.textWidth());
    const double height = std::fabs(metrics.textHeight());
    const double angle = degrees * M_PI / 180.0;
    const double cosine = std::fabs(std::cos(angle));
    const double sine = std::fabs(std::sin(angle));
    const double x = std::fabs(static_cast<double>(offset.x));
    const double y = std::fabs(static_cast<double>(offset.y));
    const double room = 2.0 * pointSize + 4.0 * strokeWidth + 16.0;
    const double across = 2.0 * (width * cosine + height * sine) + x * cosine + y * sine + room;
    const double down = 2.0 * (width * sine + height * cosine) + x * sine + y * cosine + room;
    // Beyond any image: the whole image then.
    const double beyond = 1e9;
    return {std::lround(across < beyond ? across : beyond), std::lround(down < beyond ? down : beyond)};
}

// Where along one axis of the image the text is drawn: the span that the
// text can reach from the anchor's edge (0), centre (1) or far edge (2),
// placed at that edge or centred, so that the library puts the text on
// the same pixels as over the whole image. A centred span keeps the parity
// of the image's size, so that its centre is the image's.
struct Span
{
    long start;
    long length;
};

Span reachedSpan(long size, int alignment, long reach)
{
    if (alignment == 1) {
        long length = reach < size / 2 ? 2 * reach : size;
        length += (size - length) % 2;
        return {(size - length) / 2, length};
    }
    const long length = std::max(1L, std::min(size, reach));
    return {alignment == 0 ? 0 : size - length, length};
}

// The gravity's alignment across (0 left, 1 centre, 2 right) and down
// (0 top, 1 centre, 2 bottom).
void gravityAlignment(Magick::GravityType gravity, int& across, int& down)
{
    switch (gravity) {
    case Magick::NorthWestGravity: across = 0; down = 0; break;
    case Magick::NorthGravity: across = 1; down = 0; break;
    case Magick::NorthEastGravity: across = 2; down = 0; break;
    case Magick::WestGravity: across = 0; down = 1; break;
    case Magick::EastGravity: across = 2; down = 1; break;
    case Magick::SouthWestGravity: across = 0; down = 2; break;
    case Magick::SouthGravity: across = 1; down = 2; break;
    case Magick::SouthEastGravity: across = 2; down = 2; break;
    default: across = 1; down = 1; break;
    }
}

// The text cut after its first count characters (UTF-8 code points).
std::string firstCharacters(const std::string& text, size_t count)
{
    size_t characters = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        // A byte that starts a character (any but a continuation byte).
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && characters++ == count) {
            return text.substr(0, i);
        }
    }
    return text;
}

} // namespace

void TextProcessor::process(Image* image)
{
    precondition(fontSize >= 1 && opacity >= 0.0 && opacity <= 1.0,
                 "fontSize >= 1 && opacity >= 0.0 && opacity <= 1.0");
    if (content.empty()) {
        return;
    }
    setForwardMagickProgress(true);
    ProgressStage stage(m_progress, 0.0, "Adding text");
    // The leaf's own progress reaches the value.
    const auto report = [&stage](double value) {
        stage.next(value);
        stage.update(1.0);
    };
    Magick::Image& magick = image->magick();
    const std::string text = firstCharacters(expandTags(image, content), maxTextCharacters);
    const double s = scale();
    const long width = static_cast<long>(magick.columns());
    const long height = static_cast<long>(magick.rows());
    const std::string font = !fontFile.empty() ? fontFile : fontFamily;

    const PlacementOffset offset = placementOffset(*this, s, width, height);
    report(0.05);

    // The text is drawn into the part of the image it can reach, not into a
    // layer of the whole image: a short text on a photo then costs what it
    // draws. The part lies at the anchor, so the text lands where it would
    // over the whole image.
    const Magick::GravityType gravity = anchorGravity(refX, refY);
    int across = 1;
    int down = 1;
    gravityAlignment(gravity, across, down);
    const Reach reach = textReach(text, font, fontSize * s, strokeWidth * s, rotateDegrees, offset);
    const Span columns = reachedSpan(width, across, reach.across);
    const Span rows = reachedSpan(height, down, reach.down);
    Magick::Image layer(Magick::Geometry(columns.length, rows.length), Magick::Color("transparent"));
    setMagickProgressMonitor(layer, true);
    report(0.1);

    // A reduced preview draws a reduced text: its sizes times the scale, at
    // the offset scaled above. (A scaled drawing would be simpler, but the
    // library then places a bottom-anchored text by its unscaled descent, too
    // high in the preview.)
    std::list<Magick::Drawable> drawing;
    drawing.push_back(Magick::DrawableGravity(gravity));
    if (rotateDegrees != 0.0) {
        drawing.push_back(Magick::DrawableRotation(rotateDegrees));
    }
    // The drawing state holds one decoration: the last one added is drawn.
    if (strikethrough) {
        drawing.push_back(Magick::DrawableTextDecoration(Magick::LineThroughDecoration));
    }
    if (underline) {
        drawing.push_back(Magick::DrawableTextDecoration(Magick::UnderlineDecoration));
    }
    if (overline) {
        drawing.push_back(Magick::DrawableTextDecoration(Magick::OverlineDecoration));
    }
    drawing.push_back(Magick::DrawableFillColor(colour8(fillColorRed, fillColorGreen, fillColorBlue, image->maxValue)));
    if (!fillColorEnabled) {
        drawing.push_back(Magick::DrawableFillOpacity(0.0));
    }
    if (underColorEnabled) {
        drawing.push_back(
            Magick::DrawableTextUnderColor(colour8(underColorRed, underColorGreen, underColorBlue, image->maxValue)));
    }
    if (strokeWidth > 0.0) {
        drawing.push_back(
            Magick::DrawableStrokeColor(colour8(strokeColorRed, strokeColorGreen, strokeColorBlue, image->maxValue)));
        drawing.push_back(Magick::DrawableStrokeWidth(strokeWidth * s));
    }
    drawing.push_back(Magick::DrawablePointSize(fontSize * s));
    drawing.push_back(Magick::DrawableFont(font));
    drawing.push_back(Magick::DrawableText(offset.x, offset.y, text));

    stage.next(0.5);
    layer.draw(drawing);
    checkAbort();

    // Only the drawn part of the layer goes on: the shadow's blur and the
    // composite of a whole layer would cost seconds on a photo, for pixels
    // that stay transparent.
    const Magick::Geometry drawn = drawnBox(layer);
    if (drawn.width() == 0) {
        stage.update(1.0);
        return;
    }
    long pieceX = columns.start + drawn.xOff();
    long pieceY = rows.start + drawn.yOff();
    Magick::Image piece(layer);
    piece.crop(drawn);
    piece.repage();
    layer = Magick::Image();

    if (shadowEnabled) {
        Magick::Image shadow(piece);
        shadow.backgroundColor(Magick::Color(0, 0, 0));
        stage.next(0.7);
        shadow.shadow(static_cast<float>(shadowOpacity * 100.0), shadowRadius * s, 0, 0);
        checkAbort();
        stage.next(0.71);
        shadow.repage();
        stage.next(0.72);
        // The shadow is larger than the text by its blur on every side; it
        // lies under the text that cast it, moved by its offsets.
        const long border = (static_cast<long>(shadow.columns()) - static_cast<long>(piece.columns())) / 2;
        const long shadowX = pieceX - border + std::lround(s * shadowOffsetX);
        const long shadowY = pieceY - border + std::lround(s * shadowOffsetY);
        const long left = std::min(pieceX, shadowX);
        const long top = std::min(pieceY, shadowY);
        const long right = std::max(pieceX + static_cast<long>(piece.columns()), shadowX + static_cast<long>(shadow.columns()));
        const long bottom = std::max(pieceY + static_cast<long>(piece.rows()), shadowY + static_cast<long>(shadow.rows()));
        stage.next(0.75);
        Magick::Image cast(Magick::Geometry(right - left, bottom - top), Magick::Color("transparent"));
        cast.composite(piece, pieceX - left, pieceY - top, Magick::OverCompositeOp);
        cast.composite(shadow, shadowX - left, shadowY - top, Magick::DstOverCompositeOp);
        checkAbort();
        piece = cast;
        pieceX = left;
        pieceY = top;
    }
    if (opacity < 1.0) {
        stage.next(0.65);
        piece.matte(true);
        stage.next(0.9);
        evaluate(piece, Magick::AlphaChannel, Magick::MultiplyEvaluateOperator, opacity);
        checkAbort();
    }
    stage.next(1.0);
    magick.composite(piece, pieceX, pieceY, Magick::OverCompositeOp);
    checkAbort();
    stage.update(1.0);
}
