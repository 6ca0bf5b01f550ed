// SPDX-License-Identifier: GPL-3.0-or-later
#include "processors/vibrance.h"

#include "processors/support/kept_alpha.h"
#include "processors/support/magick_core.h"

void VibranceProcessor::process(Image* image)
{
    precondition(vibrance >= -1.0 && vibrance <= 1.0 && saturation >= -1.0 && saturation <= 1.0,
                 "vibrance >= -1.0 && vibrance <= 1.0 && saturation >= -1.0 && saturation <= 1.0");
    setForwardMagickProgress(true);
    ProgressStage stage(m_progress, 0.0, "Apply vibrance and saturation correction");
    Magick::Image& magick = image->magick();

    if (vibrance != 0.0) {
        const double v = vibrance * 100.0;
        KeptAlpha alpha(magick);
        Magick::Image mask(magick);
        stage.next(0.2);
        mask.colorSpace(Magick::HSLColorspace);
        checkAbort();
        {
            // In HSL the library's red channel holds the hue. Gone once
            // blended, so that no more than three images are held at once.
            Magick::Image hue = mask.separate(Magick::RedChannel);
            stage.next(0.3);
            hue.negate(false);
            checkAbort();
            // The library reads a composite's arguments from the image
            // composited onto, not from the one laid over it: 25% hue, 75% mask.
            stage.next(0.31);
            mask.artifact("compose:args", "25,75");
            stage.next(0.45);
            mask.composite(hue, 0, 0, Magick::BlendCompositeOp);
            checkAbort();
        }
        stage.next(0.55);
        gammaCorrect(mask, v < 0.0 ? 1.0 - 0.0025 * v : 1.0 - 0.005 * v);
        checkAbort();

        stage.next(0.7);
        Magick::Image boosted(magick);
        boosted.modulate(100.0, 100.0 + v, 100.0);
        checkAbort();
        stage.next(0.8);
        boosted.composite(mask, 0, 0, Magick::CopyOpacityCompositeOp);
        checkAbort();
        stage.next(0.9);
        magick.composite(boosted, 0, 0, Magick::OverCompositeOp);
        checkAbort();
        alpha.restore(magick);
    }
    stage.next(1.0);
    if (saturation != 0.0) {
        magick.modulate(100.0, 100.0 + 100.0 * saturation, 100.0);
        checkAbort();
    }
    stage.update(1.0);
}
