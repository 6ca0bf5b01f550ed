// SPDX-License-Identifier: GPL-3.0-or-later
// Every operation of the program, each with settings that make it do its
// work on a small image, and the image that the detecting ones find a photo
// in. A test chooses what each processor is made as: the operation itself,
// or a subclass of the test's that looks at it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <Magick++.h>

#include "processors/aspect_crop.h"
#include "processors/auto_color.h"
#include "processors/auto_contrast.h"
#include "processors/auto_denoise.h"
#include "processors/auto_gamma.h"
#include "processors/auto_multi_crop.h"
#include "processors/auto_orient.h"
#include "processors/auto_rotate.h"
#include "processors/auto_trim.h"
#include "processors/blur.h"
#include "processors/brightness_contrast.h"
#include "processors/canvas.h"
#include "processors/charcoal.h"
#include "processors/color_balance.h"
#include "processors/color_replace.h"
#include "processors/colorize.h"
#include "processors/crop.h"
#include "processors/decolorize.h"
#include "processors/delete.h"
#include "processors/denoise.h"
#include "processors/emboss.h"
#include "processors/exposure.h"
#include "processors/fix_negative.h"
#include "processors/flip.h"
#include "processors/grayscale.h"
#include "processors/hue_saturation.h"
#include "processors/image_overlay.h"
#include "processors/levels.h"
#include "processors/mirror.h"
#include "processors/move.h"
#include "processors/negate.h"
#include "processors/noise.h"
#include "processors/oil_paint.h"
#include "processors/output.h"
#include "processors/photo_filter.h"
#include "processors/pixelate.h"
#include "processors/posterize.h"
#include "processors/resize.h"
#include "processors/rotate.h"
#include "processors/sepia.h"
#include "processors/sharpen.h"
#include "processors/skew.h"
#include "processors/solarize.h"
#include "processors/strip.h"
#include "processors/temperature.h"
#include "processors/text_overlay.h"
#include "processors/vibrance.h"
#include "processors/vignette.h"
#include "support/fixtures.h"

// A processor made with the settings of a case; the folder is the test's,
// for the operations that read or write files of their own.
using OperationMaker = std::function<Processor*(const std::string& folder)>;

// One row of the table: a label and a way to make the processor, not the processor itself. Several
// rows can use the same class with other settings, as auto_trim and auto_trim_inner do, so the
// name tells cases apart and the class does not.
struct OperationCase
{
    // A bare pointer that the case does not own. The table fills it with string literals, which
    // live as long as the program, so cases can be copied freely; a name built at run time would
    // have to outlive every copy.
    const char* name;
    // Each call makes a fresh processor with new and keeps no pointer to it, so the caller has to
    // delete the result. Calling it twice gives two independent processors with the same settings.
    OperationMaker make;
};

// GoogleTest finds this by argument-dependent lookup when it prints a test parameter. Without it a
// failing case would be shown as the raw bytes of the struct instead of by its name.
inline void PrintTo(const OperationCase& c, std::ostream* out)
{
    *out << c.name;
}

// T made as Made<T>, then configured.
template <template <class> class Made, class T>
OperationMaker madeAs(std::function<void(T&, const std::string&)> configure = [](T&, const std::string&) {})
{
    // The settings function is captured by copy because the returned maker outlives this call; a
    // reference to the parameter would dangle by the time a test runs the maker.
    return [configure](const std::string& folder) {
        Made<T>* p = new Made<T>();
        // The settings function takes a T&, so Made<T> has to be T or derive publicly from it.
        // With a subclass, the settings reach its T part, after the subclass constructor has run.
        configure(*p, folder);
        return p;
    };
}

// Each operation as itself.
template <class T>
using AsItself = T;

// Made is applied to each operation class in turn: with a test's template Watched, the blur case
// makes a Watched<BlurProcessor>, while the default alias gives a plain BlurProcessor. Such a
// template needs a default constructor and must convert to Processor*.
template <template <class> class Made = AsItself>
std::vector<OperationCase> everyOperation()
{
    // Building the table makes no processor and touches no file; that waits until a maker is
    // called. The lambdas can take auto& because madeAs already names the type: p is the operation
    // class itself, even when Made is a subclass.
    return {
        {"auto_color", madeAs<Made, AutoColorProcessor>()},
        {"auto_contrast", madeAs<Made, AutoContrastProcessor>()},
        {"auto_denoise", madeAs<Made, AutoDenoiseProcessor>()},
        {"auto_gamma", madeAs<Made, AutoGammaProcessor>()},
        {"auto_multi_crop", madeAs<Made, AutoMultiCropProcessor>()},
        {"auto_orient", madeAs<Made, AutoOrientProcessor>([](auto& p, const std::string&) {
             p.detectFaces = true;
             p.detectSkies = true;
         })},
        {"auto_rotate", madeAs<Made, AutoRotateProcessor>()},
        {"auto_trim", madeAs<Made, AutoTrimProcessor>()},
        {"auto_trim_inner", madeAs<Made, AutoTrimProcessor>([](auto& p, const std::string&) { p.inner = true; })},
        {"blur", madeAs<Made, BlurProcessor>()},
        {"brightness_contrast", madeAs<Made, BrightnessContrastProcessor>()},
        {"charcoal", madeAs<Made, CharcoalProcessor>()},
        {"color_balance", madeAs<Made, ColorBalanceProcessor>([](auto& p, const std::string&) { p.midRed = 0.5; })},
        {"color_replace", madeAs<Made, ColorReplaceProcessor>()},
        {"colorize", madeAs<Made, ColorizeProcessor>()},
        {"decolorize", madeAs<Made, DecolorizeProcessor>()},
        {"decolorize_measured", madeAs<Made, DecolorizeProcessor>([](auto& p, const std::string&) {
             p.autoDetect = true;
             p.maxHueDeviation = 180;
         })},
        {"delete", madeAs<Made, DeleteProcessor>()},
        {"denoise", madeAs<Made, DenoiseProcessor>()},
        {"emboss", madeAs<Made, EmbossProcessor>()},
        {"image_overlay", madeAs<Made, ImageProcessor>([](auto& p, const std::string& folder) {
             // The overlay picture is written each time the maker runs, so the folder must exist
             // by then, and makers given the same folder write the same logo.png.
             p.filename = writeGradientFile(folder + "/logo.png", 4, 3);
             p.rotateDegrees = 10;
             p.opacity = 0.5;
         })},
        {"exposure", madeAs<Made, ExposureProcessor>()},
        {"grayscale", madeAs<Made, GrayscaleProcessor>()},
        {"hue_saturation", madeAs<Made, HueSaturationProcessor>([](auto& p, const std::string&) { p.hue = 30; })},
        {"hue_saturation_per_colour", madeAs<Made, HueSaturationProcessor>([](auto& p, const std::string&) {
             p.colorIndex = 3;
             p.saturation = -0.5;
         })},
        {"levels", madeAs<Made, LevelsProcessor>([](auto& p, const std::string&) { p.inLow = 0.1; })},
        {"fix_negative", madeAs<Made, FixNegativeProcessor>()},
        {"move", madeAs<Made, MoveProcessor>([](auto& p, const std::string&) {
             p.copy = true;
             p.filename = "copy[ext]";
         })},
        {"negate", madeAs<Made, NegateProcessor>()},
        {"noise", madeAs<Made, NoiseProcessor>()},
        {"oil_paint", madeAs<Made, OilPaintProcessor>()},
        {"output", madeAs<Made, OutputProcessor>([](auto& p, const std::string& folder) {
             p.type = 3;
             // The output goes to the folder passed to the maker, under a fixed name, so two
             // processors made for one folder name the same file.
             p.folder = folder;
             p.filename = "out.png";
         })},
        {"photo_filter", madeAs<Made, PhotoFilterProcessor>([](auto& p, const std::string&) { p.filter = 2; })},
        {"pixelate", madeAs<Made, PixelateProcessor>()},
        {"posterize", madeAs<Made, PosterizeProcessor>()},
        {"sepia", madeAs<Made, SepiaProcessor>()},
        {"sharpen_only_edges", madeAs<Made, SharpenProcessor>([](auto& p, const std::string&) { p.onlyEdges = true; })},
        {"sharpen_auto", madeAs<Made, SharpenProcessor>([](auto& p, const std::string&) { p.autoDetect = true; })},
        {"solarize", madeAs<Made, SolarizeProcessor>()},
        {"strip", madeAs<Made, StripProcessor>()},
        {"text_overlay", madeAs<Made, TextProcessor>([](auto& p, const std::string&) {
             p.content = "Hi";
             // An absolute path, so this case depends on that font being installed on the test
             // machine and not on the test's folder.
             p.fontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
             p.shadowEnabled = true;
             p.opacity = 0.5;
         })},
        {"temperature", madeAs<Made, TemperatureProcessor>()},
        {"vibrance", madeAs<Made, VibranceProcessor>([](auto& p, const std::string&) { p.vibrance = 0.5; })},
        {"aspect_crop", madeAs<Made, AspectCropProcessor>([](auto& p, const std::string&) {
             p.width = 1;
             p.height = 1;
         })},
        {"canvas", madeAs<Made, CanvasProcessor>([](auto& p, const std::string&) { p.width = 12; })},
        {"crop", madeAs<Made, CropProcessor>([](auto& p, const std::string&) { p.left = 1; })},
        {"flip", madeAs<Made, FlipProcessor>()},
        {"mirror", madeAs<Made, MirrorProcessor>()},
        {"resize", madeAs<Made, ResizeProcessor>([](auto& p, const std::string&) { p.width = 4; })},
        {"rotate", madeAs<Made, RotateProcessor>([](auto& p, const std::string&) { p.degrees = 10; })},
        {"skew", madeAs<Made, SkewProcessor>([](auto& p, const std::string&) { p.xDegrees = 10; })},
        {"vignette", madeAs<Made, VignetteProcessor>()},
    };
}

// A photo on a white sheet, so that the detecting operations get past their
// first look.
inline Magick::Image photoOnSheet()
{
    // QuantumRange is the full channel value of the ImageMagick build in use, so the sheet is
    // white at any quantum depth.
    Magick::Image sheet(Magick::Geometry(160, 120), Magick::Color(QuantumRange, QuantumRange, QuantumRange));
    // The offsets centre the photo: (160 - 90) / 2 = 35 and (120 - 60) / 2 = 30. It covers x
    // 35..124 and y 30..89, which leaves a white border on all four sides; a change to either size
    // needs new offsets to keep it even.
    sheet.composite(gradientImage(90, 60), 35, 30, Magick::OverCompositeOp);
    return sheet;
}
