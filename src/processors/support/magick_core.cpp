// SPDX-License-Identifier: GPL-3.0-or-later
#include "processors/support/magick_core.h"

CoreException::CoreException() : m_info(MagickCore::AcquireExceptionInfo())
{
}

CoreException::~CoreException()
{
    MagickCore::DestroyExceptionInfo(m_info);
}

// Does nothing when the core call reported no problem; with quiet set, warnings are dropped and
// only errors are thrown.
void CoreException::check(bool quiet) const
{
    Magick::throwException(m_info, quiet);
}

ImageMean imageMean(const Magick::Image& image)
{
    ImageMean result = {0.0, 0.0};
    CoreException exception;
    MagickCore::GetImageMean(image.constImage(), &result.mean, &result.deviation, exception.info());
    // Runs before the return, so the zeros the result starts with are not handed out as a
    // measurement when the call fails.
    exception.check(image.quiet());
    return result;
}

void evaluate(Magick::Image& image, Magick::ChannelType channel, Magick::MagickEvaluateOperator op, double value)
{
    image.modifyImage();
    image.quantumOperator(channel, op, value);
}

namespace {

template <class Correction>
void keepingDeclaredGamma(Magick::Image& image, Correction correct)
{
    // Read before the correction runs, because that multiplies the value: a declared 0.45
    // corrected by 2 would become 0.9, and 0.45 is written back over it.
    const double declared = image.gamma();
    correct();
    // The next line writes to the raw structure, which copies of the image may share, so the image
    // must own it first.
    image.modifyImage();
    image.image()->gamma = declared;
}

} // namespace

void gammaCorrect(Magick::Image& image, double gamma)
{
    keepingDeclaredGamma(image, [&] { image.gamma(gamma); });
}

void gammaCorrect(Magick::Image& image, double red, double green, double blue)
{
    keepingDeclaredGamma(image, [&] { image.gamma(red, green, blue); });
}
