// SPDX-License-Identifier: GPL-3.0-or-later
#include "processors/colorize.h"

#include <cmath>
#include <string>

#include <wx/colour.h>

// Tints the image with the colour fields, either through the library's tint, which favours the
// midtones, or through an even colorize. The intensity is first rounded to a whole percentage,
// which both branches use.
void ColorizeProcessor::process(Image* image)
{
    precondition(colorRed >= 0 && colorRed <= 255 && colorGreen >= 0 && colorGreen <= 255 && colorBlue >= 0 &&
                     colorBlue <= 255 && intensity >= 0.0 && intensity <= 1.0,
                 "colorRed >= 0 && colorRed <= 255 && colorGreen >= 0 && colorGreen <= 255 && colorBlue >= 0 && "
                 "colorBlue <= 255 && intensity >= 0.0 && intensity <= 1.0");
    setForwardMagickProgress(true);
    m_progress->update(0.0, "Apply color tint to the image");
    Magick::Image& magick = image->magick();
    const Magick::Color colour = magickFromWxColour(wxColour(colorRed, colorGreen, colorBlue));
    // Anything below half a percent rounds to 0: an intensity of 0.004 leaves the pixels as they
    // are.
    const long percent = std::lround(intensity * 100.0);
    // The library's tint at 0% still darkens the midtones by the colour's
    // intensity; no amount of colour changes nothing.
    if (percent == 0) {
        return;
    }
    if (midtones) {
        // tint() takes its colour from the image's fill colour, so this has to come first.
        magick.fillColor(colour);
        magick.tint(std::to_string(percent) + "%");
    } else {
        magick.colorize(static_cast<unsigned int>(percent), colour);
    }
    checkAbort();
    m_progress->update(1.0, std::string());
}
