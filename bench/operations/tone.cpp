// SPDX-License-Identifier: GPL-3.0-or-later
// The tone corrections. Colour balance and temperature/tint walk the pixel
// cache themselves; exposure (one level call) and saturation (one modulate
// call) are the single library calls to hold them against.
#include "operation_bench.h"
#include "processors/auto_color.h"
#include "processors/auto_contrast.h"
#include "processors/auto_gamma.h"
#include "processors/color_balance.h"
#include "processors/exposure.h"
#include "processors/levels.h"
#include "processors/temperature.h"
#include "processors/vibrance.h"

// Registers the tone processors, each entry with a factory that creates and sets up a processor
// when the benchmark asks for one. Entries that share a class repeat the same values where they
// are meant to be compared, so such values have to be changed together. The automatic corrections
// for colour and gamma run on constructor defaults alone.
QUORIN_BENCH_OPERATION("levels", [] {
    LevelsProcessor* processor = new LevelsProcessor();
    processor->inLow = 0.05;
    processor->gammaCorrection = 1.2;
    processor->outHigh = 0.95;
    return processor;
});

QUORIN_BENCH_OPERATION("exposure", [] {
    ExposureProcessor* processor = new ExposureProcessor();
    processor->exposure = 0.3;
    return processor;
});

QUORIN_BENCH_OPERATION("contrastAuto", [] {
    AutoContrastProcessor* processor = new AutoContrastProcessor();
    processor->clipLow = 0.01;
    processor->clipHigh = 0.01;
    return processor;
});

QUORIN_BENCH_OPERATION("colorAuto", [] { return new AutoColorProcessor(); });

QUORIN_BENCH_OPERATION("gammaAuto", [] { return new AutoGammaProcessor(); });

QUORIN_BENCH_OPERATION("colorBalance", [] {
    ColorBalanceProcessor* processor = new ColorBalanceProcessor();
    processor->lowBlue = 0.2;
    processor->midRed = 0.3;
    processor->highGreen = -0.1;
    return processor;
});

// Repeats the three shifts of the entry above, so the difference between the two times comes from
// preserveLum.
QUORIN_BENCH_OPERATION("colorBalance preserveLum", [] {
    ColorBalanceProcessor* processor = new ColorBalanceProcessor();
    processor->lowBlue = 0.2;
    processor->midRed = 0.3;
    processor->highGreen = -0.1;
    processor->preserveLum = true;
    return processor;
});

// Runs on ColorBalanceProcessor with its blue and green fields, not on the TemperatureProcessor of
// the next entry; the two names are close, but the code timed is different.
QUORIN_BENCH_OPERATION("temperatureTint", [] {
    ColorBalanceProcessor* processor = new ColorBalanceProcessor();
    processor->blue = 0.3;
    processor->green = 0.1;
    return processor;
});

QUORIN_BENCH_OPERATION("temperature", [] {
    TemperatureProcessor* processor = new TemperatureProcessor();
    processor->kelvin = 3200;
    return processor;
});

QUORIN_BENCH_OPERATION("vibrance", [] {
    VibranceProcessor* processor = new VibranceProcessor();
    processor->vibrance = 0.4;
    processor->saturation = 0.1;
    return processor;
});

// Leaves the vibrance field at its default and raises saturation from 0.1 to 0.3, so it differs
// from the entry above in two values.
QUORIN_BENCH_OPERATION("vibrance saturation only", [] {
    VibranceProcessor* processor = new VibranceProcessor();
    processor->saturation = 0.3;
    return processor;
});
