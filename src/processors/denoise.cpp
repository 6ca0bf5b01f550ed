// SPDX-License-Identifier: GPL-3.0-or-later
#include "processors/denoise.h"

#include "processors/support/kept_alpha.h"

void DenoiseProcessor::process(Image* image)
{
    setForwardMagickProgress(true);
    ProgressStage stage(m_progress, 0.0, "Reducing noise");
    Magick::Image& magick = image->magick();

    // The result always has alpha, opaque where the input had none.
    stage.next(0.03);
    magick.alphaChannel(Magick::SetAlphaChannel);
    checkAbort();
    stage.next(0.1);
    const KeptAlpha alpha(magick);
    checkAbort();

    stage.next(0.8);
    // A reduced preview has had much of its noise averaged away: a softer
    // threshold keeps it from looking smoother than the full-size result.
    const double previewSoftness = 1.0 - (1.0 - softness) * scale();
    // The library's wavelet transform crashes on an image of one row or
    // column; there is nothing to denoise there anyway.
    if (magick.columns() > 1 && magick.rows() > 1) {
        magick.waveletDenoise(image->maxValue * threshold, previewSoftness);
        checkAbort();
    }

    stage.next(1.0);
    alpha.restore(magick);
    checkAbort();
}
