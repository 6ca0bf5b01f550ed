// SPDX-License-Identifier: GPL-3.0-or-later
// The automatic sizing and rotation operations.
#include "operation_bench.h"
#include "processors/auto_multi_crop.h"
#include "processors/auto_orient.h"

// Every detection on: a photo without a face runs the whole search.
QUORIN_BENCH_OPERATION("orientAuto faces bodies skies", [] {
    AutoOrientProcessor* processor = new AutoOrientProcessor();
    processor->detectFaces = true;
    processor->detectBodies = true;
    processor->detectSkies = true;
    return processor;
});

QUORIN_BENCH_OPERATION("multiCropAuto", [] { return new AutoMultiCropProcessor(); });
