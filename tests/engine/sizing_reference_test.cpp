// SPDX-License-Identifier: GPL-3.0-or-later
// The sizing and turning operations against the library's own command line,
// which makes the same calls: on an opaque photo-like image and on one with
// transparent, half-transparent and opaque pixels.
#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "processors/aspect_crop.h"
#include "processors/canvas.h"
#include "processors/crop.h"
#include "processors/flip.h"
#include "processors/mirror.h"
#include "processors/resize.h"
#include "processors/rotate.h"
#include "processors/skew.h"
#include "support/fixtures.h"
#include "support/image_checks.h"
#include "support/operation_test_support.h"

namespace {

// Compares each operation with the convert command on two inputs, checking the alpha flag and the
// visible pixels. A table row pairs a processor's parameters with the shell arguments that should
// give the same picture. For each input the test fills in the corner colour, runs the command,
// runs a new processor on the same file and compares both results as files. The geometry in the
// arguments is worked out by hand for the input size, so a change to a row's parameters needs the
// same change in its arguments.
struct SizingReferenceCase
{
    const char* name;
    // Makes a new processor for each input, owned by the test. The trim row shows how parameters
    // map to arguments: 2 off the left and a quarter of 32, which is 8, off the right leave a
    // width of 22, and an eighth of 24, which is 3, off the top leaves a height of 21, hence
    // 22x21+2+3.
    std::function<Processor*()> processor;
    // With "FILL": the corners' colour, "white" or "none" by the input.
    const char* convertArgs;
};

// googletest finds this by argument-dependent lookup, so it has to stay in the struct's namespace.
// It prints the case's name in failure messages instead of the raw bytes.
void PrintTo(const SizingReferenceCase& c, std::ostream* out)
{
    *out << c.name;
}

// Inputs are 32 x 24.
const SizingReferenceCase sizingReferenceCases[] = {
    {"resize_to_a_width", make<ResizeProcessor>([](auto& p) { p.width = 20; }), "-resize 20x"},
    {"resize_stretched", make<ResizeProcessor>([](auto& p) { p.width = 20; p.height = 10; p.keepAspectRatio = false; }),
     "-resize 20x10!"},
    {"resize_to_fit_when_larger", make<ResizeProcessor>([](auto& p) { p.width = 48; p.height = 48; p.onlyShrink = true; }),
     "-resize '48x48>'"},
    {"resize_by_factor", make<ResizeProcessor>([](auto& p) { p.widthFactor = 0.5; p.heightFactor = 0.75; }),
     "-resize 50%"},
    {"resize_by_factor_per_axis",
     make<ResizeProcessor>([](auto& p) { p.widthFactor = 1.5; p.heightFactor = 0.25; p.keepAspectRatio = false; }),
     "-resize 150x25%"},
    {"resize_to_a_resolution", make<ResizeProcessor>([](auto& p) { p.sourceDpi = 300; p.targetDpi = 150; }),
     "-resize 50%"},
    {"rotate_90", make<RotateProcessor>([](auto& p) { p.degrees = 90; }), "-rotate 90"},
    {"rotate_45", make<RotateProcessor>([](auto& p) { p.degrees = 45; }),
     "-background FILL -virtual-pixel background -rotate 45"},
    {"rotate_minus_30", make<RotateProcessor>([](auto& p) { p.degrees = -30; }),
     "-background FILL -virtual-pixel background -rotate -30"},
    {"skew", make<SkewProcessor>([](auto& p) { p.xDegrees = 10; p.yDegrees = -5; }),
     "-background FILL -virtual-pixel background -shear 10x-5"},
    {"flip", make<FlipProcessor>(), "-flip"},
    {"mirror", make<MirrorProcessor>(), "-flop"},
    {"crop", make<CropProcessor>([](auto& p) { p.left = 3; p.top = 2; p.width = 20; p.height = 10; }),
     "-crop 20x10+3+2 +repage"},
    {"trim", make<CropProcessor>([](auto& p) { p.left = 2; p.rightRel = 0.25; p.topRel = 0.125; }),
     "-crop 22x21+2+3 +repage"},
    {"aspect_crop", make<AspectCropProcessor>([](auto& p) { p.width = 1; p.height = 1; p.anchorX = Right; }),
     "-compose copy -gravity east -extent 24x24 +repage"},
    {"canvas_margins",
     make<CanvasProcessor>([](auto& p) {
         // The margins add to the size, 4 + 32 + 3 = 39 by 2 + 24 + 1 = 27, and the negative
         // offset -4-2 moves the picture right by 4 and down by 2.
         p.left = 4; p.top = 2; p.right = 3; p.bottom = 1;
         p.colorRed = 10; p.colorGreen = 20; p.colorBlue = 30;
     }),
     "-compose copy -background 'rgb(10,20,30)' -extent 39x27-4-2 +repage"},
    {"canvas_size",
     make<CanvasProcessor>([](auto& p) {
         // One axis grows and the other shrinks: 8 columns of colour are added on the right, as
         // the picture is held at the left, and 4 rows are cut off the top, as it is held at the
         // bottom.
         p.width = 40; p.height = 20; p.anchorX = Left; p.anchorY = Bottom;
         p.colorRed = 200; p.colorGreen = 0; p.colorBlue = 90;
     }),
     "-compose copy -background 'rgb(200,0,90)' -gravity southwest -extent 40x20 +repage"},
};

class SizingReference : public testing::TestWithParam<SizingReferenceCase>
{
};

} // namespace

TEST_P(SizingReference, MatchesTheLibraryCommandLine)
{
    const SizingReferenceCase& c = GetParam();
    TempDir dir;
    const struct
    {
        const char* kind;
        std::string input;
        // The colour that replaces FILL for this input.
        const char* fill;
    } inputs[] = {
        {"opaque", dir.file("opaque.png"), "white"},
        {"with alpha", writeRgbaPng(dir.file("alpha.png")), "none"},
    };
    // The alpha file was already written while the array was being initialised, so only the opaque
    // one is still to be made.
    gradientImage(32, 24).write(inputs[0].input);
    for (const auto& input : inputs) {
        SCOPED_TRACE(input.kind);
        std::string args = c.convertArgs;
        const size_t fill = args.find("FILL");
        // Rows such as "-flip" have no placeholder, and replacing at npos would throw. Only the
        // first FILL is replaced, so a row can use it once.
        if (fill != std::string::npos) {
            args.replace(fill, 4, input.fill);
        }
        const std::string reference = dir.file("reference.png");
        // The arguments go through the shell, which is why the table quotes '48x48>': a bare >
        // would redirect the output.
        ASSERT_EQ(runCommand("convert '" + input.input + "' " + args + " -depth 16 '" + reference + "'"), 0);

        Image image(input.input);
        std::unique_ptr<Processor> processor(c.processor());
        processor->run(&image);
        EXPECT_EQ(processor->errorText(), "");
        const Magick::Image result = asWritten(image.magick(), dir.file("result.png"));
        const Magick::Image expected(reference);
        // Compared separately because an opaque picture looks the same with or without an alpha
        // channel.
        EXPECT_EQ(result.matte(), expected.matte());
        // The same calls: equal but for the last bit of a 16-bit file.
        EXPECT_LE(maxVisibleDifference(result, expected), 0.01);
    }
}

INSTANTIATE_TEST_SUITE_P(Operations, SizingReference, testing::ValuesIn(sizingReferenceCases),
                         [](const testing::TestParamInfo<SizingReferenceCase>& info) { return std::string(info.param.name); });
