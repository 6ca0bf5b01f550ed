// SPDX-License-Identifier: GPL-3.0-or-later
// The 53 job types in registry order, the order that gives each its
// JobTypeIndex: JOB_TYPE(type id, display name, icon file, category index,
// panel class). Category indexes: 0 Sizing, 1 Rotation, 2 Graphics and
// Effects, 3 Restoration, 4 Enhancement, 5 File Handling.
// The panel column is only a name: the registry declares the factory
// "create" + class for it, which the panel's source defines. The build's
// icon generator reads the same table, so it has no wx types.
#pragma once

// Lists the job types once, so that each user can expand the rows into what it needs by passing
// its own macro of five parameters. JobTypeIds.cpp keeps just the id column as an array, where
// position is the index: "flip" is 0, "resize" 10, "move" 52. A new or removed row needs
// jobTypeCount changed too, or the static_assert there stops the build. Inserting a row shifts the
// indexes after it. An id that is renamed is no longer found under its old text, and job lists
// skip unknown types. Rows carry no separators; the passed macro adds them.
#define QUORIN_JOB_TYPES(JOB_TYPE) \
    JOB_TYPE("flip", "Flip", "flip.png", 1, FlipJobPanel) \
    JOB_TYPE("mirror", "Mirror", "mirror.png", 1, MirrorJobPanel) \
    JOB_TYPE("denoise", "Denoise", "denoise.png", 3, DenoiseJobPanel) \
    JOB_TYPE("denoiseAuto", "Auto Denoise", "denoise-auto.png", 3, AutoDenoiseJobPanel) \
    JOB_TYPE("sharpen", "Sharpen", "sharpen.png", 3, SharpenJobPanel) \
    JOB_TYPE("sharpenAuto", "Auto Sharpen", "sharpen-auto.png", 3, AutoSharpenJobPanel) \
    JOB_TYPE("rotate", "Rotate", "rotate.png", 1, RotateJobPanel) \
    JOB_TYPE("rotateAuto", "Auto Rotate", "rotate-auto.png", 1, AutoRotateJobPanel) \
    JOB_TYPE("orientAuto", "Auto Orientation", "orient-auto.png", 1, AutoOrientJobPanel) \
    JOB_TYPE("skew", "Skew", "skew.png", 0, SkewJobPanel) \
    JOB_TYPE("resize", "Resize", "resize.png", 0, ResizeJobPanel) \
    JOB_TYPE("canvas", "Canvas Size", "canvas.png", 0, CanvasJobPanel) \
    JOB_TYPE("crop", "Crop", "crop.png", 0, CropJobPanel) \
    JOB_TYPE("aspectCrop", "Aspect Crop", "aspect-crop.png", 0, AspectCropJobPanel) \
    JOB_TYPE("multiCropAuto", "Auto Multi Crop", "multi-crop.png", 0, AutoMultiCropJobPanel) \
    JOB_TYPE("trim", "Trim", "trim.png", 0, TrimJobPanel) \
    JOB_TYPE("trimAuto", "Auto Trim", "trim-auto.png", 0, AutoTrimJobPanel) \
    JOB_TYPE("negate", "Negate", "negate.png", 2, NegateJobPanel) \
    JOB_TYPE("fixNegative", "Fix Negative", "fix-negative.png", 3, FixNegativeJobPanel) \
    JOB_TYPE("grayscale", "Black && White", "grayscale.png", 4, GrayscaleJobPanel) \
    JOB_TYPE("colorBalance", "Color Balance", "color-balance.png", 4, ColorBalanceJobPanel) \
    JOB_TYPE("colorReplace", "Color Replace", "color-replace.png", 2, ColorReplaceJobPanel) \
    JOB_TYPE("levels", "Levels", "levels.png", 4, LevelsJobPanel) \
    JOB_TYPE("brightnessContrast", "Brightness/Contrast", "brightness-contrast.png", 4, BrightnessContrastJobPanel) \
    JOB_TYPE("hueSaturation", "Hue/Saturation", "color.png", 4, HueSaturationJobPanel) \
    JOB_TYPE("temperature", "Temperature", "temperature.png", 4, TemperatureJobPanel) \
    JOB_TYPE("temperatureTint", "Temperature/Tint", "temperature-tint.png", 4, TemperatureTintJobPanel) \
    JOB_TYPE("exposure", "Exposure/Gamma", "exposure.png", 4, ExposureJobPanel) \
    JOB_TYPE("vibrance", "Vibrance", "vibrance.png", 4, VibranceJobPanel) \
    JOB_TYPE("posterize", "Posterize", "posterize.png", 2, PosterizeJobPanel) \
    JOB_TYPE("colorize", "Colorize", "colorize.png", 4, ColorizeJobPanel) \
    JOB_TYPE("decolorize", "Decolorize", "decolorize.png", 4, DecolorizeJobPanel) \
    JOB_TYPE("decolorizeAuto", "Auto Decolorize", "decolorize-auto.png", 4, AutoDecolorizeJobPanel) \
    JOB_TYPE("contrastAuto", "Auto Contrast", "contrast-auto.png", 4, AutoContrastJobPanel) \
    JOB_TYPE("colorAuto", "Auto Color", "color-auto.png", 4, AutoColorJobPanel) \
    JOB_TYPE("gammaAuto", "Auto Gamma", "gamma-auto.png", 4, AutoGammaJobPanel) \
    JOB_TYPE("infraredClean", "Infrared Clean", "clean.png", 3, InfraredCleanJobPanel) \
    JOB_TYPE("image", "Add Image/Watermark", "image.png", 2, ImageJobPanel) \
    JOB_TYPE("blur", "Blur", "blur.png", 2, BlurJobPanel) \
    JOB_TYPE("vignette", "Vignette", "vignette.png", 2, VignetteJobPanel) \
    JOB_TYPE("photoFilter", "Photo Filter", "photo-filter.png", 2, PhotoFilterJobPanel) \
    JOB_TYPE("output", "Output", "output.png", 5, OutputJobPanel) \
    JOB_TYPE("sepia", "Sepia Tone", "sepia.png", 2, SepiaJobPanel) \
    JOB_TYPE("charcoal", "Charcoal", "charcoal.png", 2, CharcoalJobPanel) \
    JOB_TYPE("oilPaint", "Oil Paint", "oil-paint.png", 2, OilPaintJobPanel) \
    JOB_TYPE("emboss", "Emboss", "emboss.png", 2, EmbossJobPanel) \
    JOB_TYPE("solarize", "Solarize", "solarize.png", 2, SolarizeJobPanel) \
    JOB_TYPE("pixelate", "Pixelate", "pixelate.png", 2, PixelateJobPanel) \
    JOB_TYPE("noise", "Add Noise", "noise.png", 2, NoiseJobPanel) \
    JOB_TYPE("text", "Add Text/Watermark", "text.png", 2, TextJobPanel) \
    JOB_TYPE("strip", "Strip Data", "remove-info.png", 5, StripJobPanel) \
    JOB_TYPE("delete", "Delete", "delete-file.png", 5, DeleteJobPanel) \
    JOB_TYPE("move", "Move/Copy", "move-file.png", 5, MoveJobPanel)
