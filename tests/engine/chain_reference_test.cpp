// SPDX-License-Identifier: GPL-3.0-or-later
// A job list of brightness/contrast and a lossless output gives, pixel for
// pixel, what ImageMagick's own command line gives for the same operation.
#include <gtest/gtest.h>

#include "main/processor_manager.h"
#include "processors/brightness_contrast.h"
#include "processors/output.h"
#include "support/fixtures.h"

// Runs each input through a ProcessorManager that holds a plain Processor, a brightness/contrast
// processor and an output processor, then makes the same change with ImageMagick's convert. Both
// resulting files are read back and compared channel by channel. The cases mix raised and lowered
// tone, a neutral setting, PNG and TIFF output, and JPEG and RGBA PNG input.
TEST(ChainReference, BrightnessContrastThenOutputMatchesTheCommandLine)
{
    TempDir dir;
    struct Case
    {
        std::string input;
        double brightness;
        double contrast;
        int type;  // 1 TIFF, 3 PNG
        std::string extension;
    };
    const std::string jpeg = writeExifJpeg(dir.file("photo.jpg"), "2016:08:01 12:30:00");
    const std::string rgba = writeRgbaPng(dir.file("alpha.png"));
    const Case cases[] = {
        {jpeg, 0.1, 0.2, 3, ".png"},
        {jpeg, -0.5, 0.7, 1, ".tiff"},
        {rgba, 0.3, -0.4, 3, ".png"},
        {jpeg, 0.0, 0.0, 3, ".png"},
    };
    int index = 0;
    for (const Case& c : cases) {
        // The first and last case share input, type and file name pattern, so the index gives each
        // case its own folder and reference file.
        const std::string outFolder = dir.file("out" + std::to_string(index));
        const std::string reference = dir.file("reference" + std::to_string(index) + c.extension);
        ++index;

        Processor initialization;
        BrightnessContrastProcessor tone;
        tone.brightness = c.brightness;
        tone.contrast = c.contrast;
        OutputProcessor output;
        output.type = c.type;
        output.folder = outFolder;
        output.filename = "[name]" + c.extension;
        ProcessorManager manager(c.input);
        manager.addProcessors({&initialization, &tone, &output});
        manager.process();
        // Stops the test on failure, because the comparison below reads element 0.
        ASSERT_EQ(manager.outputFiles().size(), 1u) << manager.lastError();

        char arguments[64];
        // The processor takes fractions and convert takes percent: -0.5 and 0.7 become "-50x70".
        std::snprintf(arguments, sizeof arguments, "%gx%g", c.brightness * 100, c.contrast * 100);
        ASSERT_EQ(runCommand("convert '" + c.input + "' -brightness-contrast " + arguments + " '" + reference + "'"),
                  0);
        Magick::Image ours(manager.outputFiles()[0]);
        Magick::Image theirs(reference);
        // One level of 255, with room for the float rounding of the comparison.
        EXPECT_LE(maxChannelDifference(ours, theirs), 1.0 + 1e-4) << c.input << " " << arguments;
    }
}
