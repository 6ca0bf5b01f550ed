// SPDX-License-Identifier: GPL-3.0-or-later
#include "processors/color_replace.h"

#include <wx/colour.h>

#include "processors/support/kept_alpha.h"
#include "processors/support/magick_core.h"

namespace {

const Magick::Color transparent(0, 0, 0, QuantumRange);

} // namespace

void ColorReplaceProcessor::process(Image* image)
{
    precondition(findColorRed >= 0 && findColorRed <= 255 && findColorGreen >= 0 && findColorGreen <= 255 &&
                     findColorBlue >= 0 && findColorBlue <= 255 && replaceColorRed >= 0 && replaceColorRed <= 255 &&
                     replaceColorGreen >= 0 && replaceColorGreen <= 255 && replaceColorBlue >= 0 &&
                     replaceColorBlue <= 255 && fuzz >= 0 && fuzz <= 255,
                 "findColorRed >= 0 && findColorRed <= 255 && findColorGreen >= 0 && findColorGreen <= 255 && "
                 "findColorBlue >= 0 && findColorBlue <= 255 && replaceColorRed >= 0 && replaceColorRed <= 255 && "
                 "replaceColorGreen >= 0 && replaceColorGreen <= 255 && replaceColorBlue >= 0 && "
                 "replaceColorBlue <= 255 && fuzz >= 0 && fuzz <= 255");
    setForwardMagickProgress(true);
    ProgressStage stage(m_progress, 0.0, "Replace color by another color");
    if (findTransparent && replaceTransparent) {
        return;
    }
    Magick::Image& magick = image->magick();
    const Magick::Color replacement =
        magickFromWxColour(wxColour(replaceColorRed, replaceColorGreen, replaceColorBlue));

    if (findTransparent) {
        if (!magick.matte()) {
            return;
        }
        replaceTransparency(magick, replacement, stage);
    } else {
        Magick::Image work = findColor(magick, image->maxValue, stage);
        if (replaceTransparent) {
            // The found pixels lose their alpha, the others keep their own.
            stage.next(0.8);
            magick.matte(true);
            stage.next(1.0);
            magick.composite(work, 0, 0, Magick::DstInCompositeOp);
        } else {
            recolor(magick, work, replacement, stage);
        }
    }
    checkAbort();
    stage.update(1.0);
}

void ColorReplaceProcessor::replaceTransparency(Magick::Image& image, const Magick::Color& replacement,
                                                ProgressStage& stage)
{
    stage.next(1.0);
    if (invert) {
        // The alpha stays, so what shows takes the replacement colour.
        image.colorize(100, replacement);
        return;
    }
    const Magick::Image fill(Magick::Geometry(image.columns(), image.rows()), replacement);
    image.composite(fill, 0, 0, Magick::DstOverCompositeOp);
    image.matte(false);
}

Magick::Image ColorReplaceProcessor::findColor(const Magick::Image& image, double maxValue, ProgressStage& stage)
{
    // Only the colour is compared, not how transparent a pixel is.
    Magick::Image work(image);
    work.matte(false);
    stage.next(0.05);
    work.colorSpace(Magick::HSLColorspace);
    Magick::Image reference(Magick::Geometry(1, 1),
                            magickFromWxColour(wxColour(findColorRed, findColorGreen, findColorBlue)));
    stage.next(0.1);
    reference.colorSpace(Magick::HSLColorspace);

    // A component left out of the comparison is given one value in both,
    // one that keeps the others apart once the colours are back in RGB: a
    // lightness of 0 would make every pixel black, a saturation of 0 every
    // hue grey, and so every pixel match.
    const struct
    {
        bool compared;
        Magick::ChannelType channel;
        double value;
        double referenceStage;
        double workStage;
    } components[] = {
        {findHue, Magick::RedChannel, 0.0, 0.15, 0.2},
        {findSat, Magick::GreenChannel, QuantumRange, 0.25, 0.3},
        {findVal, Magick::BlueChannel, QuantumRange / 2.0, 0.35, 0.4},
    };
    for (const auto& component : components) {
        if (!component.compared) {
            stage.next(component.referenceStage);
            evaluate(reference, component.channel, Magick::SetEvaluateOperator, component.value);
            stage.next(component.workStage);
            evaluate(work, component.channel, Magick::SetEvaluateOperator, component.value);
        }
    }
    stage.next(0.45);
    reference.colorSpace(image.colorSpace());
    stage.next(0.5);
    work.colorSpace(image.colorSpace());
    work.colorFuzz(fuzz / 255.0 * maxValue);
    const Magick::Color target = reference.pixelColor(0, 0);

    // Which pixels turn transparent: with "make transparent" those to change,
    // otherwise those to keep.
    work.matte(true);
    stage.next(replaceTransparent ? 0.75 : 0.7);
    work.opaque(target, transparent, replaceTransparent ? invert : !invert);
    return work;
}

void ColorReplaceProcessor::recolor(Magick::Image& image, const Magick::Image& changes,
                                    const Magick::Color& replacement, ProgressStage& stage)
{
    Magick::Image repl(Magick::Geometry(1, 1), replacement);
    stage.next(0.55);
    repl.colorSpace(Magick::HSLColorspace);
    const Magick::Color replacementHsl = repl.pixelColor(0, 0);

    // The original pixels are recoloured, not the copy whose left-out
    // components were zeroed for the comparison: only the chosen components
    // change. The pixels to change are the recoloured copy's opaque ones.
    const KeptAlpha alpha(image);
    Magick::Image recolored(image);
    recolored.composite(changes, 0, 0, Magick::CopyOpacityCompositeOp);
    stage.next(0.75);
    recolored.colorSpace(Magick::HSLColorspace);
    const struct
    {
        bool replaced;
        Magick::ChannelType channel;
        Magick::Quantum value;
        double stage;
    } components[] = {
        {replaceHue, Magick::RedChannel, replacementHsl.redQuantum(), 0.8},
        {replaceSat, Magick::GreenChannel, replacementHsl.greenQuantum(), 0.85},
        {replaceVal, Magick::BlueChannel, replacementHsl.blueQuantum(), 0.9},
    };
    for (const auto& component : components) {
        if (component.replaced) {
            stage.next(component.stage);
            evaluate(recolored, component.channel, Magick::SetEvaluateOperator, component.value);
        }
    }
    stage.next(0.95);
    recolored.colorSpace(image.colorSpace());
    stage.next(1.0);
    image.composite(recolored, 0, 0, Magick::OverCompositeOp);
    alpha.restore(image);
}
