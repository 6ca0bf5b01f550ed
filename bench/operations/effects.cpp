// SPDX-License-Identifier: GPL-3.0-or-later
// The effects: blur (the plain one is in single_call.cpp), noise, the
// one-setting effects and negate, at their panels' defaults. Strip data,
// move/copy and delete act on the files a run writes, not on pixels, and are
// not timed here.
#include "operation_bench.h"
#include "processors/blur.h"
#include "processors/charcoal.h"
#include "processors/emboss.h"
#include "processors/negate.h"
#include "processors/noise.h"
#include "processors/oil_paint.h"
#include "processors/pixelate.h"
#include "processors/posterize.h"
#include "processors/sepia.h"
#include "processors/solarize.h"

QUORIN_BENCH_OPERATION("blur motion radius 5", [] {
    BlurProcessor* processor = new BlurProcessor();
    processor->radius = 5.0;
    processor->angle = 30.0;
    processor->motion = true;
    return processor;
});

QUORIN_BENCH_OPERATION("blur rotational 10", [] {
    BlurProcessor* processor = new BlurProcessor();
    processor->angle = 10.0;
    processor->rotational = true;
    return processor;
});

QUORIN_BENCH_OPERATION("noise uniform", [] { return new NoiseProcessor(); });

QUORIN_BENCH_OPERATION("noise gaussian", [] {
    NoiseProcessor* processor = new NoiseProcessor();
    processor->distribution = 1;
    return processor;
});

QUORIN_BENCH_OPERATION("posterize", [] { return new PosterizeProcessor(); });

QUORIN_BENCH_OPERATION("pixelate", [] { return new PixelateProcessor(); });

QUORIN_BENCH_OPERATION("sepia", [] { return new SepiaProcessor(); });

QUORIN_BENCH_OPERATION("charcoal", [] { return new CharcoalProcessor(); });

QUORIN_BENCH_OPERATION("oilPaint", [] { return new OilPaintProcessor(); });

QUORIN_BENCH_OPERATION("emboss", [] { return new EmbossProcessor(); });

QUORIN_BENCH_OPERATION("solarize", [] { return new SolarizeProcessor(); });

QUORIN_BENCH_OPERATION("negate", [] { return new NegateProcessor(); });
