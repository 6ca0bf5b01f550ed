// SPDX-License-Identifier: GPL-3.0-or-later
#include "processors/auto_denoise.h"

#include <cmath>
#include <stdexcept>

#include "processors/support/kept_alpha.h"
#include "processors/support/magick_core.h"

namespace {

// Alpha is kept aside while the colours are smoothed.
const Magick::ChannelType colourChannels =
    static_cast<Magick::ChannelType>(Magick::RedChannel | Magick::GreenChannel | Magick::BlueChannel);

// a - b + c in one pass of the library's polynomial over the three images
// linked as one sequence. Each must hold its pixels alone: the links are
// set on the library images themselves.
Magick::Image aMinusBPlusC(Magick::Image& a, Magick::Image& b, Magick::Image& c)
{
    Magick::Image* const images[] = {&a, &b, &c};
    for (Magick::Image* each : images) {
        each->modifyImage();
    }
    MagickCore::Image* const first = a.image();
    MagickCore::Image* const second = b.image();
    MagickCore::Image* const third = c.image();
    first->next = second;
    second->previous = first;
    second->next = third;
    third->previous = second;
    const double terms[] = {1.0, 1.0, -1.0, 1.0, 1.0, 1.0};
    CoreException exception;
    MagickCore::Image* result = MagickCore::PolynomialImage(first, 3, terms, exception.info());
    first->next = nullptr;
    second->previous = nullptr;
    second->next = nullptr;
    third->previous = nullptr;
    if (result == nullptr) {
        exception.check();
        throw std::runtime_error("Unable to combine the smoothed images");
    }
    Magick::Image sum(result);
    // A warning beside a result is no failure.
    exception.check(true);
    return sum;
}

} // namespace

double AutoDenoiseProcessor::estimateNoise(const Magick::Image& magick, double maxValue, ProgressStage& stage)
{
    const double half = maxValue / 2.0;
    Magick::Image work = magick;
    // The bias puts a zero response at mid-grey.
    work.artifact("convolve:scale", "!");
    work.artifact("convolve:bias", "50%");
    stage.next(0.1);
    work.morphology(Magick::ConvolveMorphology, Magick::LaplacianKernel, "3");
    checkAbort();
    // Folded around mid-grey, stretched and negated: the size of the
    // response, from 0 up.
    stage.next(0.15);
    work.solarize(half);
    checkAbort();
    stage.next(0.2);
    work.level(0.0, half, 1.0);
    checkAbort();
    stage.next(0.25);
    work.negate();
    checkAbort();
    const ImageMean measured = imageMean(work);
    return measured.mean / measured.deviation * 2.0 * 1.2533141373155001;
}

void AutoDenoiseProcessor::process(Image* image)
{
    setForwardMagickProgress(true);
    ProgressStage stage(m_progress, 0.0, "Auto denoise");
    Magick::Image& magick = image->magick();
    const KeptAlpha alpha(magick);

    const double noise = estimateNoise(magick, image->maxValue, stage);
    // Without any spread of the response (a flat image) there is no noise
    // to measure, and nothing to smooth.
    if (!std::isfinite(noise)) {
        alpha.restore(magick);
        return;
    }

    Magick::Image mean = magick;
    stage.next(0.3);
    mean.blur(0.0, radius);
    checkAbort();
    Magick::Image gain = mean;
    {
        Magick::Image squares = magick;
        stage.next(0.35);
        squares.composite(Magick::Image(squares), 0, 0, Magick::MultiplyCompositeOp);
        checkAbort();
        stage.next(0.45);
        squares.blur(0.0, radius);
        checkAbort();
        stage.next(0.5);
        gain.composite(Magick::Image(gain), 0, 0, Magick::MultiplyCompositeOp);
        checkAbort();
        // Mean of the squares less the square of the mean: the variance.
        stage.next(0.55);
        gain.composite(squares, 0, 0, Magick::MinusDstCompositeOp);
        checkAbort();
    }
    stage.next(0.6);
    evaluate(gain, colourChannels, Magick::PowEvaluateOperator, 0.5);
    checkAbort();
    {
        Magick::Image excess = gain;
        stage.next(0.65);
        evaluate(excess, colourChannels, Magick::SubtractEvaluateOperator, noise / 100.0 * image->maxValue * strength);
        checkAbort();
        // (deviation - noise) / deviation, never below 0.
        stage.next(0.7);
        gain.composite(excess, 0, 0, Magick::DivideDstCompositeOp);
        checkAbort();
    }
    stage.next(0.75);
    evaluate(gain, colourChannels, Magick::MaxEvaluateOperator, 0.0);
    checkAbort();

    // The image itself becomes its product with the gain: it is not needed
    // apart from that.
    stage.next(0.8);
    magick.composite(gain, 0, 0, Magick::MultiplyCompositeOp);
    checkAbort();
    Magick::Image meanGain = mean;
    stage.next(0.85);
    meanGain.composite(gain, 0, 0, Magick::MultiplyCompositeOp);
    checkAbort();
    gain = Magick::Image();

    // mean + gain x (image - mean)
    stage.next(1.0);
    magick = aMinusBPlusC(magick, meanGain, mean);
    checkAbort();
    alpha.restore(magick);
    checkAbort();
    stage.update(1.0);
}
