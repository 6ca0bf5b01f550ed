// SPDX-License-Identifier: GPL-3.0-or-later
#include "processors/levels.h"

#include <algorithm>

// Remaps channel values in two steps, input levels with gamma first and output levels second,
// skipping a step whose settings are neutral. Both steps are joined into one map and offered to
// mapPixels. If that declines, the library's level and levelize run on the image in the same
// order.
void LevelsProcessor::process(Image* image)
{
    precondition(inLow >= 0.0 && inHigh <= 1.0 && gammaCorrection >= 0 && gammaCorrection <= 10 && outLow >= 0.0 &&
                     outHigh <= 1.0,
                 "inLow >= 0.0 && inHigh <= 1.0 && gammaCorrection >= 0 && gammaCorrection <= 10 && outLow >= 0.0 && "
                 "outHigh <= 1.0");
    setForwardMagickProgress(true);
    ProgressStage stage(m_progress, 1.0, "Apply levels correction");
    const double q = image->maxValue;
    const bool input = inLow > 0.0 || inHigh < 1.0 || gammaCorrection != 1.0;
    const bool output = outLow > 0.0 || outHigh < 1.0;
    // The white point lies one above the scaled input white, so 1.0 gives
    // the full range, and never below the black point plus one.
    const double black = inLow * (q - 1.0);
    // With q = 65535, inLow 0.6 and inHigh 0.4 give black 39320.4 and white 39321.4, so crossed
    // points still leave a range of one.
    const double white = std::max(black, inHigh * (q - 1.0)) + 1.0;
    // Neutral settings leave the pixels untouched, but the stage is still completed.
    if (!input && !output) {
        stage.update(1.0);
        return;
    }
    const PixelMap inputMap = input ? pixel_maps::level(black, white, gammaCorrection) : PixelMap();
    const PixelMap outputMap = output ? pixel_maps::levelize(outLow * q, outHigh * q) : PixelMap();
    // The packet form and the single-value form must apply the same steps in the same order; an
    // empty map means its step is skipped.
    const bool mapped = mapPixels(image, PixelMap(
                                             [inputMap, outputMap](Magick::PixelPacket* pixels, std::size_t count) {
                                                 if (inputMap) {
                                                     inputMap(pixels, count);
                                                 }
                                                 if (outputMap) {
                                                     outputMap(pixels, count);
                                                 }
                                             },
                                             [inputMap, outputMap](Magick::Quantum value) {
                                                 if (inputMap) {
                                                     value = inputMap.channel()(value);
                                                 }
                                                 return outputMap ? outputMap.channel()(value) : value;
                                             }));
    // Runs only when mapPixels returned false, otherwise the levels would be applied twice.
    if (!mapped && input) {
        image->magick().level(black, white, gammaCorrection);
        checkAbort();
    }
    if (!mapped && output) {
        image->magick().levelize(outLow * q, outHigh * q, 1.0);
        checkAbort();
    }
    stage.update(1.0);
}
