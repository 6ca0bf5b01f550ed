// SPDX-License-Identifier: GPL-3.0-or-later
// The restoration operations: noise reduction, sharpening and the colour
// negative conversion.
#include "operation_bench.h"
#include "processors/auto_denoise.h"
#include "processors/denoise.h"
#include "processors/fix_negative.h"
#include "processors/sharpen.h"

// Registers the restoration processors under the names the benchmark lists, each with a factory
// that builds a new object per call. Sharpening has three entries on one class, so their times
// compare its modes.
QUORIN_BENCH_OPERATION("denoise", [] {
    DenoiseProcessor* processor = new DenoiseProcessor();
    processor->threshold = 0.05;
    return processor;
});

QUORIN_BENCH_OPERATION("denoiseAuto", [] { return new AutoDenoiseProcessor(); });

QUORIN_BENCH_OPERATION("sharpen", [] { return new SharpenProcessor(); });

QUORIN_BENCH_OPERATION("sharpen only edges", [] {
    SharpenProcessor* processor = new SharpenProcessor();
    processor->onlyEdges = true;
    return processor;
});

// Leaves onlyEdges at its default, so this entry and the one above each change a single field from
// the plain sharpen.
QUORIN_BENCH_OPERATION("sharpenAuto", [] {
    SharpenProcessor* processor = new SharpenProcessor();
    processor->autoDetect = true;
    return processor;
});

QUORIN_BENCH_OPERATION("fixNegative", [] {
    FixNegativeProcessor* processor = new FixNegativeProcessor();
    processor->useGamma = 1.0;
    return processor;
});
