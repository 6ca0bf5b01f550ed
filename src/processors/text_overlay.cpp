#include "processors/text_overlay.h"

#include <cmath>
#include <list>

#include "processors/support/anchor.h"

namespace {

// An 8-bit colour of the panel as the library's opaque colour.
Magick::Color colour8(int red, int green, int blue, int maxValue)
{
    const auto quantum = [maxValue](int channel) {
        return static_cast<Magick::Quantum>(static_cast<float>(channel / 255.0 * maxValue));
    };
    return Magick::Color(quantum(red), quantum(green), quantum(blue));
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
    const std::string text = expandTags(image, content);
    const double s = scale();
    const long width = static_cast<long>(magick.columns());
    const long height = static_cast<long>(magick.rows());

    const PlacementOffset offset = placementOffset(*this, s, width, height);
    report(0.05);

    Magick::Image layer(Magick::Geometry(width, height), Magick::Color("transparent"));
    setMagickProgressMonitor(layer, true);
    const Magick::GravityType gravity = anchorGravity(refX, refY);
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
    drawing.push_back(Magick::DrawableFont(!fontFile.empty() ? fontFile : fontFamily));
    drawing.push_back(Magick::DrawableText(offset.x, offset.y, text));

    stage.next(0.5);
    layer.draw(drawing);
    checkAbort();

    if (shadowEnabled) {
        Magick::Image shadow(layer);
        shadow.backgroundColor(Magick::Color(0, 0, 0));
        stage.next(0.7);
        shadow.shadow(static_cast<float>(shadowOpacity * 100.0), shadowRadius * s, 0, 0);
        checkAbort();
        stage.next(0.71);
        shadow.repage();
        stage.next(0.72);
        // A canvas of the shadow's own size with the shadow moved by its offsets.
        shadow.extent(Magick::Geometry(shadow.columns(), shadow.rows(), -std::lround(s * shadowOffsetX),
                                       -std::lround(s * shadowOffsetY)),
                      Magick::Color("transparent"));
        stage.next(0.75);
        // The shadow is larger than the layer by its blur on every side:
        // centred, it lies under the text that cast it.
        layer.composite(shadow, Magick::CenterGravity, Magick::DstOverCompositeOp);
        checkAbort();
    }
    if (opacity < 1.0) {
        stage.next(0.65);
        layer.matte(true);
        stage.next(0.9);
        layer.quantumOperator(Magick::AlphaChannel, Magick::MultiplyEvaluateOperator, opacity);
        checkAbort();
    }
    stage.next(1.0);
    magick.composite(layer, 0, 0, Magick::OverCompositeOp);
    checkAbort();
    stage.update(1.0);
}
