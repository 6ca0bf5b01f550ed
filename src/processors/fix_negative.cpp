// SPDX-License-Identifier: GPL-3.0-or-later
#include "processors/fix_negative.h"

#include <algorithm>
#include <cmath>

#include "processors/support/magick_core.h"
#include "processors/support/measured.h"

namespace {

// Scanner borders and dust at the edges stay out of the measurement.
const size_t margin = 10;

const Magick::ChannelType channels[3] = {Magick::RedChannel, Magick::GreenChannel, Magick::BlueChannel};

// The image's alpha is no colour and stays as it is.
const Magick::ChannelType colourChannels =
    static_cast<Magick::ChannelType>(Magick::RedChannel | Magick::GreenChannel | Magick::BlueChannel);

struct Extrema
{
    double minimum;
    double maximum;
};

// Whole-number extrema of one channel, never below 0.
Extrema channelExtrema(const Magick::Image& image, Magick::ChannelType channel)
{
    double minimum = 0.0;
    double maximum = 0.0;
    CoreException exception;
    MagickCore::GetImageChannelRange(image.constImage(), channel, &minimum, &maximum, exception.info());
    exception.check(image.quiet());
    return {std::max(0.0, std::floor(minimum + 0.5)), std::max(0.0, std::floor(maximum + 0.5))};
}

} // namespace

void FixNegativeProcessor::process(Image* image)
{
    setForwardMagickProgress(true);
    ProgressStage stage(m_progress, 0.0, "Fix color negative");
    // Each stage starts where the last one was to end.
    const auto advance = [&stage](double to) {
        stage.update(1.0);
        stage.next(to);
    };
    Magick::Image& magick = image->magick();
    const double q = image->maxValue;

    double black[3];
    double white[3];
    bool atMaximum = false;
    {
        // At the preview's scale, so that the run finds the levels that its
        // preview finds: the margin and the blur are of that scale's pixels.
        Magick::Image measure = measuredCopy(*this, magick);
        stage.next(0.05);
        // An image too small for the margin is measured whole.
        if (measure.columns() > 2 * margin && measure.rows() > 2 * margin) {
            measure.shave(Magick::Geometry(margin, margin));
            checkAbort();
        }
        advance(0.1);
        measure.blur(3.0, 3.0);
        checkAbort();
        const double ends[3] = {0.133, 0.166, 0.2};
        for (int i = 0; i < 3; ++i) {
            advance(ends[i]);
            const Extrema extrema = channelExtrema(measure, channels[i]);
            black[i] = extrema.minimum == 0.0 ? 1.0 : std::min(extrema.minimum / q, 1.0);
            white[i] = extrema.maximum < q ? std::max(extrema.maximum / q, 0.0) : 0.0;
            atMaximum = atMaximum || extrema.maximum >= q;
        }
    }

    // A channel at the maximum was clipped by the scanner where the film is
    // clearest: its white level, and so the inversion, is unknown (its
    // logarithm would be that of 0).
    if (atMaximum) {
        stage.update(1.0, "Skipping fix negative: a color channel reaches the maximum value");
        return;
    }
    const double g = useGamma != 0.0 ? gamma : 1.0;
    // The darkest level of the positive, pulled down to 5 % of itself. It is
    // a level of the channel scale whatever depth the file had, so that an
    // 8-bit scan, a 16-bit one and the preview (whose depth tag says 8) get
    // the same black.
    const double redRange = std::log(white[0] / black[0]);
    const double offset = q * std::pow(black[0] / white[0], 1.0 / g) * 0.95;
    const double greenGamma = std::log(white[1] / black[1]) / redRange;
    const double blueGamma = std::log(white[2] / black[2]) / redRange;
    // A channel without a range of levels (equal black and white levels of
    // red, a black channel) has no finite inversion.
    if (!(std::isfinite(offset) && std::isfinite(greenGamma) && std::isfinite(blueGamma))) {
        stage.update(1.0, "Skipping fix negative: a color channel has no range of levels");
        return;
    }

    // No pixel may be 0 in the division below.
    advance(0.3);
    evaluate(magick, colourChannels, Magick::AddEvaluateOperator, 1.0);
    checkAbort();
    // Each channel becomes its black level divided by its normalised value.
    const double ends[3] = {0.45, 0.6, 0.75};
    for (int i = 0; i < 3; ++i) {
        advance(ends[i]);
        evaluate(magick, channels[i], Magick::PowEvaluateOperator, -1.0);
        evaluate(magick, channels[i], Magick::MultiplyEvaluateOperator, black[i]);
        checkAbort();
    }
    // Each channel's inverted black level onto the red one.
    advance(0.85);
    gammaCorrect(magick, 1.0, greenGamma, blueGamma);
    checkAbort();
    advance(0.9);
    gammaCorrect(magick, g);
    checkAbort();
    stage.next(1.0);
    evaluate(magick, colourChannels, Magick::SubtractEvaluateOperator, offset);
    checkAbort();
    // A pixel denser than the measured black level would invert to beyond
    // white, and one below the offset to beyond black: a positive holds
    // neither, and the jobs after this one would measure them.
    magick.clampChannel(colourChannels);
    checkAbort();
}
