// SPDX-License-Identifier: GPL-3.0-or-later
// The colour operations: one setting each that does the work a user asks of
// it, and the modes that take another path.
#include "operation_bench.h"
#include "processors/color_replace.h"
#include "processors/colorize.h"
#include "processors/decolorize.h"
#include "processors/grayscale.h"
#include "processors/hue_saturation.h"
#include "processors/photo_filter.h"
#include "processors/vignette.h"

// Registers colour processors with the operation benchmark during static initialisation. Each
// entry hands over a name and a lambda that creates its processor only when called, so registering
// allocates no processor. Fields a lambda leaves alone keep their constructor values, so a changed
// default changes what is timed. A lambda body here must hold no comma outside parentheses: braces
// do not shield it, and the macro would see a third argument.
QUORIN_BENCH_OPERATION("grayscale", [] { return new GrayscaleProcessor(); });

QUORIN_BENCH_OPERATION("colorize midtones", [] { return new ColorizeProcessor(); });

QUORIN_BENCH_OPERATION("colorize evenly", [] {
    ColorizeProcessor* processor = new ColorizeProcessor();
    processor->midtones = false;
    return processor;
});

QUORIN_BENCH_OPERATION("hueSaturation all colours", [] {
    HueSaturationProcessor* processor = new HueSaturationProcessor();
    processor->hue = 20;
    processor->saturation = 0.2;
    return processor;
});

// Hue and saturation match the entry above, so the two differ in colorIndex alone and their times
// can be held against each other.
QUORIN_BENCH_OPERATION("hueSaturation one colour", [] {
    HueSaturationProcessor* processor = new HueSaturationProcessor();
    processor->colorIndex = 3;
    processor->hue = 20;
    processor->saturation = 0.2;
    return processor;
});

QUORIN_BENCH_OPERATION("colorReplace recolour", [] {
    ColorReplaceProcessor* processor = new ColorReplaceProcessor();
    processor->findColorRed = 200;
    processor->findColorGreen = 120;
    processor->findColorBlue = 80;
    processor->fuzz = 40;
    processor->findVal = false;
    return processor;
});

// Gives only the red part of the searched colour; green and blue stay at the constructor's values,
// while the entry above sets all three. The fuzz of 40 is the same in both.
QUORIN_BENCH_OPERATION("colorReplace make transparent", [] {
    ColorReplaceProcessor* processor = new ColorReplaceProcessor();
    processor->findColorRed = 200;
    processor->fuzz = 40;
    processor->replaceTransparent = true;
    return processor;
});

QUORIN_BENCH_OPERATION("photoFilter kelvin", [] { return new PhotoFilterProcessor(); });

QUORIN_BENCH_OPERATION("photoFilter nashville", [] {
    PhotoFilterProcessor* processor = new PhotoFilterProcessor();
    processor->filter = 2;
    return processor;
});

QUORIN_BENCH_OPERATION("photoFilter gotham", [] {
    PhotoFilterProcessor* processor = new PhotoFilterProcessor();
    processor->filter = 3;
    return processor;
});

QUORIN_BENCH_OPERATION("vignette", [] { return new VignetteProcessor(); });

QUORIN_BENCH_OPERATION("vignette radius 200 inset", [] {
    VignetteProcessor* processor = new VignetteProcessor();
    processor->radius = 200;
    processor->opacity = 0.7;
    processor->offsetX = 300;
    processor->offsetY = 200;
    return processor;
});

QUORIN_BENCH_OPERATION("decolorize", [] { return new DecolorizeProcessor(); });

QUORIN_BENCH_OPERATION("decolorize midtones and hue distance", [] {
    DecolorizeProcessor* processor = new DecolorizeProcessor();
    processor->midtones = true;
    processor->dynamic = true;
    return processor;
});

// Leaves midtones and dynamic at their defaults, so its time is not that of the entry above plus
// the detection.
QUORIN_BENCH_OPERATION("decolorizeAuto", [] {
    DecolorizeProcessor* processor = new DecolorizeProcessor();
    processor->autoDetect = true;
    processor->maxHueDeviation = 180;
    return processor;
});
