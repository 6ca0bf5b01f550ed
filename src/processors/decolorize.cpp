// SPDX-License-Identifier: GPL-3.0-or-later
#include "processors/decolorize.h"

#include <algorithm>
#include <cmath>

#include <wx/colour.h>

#include "processors/support/channel_merge.h"
#include "processors/support/kept_alpha.h"

namespace {

// Removes a colour cast by blending the image with a version of itself that carries the cast's
// complementary hue. The cast comes from the colour fields or from detectCastColor, which can also
// call the whole correction off; makeCastMask then decides how strongly each pixel is corrected.
// The image's colours stay untouched by the correction until the final composite, because the mask
// is computed from them. The small hue helpers serve both the detection and the mask.
struct Hsl
{
    double hue;
    double lightness;
};

// The library's own RGB to HSL conversion (hue and lightness 0 to 1), done
// here because it runs for every pixel.
Hsl toHsl(const Magick::PixelPacket& pixel)
{
    const double red = QuantumScale * pixel.red;
    const double green = QuantumScale * pixel.green;
    const double blue = QuantumScale * pixel.blue;
    const double max = std::max(red, std::max(green, blue));
    const double min = std::min(red, std::min(green, blue));
    const double delta = max - min;
    Hsl hsl = {0.0, (max + min) / 2.0};
    // A grey has no hue; it is given 0, which also avoids dividing by zero below.
    if (delta == 0.0) {
        return hsl;
    }
    // The largest component picks the third of the circle, in units of a sixth: red gives -1 to 1,
    // green 1 to 3, blue 3 to 5. Red 1, green 0, blue 0.5 gives -0.5, then -0.083 after the
    // division, and wraps to 0.917.
    if (max == red) {
        hsl.hue = (green - blue) / delta;
    } else if (max == green) {
        hsl.hue = (blue - red) / delta + 2.0;
    } else {
        hsl.hue = (red - green) / delta + 4.0;
    }
    hsl.hue /= 6.0;
    if (hsl.hue < 0.0) {
        hsl.hue += 1.0;
    }
    return hsl;
}

// The distance of two hues round the circle, 0 to 0.5.
double hueDistance(double a, double b)
{
    const double d = std::fabs(a - b);
    // Hues 0.9 and 0.1 differ by 0.8, but the short way round is 0.2.
    return d > 0.5 ? 1.0 - d : d;
}

} // namespace

void DecolorizeProcessor::process(Image* image)
{
    // Two limits matter further down: a border of at most 0.25 leaves an area to measure, and an
    // intensity of at most 2 keeps the mask level within 1.
    precondition(colorRed >= 0 && colorRed <= 255 && colorGreen >= 0 && colorGreen <= 255 && colorBlue >= 0 &&
                     colorBlue <= 255 && intensity >= 0.0 && intensity <= 2.0 && maxHueDeviation >= 0.0 &&
                     maxHueDeviation <= 180.0 && autoDetectBorder >= 0.0 && autoDetectBorder <= 0.25,
                 "colorRed >= 0 && colorRed <= 255 && colorGreen >= 0 && colorGreen <= 255 && colorBlue >= 0 && "
                 "colorBlue <= 255 && intensity >= 0.0 && intensity <= 2.0 && maxHueDeviation >= 0.0 && "
                 "maxHueDeviation <= 180.0 && autoDetectBorder >= 0.0 && autoDetectBorder <= 0.25");
    setForwardMagickProgress(true);
    ProgressStage stage(m_progress, 0.0, "Remove color cast from the image");
    if (intensity == 0.0) {
        return;
    }
    Magick::Image& magick = image->magick();
    stage.next(0.05);
    magick.colorSpace(Magick::sRGBColorspace);

    Magick::Color cast = magickFromWxColour(wxColour(colorRed, colorGreen, colorBlue));
    if (autoDetect) {
        stage.next(0.4);
        // Without a clear cast the method ends here, before any correction is laid on.
        if (!detectCastColor(image, cast)) {
            return;
        }
    }
    // The complement: the cast's hue turned half round, its saturation and
    // luminosity kept.
    Magick::ColorHSL complement(cast);
    // Keeps the hue within 0 to 1: the default colour fields have a hue of about 0.58, so their
    // complement is at about 0.08.
    complement.hue(complement.hue() <= 0.5 ? complement.hue() + 0.5 : complement.hue() - 0.5);

    // The correction is laid over the opaque colours; each pixel keeps its alpha.
    const KeptAlpha alpha(magick);
    Magick::Image fill(Magick::Geometry(magick.columns(), magick.rows()), complement);
    Magick::Image work(magick);
    stage.next(0.25);
    stage.update(1.0);
    stage.next(0.5);
    mergeHclChannels(this, fill, work);
    checkAbort();

    stage.update(1.0);
    stage.next(0.75);
    Magick::Image mask;
    // Reads the hues and lightness of the uncorrected image, so it has to run before the composite
    // onto it.
    makeCastMask(image, mask, cast);
    // The mask's grey level becomes the opacity of the corrected copy, so the composite below
    // mixes by it: a level of 0.5 gives half correction, half original.
    work.composite(mask, 0, 0, Magick::CopyOpacityCompositeOp);

    stage.update(1.0);
    stage.next(1.0);
    magick.composite(work, 0, 0, Magick::OverCompositeOp);
    checkAbort();
    alpha.restore(magick);
    stage.update(1.0);
}

void DecolorizeProcessor::makeCastMask(Image* image, Magick::Image& mask, const Magick::Color& cast)
{
    const Magick::Image& magick = image->magick();
    const size_t width = magick.columns();
    const size_t height = magick.rows();
    // Maps the intensity's 0 to 2 onto an opacity of 0 to 1.
    const double base = intensity * 0.5;
    // With neither weighting every pixel gets the same share, so a flat grey replaces the pixel
    // loop.
    if (!midtones && !dynamic) {
        mask = Magick::Image(Magick::Geometry(width, height), Magick::ColorGray(base));
        return;
    }
    mask = Magick::Image(Magick::Geometry(width, height), Magick::Color("white"));
    mask.colorSpace(Magick::RGBColorspace);
    // Makes sure the mask owns its pixels before they are written through the view.
    mask.modifyImage();
    const double castHue = Magick::ColorHSL(cast).hue();

    const Magick::PixelPacket* from = magick.getConstPixels(0, 0, width, height);
    Magick::Pixels view(mask);
    Magick::PixelPacket* to = view.get(0, 0, width, height);
    for (size_t y = 0; y < height; ++y) {
        m_progress->update(static_cast<double>(y) / static_cast<double>(height), std::string());
        for (size_t x = 0; x < width; ++x, ++from, ++to) {
            const Hsl hsl = toHsl(*from);
            double share = base;
            if (midtones) {
                // Full at lightness 0.5, none at black and white.
                share = (1.0 - 4.0 * (hsl.lightness - 0.5) * (hsl.lightness - 0.5)) * base;
            }
            if (dynamic) {
                // 0 for the cast's own hue, 1 for its complement.
                share *= 2.0 * hueDistance(hsl.hue, castHue);
            }
            // At intensity 1, with both weightings, a pixel of lightness 0.25 a quarter circle
            // from the cast gets 0.5 * 0.75 * 0.5 = 0.1875 of the full level.
            const Magick::Quantum grey = static_cast<Magick::Quantum>(share * QuantumRange);
            to->red = grey;
            to->green = grey;
            to->blue = grey;
            // In this library's pixels an opacity of 0 means opaque.
            to->opacity = 0;
        }
    }
    // Writes made through the view reach the mask only with this call.
    view.sync();
}

// Works in two passes over the same area: the first takes the mean colour, the second measures how
// far the midtones' hues lie from it. The cast is overwritten even when the result is false.
bool DecolorizeProcessor::detectCastColor(Image* image, Magick::Color& cast)
{
    const Magick::Image& magick = image->magick();
    const double border = autoDetectBorder;
    // A border of 0.1 on 1000 columns skips 100 on the left and measures 800.
    const ssize_t left = std::lround(magick.columns() * border);
    const ssize_t top = std::lround(magick.rows() * border);
    // At least half of each side remains, so the area is never empty.
    const size_t width = std::lround(magick.columns() * (1.0 - 2.0 * border));
    const size_t height = std::lround(magick.rows() * (1.0 - 2.0 * border));
    const Magick::PixelPacket* area = magick.getConstPixels(left, top, width, height);
    const double count = static_cast<double>(width) * static_cast<double>(height);

    bool corrected = true;
    {
        ProgressStage stage(m_progress, 0.25, std::string());
        double red = 0.0;
        double green = 0.0;
        double blue = 0.0;
        for (size_t y = 0; y < height; ++y) {
            stage.update(static_cast<double>(y) / static_cast<double>(height));
            for (const Magick::PixelPacket* p = area + y * width; p != area + (y + 1) * width; ++p) {
                red += p->red;
                green += p->green;
                blue += p->blue;
            }
        }
        cast = Magick::Color(static_cast<Magick::Quantum>(red / count), static_cast<Magick::Quantum>(green / count),
                             static_cast<Magick::Quantum>(blue / count));

        // Hues are at most 180 degrees apart, so at that limit the second pass could not reject
        // anything and is skipped.
        if (maxHueDeviation < 180.0) {
            // The mean hue deviation of the midtones, averaged over every pixel.
            const double castHue = Magick::ColorHSL(cast).hue();
            stage.next(1.0);
            double deviation = 0.0;
            for (size_t y = 0; y < height; ++y) {
                stage.update(static_cast<double>(y) / static_cast<double>(height));
                for (const Magick::PixelPacket* p = area + y * width; p != area + (y + 1) * width; ++p) {
                    const Hsl hsl = toHsl(*p);
                    if (hsl.lightness >= 0.25 && hsl.lightness <= 0.75) {
                        deviation += hueDistance(hsl.hue, castHue);
                    }
                }
            }
            // The sum holds midtones only but is divided by the count of all pixels, so dark and
            // bright ones weigh in as no deviation. If half the pixels are midtones, each 0.05
            // off, the mean is 0.025, or 9 degrees, which passes a limit of 10.
            corrected = deviation / count * 360.0 <= maxHueDeviation;
        }
    }
    m_progress->update(1.0, std::string());
    return corrected;
}
