// SPDX-License-Identifier: GPL-3.0-or-later
#include "processors/resize.h"

#include <algorithm>
#include <cmath>

#include "processors/support/unchanged.h"

namespace {

// A factor as whole percent, cut toward zero; the small addend keeps 0.29
// at 29 %, which floating point makes 28.999...
double wholePercent(double factor)
{
    return std::trunc(factor * 100.0 + 1e-9);
}

// A side at a whole percentage, in pixels rounded as the library rounds a
// percentage (its geometry would round a fractional one to whole percent);
// at least one pixel.
size_t percentOf(size_t side, double percent)
{
    const double pixels = std::floor(static_cast<double>(side) * percent / 100.0 + 0.5);
    return pixels < 1 ? 1 : static_cast<size_t>(pixels);
}

} // namespace

void ResizeProcessor::process(Image* image)
{
    setForwardMagickProgress(true);
    Magick::Image& magick = image->magick();
    const double s = scale();

    Magick::Geometry g;
    const char* text = nullptr;
    bool byDpi = false;
    if (width > 0 || height > 0) {
        // A side of 0 the library computes from the aspect ratio.
        g = Magick::Geometry(width > 0 ? static_cast<size_t>(std::ceil(width * s)) : 0,
                             height > 0 ? static_cast<size_t>(std::ceil(height * s)) : 0);
        g.aspect(!keepAspectRatio);
        text = "Resize image to given dimensions";
    } else if (widthFactor != 1.0 || heightFactor != 1.0 || targetDpi > 0) {
        double widthPercent = 0;
        double heightPercent = 0;
        byDpi = widthFactor == 1.0 && heightFactor == 1.0;
        if (byDpi) {
            // The image's density counts dots per inch whatever unit its file used.
            const double source = sourceDpi > 0 ? sourceDpi : std::max(image->density, 1);
            widthPercent = heightPercent = wholePercent(targetDpi / source);
            text = "Resize image to given DPI";
        } else {
            widthPercent = wholePercent(keepAspectRatio ? std::min(widthFactor, heightFactor) : widthFactor);
            heightPercent = wholePercent(keepAspectRatio ? std::min(widthFactor, heightFactor) : heightFactor);
            text = "Resize image by factor";
        }
        // Percentages are of the image as it is, so a preview needs no scaling.
        g = Magick::Geometry(percentOf(magick.columns(), widthPercent), percentOf(magick.rows(), heightPercent));
        g.aspect(true);
    } else {
        return;
    }
    g.greater(onlyShrink && !onlyEnlarge);
    g.less(onlyEnlarge && !onlyShrink);

    ProgressStage stage(m_progress, 0.95, text);
    // A preview at reduced size takes the faster scaling.
    unchangedOnFailure(magick, [&] {
        if (s == 1.0) {
            magick.resize(g);
        } else {
            magick.scale(g);
        }
    });
    checkAbort();
    stage.next(1.0);
    magick.repage();
    if (byDpi) {
        // The written file gets the new resolution unless its output job
        // sets one, in the unit it is given in.
        image->density = targetDpi;
        magick.resolutionUnits(Magick::PixelsPerInchResolution);
        magick.density(Magick::Geometry(static_cast<size_t>(targetDpi), static_cast<size_t>(targetDpi)));
    }
}
