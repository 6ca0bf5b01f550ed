// SPDX-License-Identifier: GPL-3.0-or-later
// The operations that are one library call each.
#include "operation_bench.h"
#include "processors/blur.h"
#include "processors/brightness_contrast.h"

// Registers a brightness and contrast change and a plain blur, each through a factory that sets
// its fields on a new processor and leaves the rest at their defaults.
QUORIN_BENCH_OPERATION("brightnessContrast", [] {
    BrightnessContrastProcessor* processor = new BrightnessContrastProcessor();
    processor->brightness = 0.1;
    processor->contrast = 0.2;
    return processor;
});

QUORIN_BENCH_OPERATION("blur radius 5", [] {
    BlurProcessor* processor = new BlurProcessor();
    processor->radius = 5.0;
    return processor;
});
