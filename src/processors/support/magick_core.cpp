#include "processors/support/magick_core.h"

CoreException::CoreException() : m_info(MagickCore::AcquireExceptionInfo())
{
}

CoreException::~CoreException()
{
    MagickCore::DestroyExceptionInfo(m_info);
}

void CoreException::check(bool quiet) const
{
    Magick::throwException(m_info, quiet);
}

ImageMean imageMean(const Magick::Image& image)
{
    ImageMean result = {0.0, 0.0};
    CoreException exception;
    MagickCore::GetImageMean(image.constImage(), &result.mean, &result.deviation, exception.info());
    exception.check(image.quiet());
    return result;
}

void evaluate(Magick::Image& image, Magick::ChannelType channel, Magick::MagickEvaluateOperator op, double value)
{
    image.modifyImage();
    image.quantumOperator(channel, op, value);
}
