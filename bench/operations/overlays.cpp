// SPDX-License-Identifier: GPL-3.0-or-later
// The text and image overlays as a batch of photos takes them: a copyright
// line with the year, and a logo in a corner.
#include <string>

#include "main/utils.h"
#include "operation_bench.h"
#include "processors/image_overlay.h"
#include "processors/support/anchor.h"
#include "processors/text_overlay.h"

namespace {

TextProcessor* copyrightText()
{
    TextProcessor* processor = new TextProcessor();
    processor->content = "\xc2\xa9 [dateTimeNow:%Y] Quorin";
    processor->fontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    processor->fontSize = 96;
    processor->refX = Right;
    processor->refY = Bottom;
    processor->posX = 60;
    processor->posY = 40;
    return processor;
}

ImageProcessor* cornerLogo()
{
    ImageProcessor* processor = new ImageProcessor();
    processor->filename = resourcePath("bitmaps/splash.png");
    processor->scale = 1.5;
    processor->refX = Right;
    processor->refY = Bottom;
    processor->posX = 60;
    processor->posY = 60;
    return processor;
}

} // namespace

QUORIN_BENCH_OPERATION("text 96 pt", [] { return copyrightText(); });

QUORIN_BENCH_OPERATION("text 96 pt, shadow, half opaque", [] {
    TextProcessor* processor = copyrightText();
    processor->shadowEnabled = true;
    processor->opacity = 0.5;
    return processor;
});

// The job as it is added, and texts whose most part falls off the photo:
// what they cost must follow what they draw, not their length.
QUORIN_BENCH_OPERATION("text default", [] {
    TextProcessor* processor = new TextProcessor();
    processor->content = "[Enter text]";
    processor->fontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    return processor;
});

QUORIN_BENCH_OPERATION("text 20,000 characters in a line", [] {
    TextProcessor* processor = copyrightText();
    processor->content = std::string(20000, 'W');
    return processor;
});

QUORIN_BENCH_OPERATION("text 2,000 lines", [] {
    TextProcessor* processor = copyrightText();
    std::string lines;
    for (int i = 0; i < 2000; ++i) {
        lines += "Line " + std::to_string(i) + "\n";
    }
    processor->content = lines;
    return processor;
});

QUORIN_BENCH_OPERATION("image 960x720", [] { return cornerLogo(); });

QUORIN_BENCH_OPERATION("image 960x720, turned 15, 60 % opaque", [] {
    ImageProcessor* processor = cornerLogo();
    processor->rotateDegrees = 15;
    processor->opacity = 0.6;
    return processor;
});
