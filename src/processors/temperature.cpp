// SPDX-License-Identifier: GPL-3.0-or-later
#include "processors/temperature.h"

#include <cmath>

#include "main/utils.h"
#include "processors/support/kept_alpha.h"

// Works out a colour from a temperature by fitted curves that switch at 6600 kelvin, then tints a
// copy of the image with it. The copy gets strength as its opacity and is laid over the original,
// whose alpha is restored last.
void kelvinToRgb(int kelvin, int& red, int& green, int& blue)
{
    // Whole hundreds: 6500 to 6599 all give t = 65, so 255, 254, 250.
    const int t = kelvin / 100;
    double r = 255.0;
    double g = 0.0;
    if (t <= 66) {
        g = 99.4708025861 * std::log(static_cast<double>(t)) - 161.1195681661;
    } else {
        const double d = t - 60;
        r = 329.698727446 * std::pow(d, -0.1332047592);
        g = 288.1221695283 * std::pow(d, -0.0755148492);
    }
    double b = 255.0;
    if (t < 66) {
        // The cut at 19 also keeps the logarithm from zero or less: 1000 kelvin gives t - 10 = 0.
        b = t <= 19 ? 0.0 : 138.5177312231 * std::log(static_cast<double>(t - 10)) - 305.0447927307;
    }
    red = static_cast<int>(clamp(r, 0.0, 255.0));
    // At t = 66 the curve gives about 255.6, held at 255.
    green = static_cast<int>(clamp(g, 0.0, 255.0));
    blue = static_cast<int>(clamp(b, 0.0, 255.0));
}

void TemperatureProcessor::process(Image* image)
{
    precondition(kelvin >= 1000 && kelvin <= 40000 && strength >= 0.0 && strength <= 1.0,
                 "kelvin >= 1000 && kelvin <= 40000 && strength >= 0.0 && strength <= 1.0");
    setForwardMagickProgress(true);
    Progress* const p = m_progress;
    ProgressStage stage(m_progress, 0.0, "Adjust the image temperature");
    Magick::Image& magick = image->magick();
    // Taken before the composite below, which would make transparent pixels more opaque.
    KeptAlpha alpha(magick);
    Magick::Image tinted(magick);

    int r = 0;
    int g = 0;
    int b = 0;
    kelvinToRgb(kelvin, r, g, b);
    p->update(0.05, std::string());
    tinted.fillColor(Magick::ColorRGB(r / 255.0, g / 255.0, b / 255.0));
    p->update(0.1, std::string());

    // The library tints by the fill colour, most strongly in the midtones.
    stage.next(0.8);
    tinted.tint("100");
    checkAbort();

    // The mask's grey becomes the tinted copy's opacity: strength everywhere.
    Magick::Image mask(Magick::Geometry(magick.columns(), magick.rows()), Magick::ColorGray(strength));
    stage.next(0.9);
    tinted.composite(mask, 0, 0, Magick::CopyOpacityCompositeOp);
    checkAbort();
    stage.next(1.0);
    // At strength 0.25 an opaque pixel becomes a quarter tint, three quarters original.
    magick.composite(tinted, 0, 0, Magick::OverCompositeOp);
    checkAbort();
    alpha.restore(magick);
}
