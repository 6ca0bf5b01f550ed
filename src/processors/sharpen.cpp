// SPDX-License-Identifier: GPL-3.0-or-later
#include "processors/sharpen.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "processors/support/kept_alpha.h"
#include "processors/support/magick_core.h"
#include "processors/support/measured.h"

namespace {

// The largest sigma the operation takes; a measure beyond it comes from an
// area with next to no detail, which sharpening would not change visibly.
const double maxSigma = 1000.0;

std::string formatScale(double scale)
{
    char text[32];
    std::snprintf(text, sizeof text, "%f", scale);
    return text;
}

} // namespace

double SharpenProcessor::detectBlur(Image* image, double border)
{
    Magick::Image measured = image->magick();
    if (border > 0) {
        const size_t columns = measured.columns();
        const size_t rows = measured.rows();
        measured.crop(Magick::Geometry(static_cast<size_t>(columns * (1 - 2 * border)),
                                       static_cast<size_t>(rows * (1 - 2 * border)),
                                       static_cast<ssize_t>(columns * border), static_cast<ssize_t>(rows * border)));
        measured.repage();
    }
    measured.colorSpace(Magick::LabColorspace);
    Magick::Image lightness = measured.separate(Magick::RedChannel);
    lightness.artifact("convolve:scale", "!");
    lightness.artifact("convolve:bias", "50%");
    lightness.morphology(Magick::ConvolveMorphology, Magick::LaplacianKernel, "1");
    checkAbort();
    // A soft image spreads its responses little around the mid-grey bias.
    const ImageMean mean = imageMean(lightness);
    return mean.mean / mean.deviation / 80.0;
}

void SharpenProcessor::process(Image* image)
{
    precondition(radius >= 0.0 && radius <= 1000.0 && sigma >= -1.0 && sigma <= 1000.0 && amount >= 0.0 &&
                     amount <= 500.0 && threshold >= 0.0 && threshold <= 1.0 && autoDetectBorder >= 0.0 &&
                     autoDetectBorder <= 0.25,
                 "radius >= 0.0 && radius <= 1000.0 && sigma >= -1.0 && sigma <= 1000.0 && amount >= 0.0 && "
                 "amount <= 500.0 && threshold >= 0.0 && threshold <= 1.0 && autoDetectBorder >= 0.0 && "
                 "autoDetectBorder <= 0.25");
    setForwardMagickProgress(true);
    ProgressStage stage(m_progress, 0.0, "Sharpening image");

    const double scaledRadius = radius * scale();
    double maskRadius = sigma == -1.0 ? 0.0 : scaledRadius;
    double maskSigma = sigma == -1.0 ? scaledRadius : sigma;
    double maskThreshold = threshold;
    if (autoDetect) {
        stage.next(0.1);
        // Measured at the preview's scale and brought back to the pixels of
        // the image given, so that the run sharpens as its preview shows.
        Image measured(measuredCopy(*this, image->magick()));
        const double softness = detectBlur(&measured, autoDetectBorder) / measureFactor();
        // Nothing to measure, nothing to sharpen: the image stays as it is
        // rather than be blurred with an endless kernel.
        if (!(std::isfinite(softness) && 2.0 * softness <= maxSigma)) {
            return;
        }
        maskRadius = 0.0;
        maskSigma = 2.0 * softness;
        maskThreshold = 0.02;
    }

    stage.next(0.15);
    Magick::Image& magick = image->magick();
    // The sharpened copy is laid over an opaque image through a mask of its
    // own; the image's alpha comes back afterwards.
    const KeptAlpha alpha(magick);
    stage.next(0.2);
    Magick::Image work = magick;
    stage.next(0.25);
    work.colorSpace(Magick::LabColorspace);
    checkAbort();

    stage.next(0.9);
    {
        ProgressStage inner(m_progress);
        Magick::Image mask;
        if (onlyEdges) {
            inner.next(0.1);
            mask = work.separate(Magick::RedChannel);
            inner.next(0.4);
            mask.cannyEdge(0.0, 1.0, 0.05, 0.1);
            checkAbort();
            inner.next(0.5);
            mask.morphology(Magick::DilateMorphology, Magick::DiskKernel, formatScale(scale()));
            checkAbort();
            inner.next(0.6);
            mask.blur(0.0, scale());
            checkAbort();
            inner.next(0.7);
            mask.autoLevel();
            checkAbort();
        }
        inner.next(0.8);
        // In Lab the red channel holds the lightness.
        work.unsharpmaskChannel(Magick::RedChannel, maskRadius, maskSigma, amount, maskThreshold);
        checkAbort();
        inner.next(onlyEdges ? 0.9 : 1.0);
        work.colorSpace(Magick::sRGBColorspace);
        checkAbort();
        if (onlyEdges) {
            // Opaque near edges, transparent elsewhere, soft in between.
            inner.next(1.0);
            work.composite(mask, 0, 0, Magick::CopyOpacityCompositeOp);
            checkAbort();
        }
    }

    stage.next(1.0);
    magick.composite(work, 0, 0, Magick::OverCompositeOp);
    checkAbort();
    alpha.restore(magick);
    checkAbort();
}
