// SPDX-License-Identifier: GPL-3.0-or-later
#include "processors/photo_filter.h"

#include "processors/support/kept_alpha.h"
#include "processors/support/magick_core.h"

// Recolours the image in one of four fixed looks, chosen by a code from 0 to 3. The look edits the
// pixels in place between the capture of the alpha and its restore. Its steps build on each
// other's results, so their order matters, and their level limits count 65535 as full intensity.
void PhotoFilterProcessor::process(Image* image)
{
    setForwardMagickProgress(true);
    m_progress->update(0.0, "Applying photo filter");
    // An unknown code leaves the pixels unchanged; only the status text has been set.
    if (filter < 0 || filter > 3) {
        return;
    }
    // The overlays of the looks would change the alpha of half-transparent
    // pixels: each look works on the opaque colours.
    const KeptAlpha alpha(image->magick());
    switch (filter) {
    case 0:
        applyKelvin(image);
        break;
    case 1:
        applyLomo(image);
        break;
    case 2:
        applyNashville(image);
        break;
    default:
        applyGotham(image);
        break;
    }
    checkAbort();
    alpha.restore(image->magick());
}

void PhotoFilterProcessor::applyKelvin(Image* image)
{
    ProgressStage stage(m_progress, 0.0, std::string());
    Magick::Image& magick = image->magick();
    stage.next(0.3);
    magick.autoGamma();
    stage.next(0.7);
    // Percentages of brightness, saturation and hue, where 100 changes nothing: a fifth brighter,
    // half as saturated.
    magick.modulate(120, 50, 100);
    // Half transparent, so the multiply goes half way: green's factor of 0.6 (39321 of 65535) acts
    // as 0.8, blue's 0 as 0.5.
    const Magick::Image overlay(Magick::Geometry(magick.columns(), magick.rows()),
                                Magick::Color(65535, 39321, 0, 32767.5));
    stage.next(1.0);
    magick.composite(overlay, 0, 0, Magick::MultiplyCompositeOp);
}

// Stretches the middle third of red and green over the full range, 21845 becoming 0 and 43690
// becoming 65535; blue keeps its values.
void PhotoFilterProcessor::applyLomo(Image* image)
{
    ProgressStage stage(m_progress, 0.0, std::string());
    Magick::Image& magick = image->magick();
    magick.levelChannel(Magick::RedChannel, 21845, 43690, 1.0);
    checkAbort();
    magick.levelChannel(Magick::GreenChannel, 21845, 43690, 1.0);
}

void PhotoFilterProcessor::applyNashville(Image* image)
{
    ProgressStage stage(m_progress, 0.0, std::string());
    Magick::Image& magick = image->magick();
    stage.next(0.1);
    magick.level(0, 60652, 1.3);
    stage.next(0.2);
    // The reverse of level: squeezes the full range into the given one, so a green of 0 rises to
    // 9509.
    magick.levelizeChannel(Magick::GreenChannel, 9509, 65535, 1.0);
    stage.next(0.3);
    magick.levelizeChannel(Magick::BlueChannel, 34181, 65535, 1.0);
    stage.next(0.4);
    magick.brightnessContrast(6, 12);
    stage.next(0.5);
    magick.levelChannel(Magick::GreenChannel, 3341, 65535, 1.0);
    stage.next(0.6);
    magick.levelChannel(Magick::BlueChannel, 22616, 65535, 1.0);
    stage.next(0.7);
    magick.brightnessContrast(-6, 5);
    stage.next(0.8);
    magick.levelizeChannel(Magick::RedChannel, 1028, 65535, 1.0);
    stage.next(0.9);
    magick.levelizeChannel(Magick::BlueChannel, 3598, 65535, 1.0);
    const Magick::Image overlay(Magick::Geometry(magick.columns(), magick.rows()), Magick::Color("#f7daae"));
    stage.next(1.0);
    magick.composite(overlay, 0, 0, Magick::MultiplyCompositeOp);
}

void PhotoFilterProcessor::applyGotham(Image* image)
{
    ProgressStage stage(m_progress, 0.0, std::string());
    Magick::Image& magick = image->magick();
    stage.next(0.2);
    magick.modulate(120, 10, 100);
    stage.next(0.4);
    // Blends in 20 percent of the colour: black takes on about 22 of its 109 blue.
    magick.colorize(20, Magick::Color("#222b6d"));
    stage.next(0.6);
    gammaCorrect(magick, 0.5);
    stage.next(0.8);
    magick.contrast(false);
    stage.next(1.0);
    magick.contrast(false);
}
