// The text and image overlays as a batch of photos takes them: a copyright
// line with the year, and a logo in a corner.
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

QUORIN_BENCH_OPERATION("image 960x720", [] { return cornerLogo(); });

QUORIN_BENCH_OPERATION("image 960x720, turned 15, 60 % opaque", [] {
    ImageProcessor* processor = cornerLogo();
    processor->rotateDegrees = 15;
    processor->opacity = 0.6;
    return processor;
});
