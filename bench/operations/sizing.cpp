// SPDX-License-Identifier: GPL-3.0-or-later
// The sizing and turning operations, with the settings a batch of photos
// takes: cut to a piece or a ratio, framed, fit into a box, turned.
#include "operation_bench.h"
#include "processors/aspect_crop.h"
#include "processors/canvas.h"
#include "processors/crop.h"
#include "processors/flip.h"
#include "processors/mirror.h"
#include "processors/resize.h"
#include "processors/rotate.h"
#include "processors/skew.h"

// Registers the geometry processors, several of them more than once, because the fields that are
// set decide which way of sizing or turning is timed. Each factory returns a new processor, so
// settings never carry over between entries of one class. The cut here ends at 500 + 4000 = 4500
// across and 400 + 3000 = 3400 down, so a photo has to be at least 4500x3400 to hold all of it.
QUORIN_BENCH_OPERATION("crop 4000x3000+500+400", [] {
    CropProcessor* processor = new CropProcessor();
    processor->left = 500;
    processor->top = 400;
    processor->width = 4000;
    processor->height = 3000;
    return processor;
});

// Sets the absolute and the relative amounts of all four edges together, while width and height
// stay at their defaults, the reverse of the entry above.
QUORIN_BENCH_OPERATION("trim 100 px and 5 %", [] {
    CropProcessor* processor = new CropProcessor();
    processor->left = processor->top = processor->right = processor->bottom = 100;
    processor->leftRel = processor->topRel = processor->rightRel = processor->bottomRel = 0.05;
    return processor;
});

QUORIN_BENCH_OPERATION("aspectCrop 3:2", [] {
    AspectCropProcessor* processor = new AspectCropProcessor();
    processor->width = 3;
    processor->height = 2;
    processor->orientAware = true;
    return processor;
});

QUORIN_BENCH_OPERATION("canvas 200 px margins to 7000x5000", [] {
    CanvasProcessor* processor = new CanvasProcessor();
    processor->left = processor->top = processor->right = processor->bottom = 200;
    processor->width = 7000;
    processor->height = 5000;
    return processor;
});

QUORIN_BENCH_OPERATION("resize into 1920x1920", [] {
    ResizeProcessor* processor = new ResizeProcessor();
    processor->width = 1920;
    processor->height = 1920;
    return processor;
});

QUORIN_BENCH_OPERATION("resize by 50 %", [] {
    ResizeProcessor* processor = new ResizeProcessor();
    processor->widthFactor = 0.5;
    processor->heightFactor = 0.5;
    return processor;
});

// The ratio 150 / 300 is 0.5, the same number as the factors in the entry above, but given through
// the resolution fields.
QUORIN_BENCH_OPERATION("resize 300 to 150 dpi", [] {
    ResizeProcessor* processor = new ResizeProcessor();
    processor->sourceDpi = 300;
    processor->targetDpi = 150;
    return processor;
});

QUORIN_BENCH_OPERATION("rotate 90", [] {
    RotateProcessor* processor = new RotateProcessor();
    processor->degrees = 90;
    return processor;
});

// Timed beside the quarter turn because 45 degrees does not map the pixel grid onto itself: new
// pixels fall between old ones and the corners need a larger frame.
QUORIN_BENCH_OPERATION("rotate 45", [] {
    RotateProcessor* processor = new RotateProcessor();
    processor->degrees = 45;
    return processor;
});

QUORIN_BENCH_OPERATION("skew 10 and 5", [] {
    SkewProcessor* processor = new SkewProcessor();
    processor->xDegrees = 10;
    processor->yDegrees = 5;
    return processor;
});

QUORIN_BENCH_OPERATION("flip", [] { return new FlipProcessor(); });

QUORIN_BENCH_OPERATION("mirror", [] { return new MirrorProcessor(); });
