// SPDX-License-Identifier: GPL-3.0-or-later
#include "processors/auto_color.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "processors/support/magick_core.h"
#include "processors/support/measured.h"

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

struct StretchLevels
{
    double black;
    double white;
};

// The levels of one channel below which the fraction low of the pixels lie
// and above which the fraction high lie, as the library's contrast stretch
// finds them (the first level whose count of pixels at or beyond it exceeds
// the fraction), taken from the pixels' own values.
StretchLevels stretchLevels(const Magick::Image& image, int channel, double low, double high)
{
    std::vector<float> values;
    const size_t columns = image.columns();
    const size_t rows = image.rows();
    values.reserve(columns * rows);
    for (size_t y = 0; y < rows; ++y) {
        const Magick::PixelPacket* row = image.getConstPixels(0, static_cast<ssize_t>(y), columns, 1);
        for (size_t x = 0; x < columns; ++x) {
            const double value = channel == 0 ? row[x].red : channel == 1 ? row[x].green : row[x].blue;
            values.push_back(static_cast<float>(std::min(static_cast<double>(QuantumRange), std::max(0.0, value))));
        }
    }
    if (values.empty()) {
        return {0.0, 0.0};
    }
    const double n = static_cast<double>(values.size());
    const size_t last = values.size() - 1;
    const size_t blackIndex = std::min(last, static_cast<size_t>(std::floor(n * low)));
    const size_t whiteIndex = last - std::min(last, static_cast<size_t>(std::floor(n * high)));
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(blackIndex), values.end());
    const double black = values[blackIndex];
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(whiteIndex), values.end());
    return {black, values[whiteIndex]};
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

    // Measured at the preview's scale, so that the run finds the means and
    // the clip levels that its preview finds: the few pixels beyond the clip
    // points are more extreme in a larger image.
    advance(0.0, 0.1);
    Magick::Image measure = measuredCopy(*this, magick);
    Magick::Image grey(measure);
    grey.colorSpace(Magick::Rec601LumaColorspace);
    checkAbort();
    const double g = channelMean(grey, MagickCore::RedChannel);
    p->update(0.1, std::string());
    double means[3] = {0.0, 0.0, 0.0};
    const Magick::ChannelType channels[3] = {Magick::RedChannel, Magick::GreenChannel, Magick::BlueChannel};
    for (int c = 0; c < 3; ++c) {
        means[c] = channelMean(measure, channels[c]);
        p->update(0.15 + 0.05 * c, std::string());
        // An empty channel stays empty instead of dividing by zero. So does
        // one with less than a level of 255 on average: the few pixels that
        // hold it at full size are averaged away at the preview's scale, and
        // scaling them by hundreds would only magnify noise.
        if (means[c] < image->maxValue / 255.0) {
            means[c] = image->maxValue;
        }
    }

    // Each channel scaled so that its mean equals the grey mean.
    const double matrix[9] = {g / means[0], 0.0, 0.0, 0.0, g / means[1], 0.0, 0.0, 0.0, g / means[2]};
    advance(0.25, 0.55);
    magick.colorMatrix(3, matrix);
    checkAbort();
    measure.colorMatrix(3, matrix);
    checkAbort();

    // Each channel stretched between the levels that cut off the clip
    // fractions of its pixels; beyond them it is black or white.
    const double ends[3] = {0.7, 0.85, 1.0};
    for (int c = 0; c < 3; ++c) {
        advance(0.55 + 0.15 * c, ends[c]);
        const StretchLevels levels = stretchLevels(measure, c, clipLow, clipHigh);
        // A channel that is black but for its clipped pixels stays black,
        // as an empty one does.
        if (levels.white > levels.black && levels.white >= image->maxValue / 255.0) {
            magick.levelChannel(channels[c], levels.black, levels.white, 1.0);
        }
        magick.clampChannel(channels[c]);
        checkAbort();
    }
}
