#include "processors/auto_color.h"

#include "processors/support/magick_core.h"

namespace {

// The mean of one channel over the whole image, in channel units.
double channelMean(const Magick::Image& image, MagickCore::ChannelType channel)
{
    double mean = 0.0;
    double deviation = 0.0;
    const CoreException exception;
    MagickCore::GetImageChannelMean(image.constImage(), channel, &mean, &deviation, exception.info());
    exception.check(true);
    return mean;
}

} // namespace

void AutoColorProcessor::process(Image* image)
{
    precondition(clipLow >= 0 && clipLow <= 1, "clipLow >= 0 && clipLow <= 1");
    precondition(clipHigh >= 0 && clipHigh <= 1, "clipHigh >= 0 && clipHigh <= 1");
    setForwardMagickProgress(true);
    Progress* const p = m_progress;
    ProgressStage stage(m_progress, 0.0, "Automatically balancing colors");
    const auto advance = [p, &stage](double value, double nextMax) {
        p->update(value, std::string());
        stage.next(nextMax);
    };
    Magick::Image& magick = image->magick();

    advance(0.0, 0.1);
    Magick::Image grey(magick);
    grey.colorSpace(Magick::Rec601LumaColorspace);
    checkAbort();
    const double g = channelMean(grey, MagickCore::RedChannel);
    p->update(0.1, std::string());
    double means[3] = {0.0, 0.0, 0.0};
    const MagickCore::ChannelType channels[3] = {MagickCore::RedChannel, MagickCore::GreenChannel,
                                                 MagickCore::BlueChannel};
    for (int c = 0; c < 3; ++c) {
        means[c] = channelMean(magick, channels[c]);
        p->update(0.15 + 0.05 * c, std::string());
        // An empty channel stays empty instead of dividing by zero.
        if (means[c] == 0.0) {
            means[c] = image->maxValue;
        }
    }

    // Each channel scaled so that its mean equals the grey mean.
    const double matrix[9] = {g / means[0], 0.0, 0.0, 0.0, g / means[1], 0.0, 0.0, 0.0, g / means[2]};
    advance(0.25, 0.55);
    magick.colorMatrix(3, matrix);
    checkAbort();

    // The points are pixel counts of each channel's histogram.
    const double n = static_cast<double>(magick.columns()) * static_cast<double>(magick.rows());
    const double black = n * clipLow;
    const double white = n * (1.0 - clipHigh);
    const double ends[3] = {0.7, 0.85, 1.0};
    for (int c = 0; c < 3; ++c) {
        advance(0.55 + 0.15 * c, ends[c]);
        magick.contrastStretchChannel(channels[c], black, white);
        checkAbort();
    }
}
