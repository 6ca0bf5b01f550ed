// SPDX-License-Identifier: GPL-3.0-or-later
// The job list the benchmarks run over each input: brightness/contrast,
// then a JPEG output into the folder given, as the job list gives it.
#pragma once

#include <string>
#include <vector>

#include "main/processor.h"
#include "processors/brightness_contrast.h"
#include "processors/output.h"

struct JobList
{
    Processor initialization;
    BrightnessContrastProcessor tone;
    OutputProcessor output;

    explicit JobList(const std::string& outFolder)
    {
        initialization.setName("Initialization");
        tone.brightness = 0.1;
        tone.contrast = 0.2;
        tone.setName("Job 1/2: Brightness/Contrast");
        output.type = 2;
        output.jpegCompression = 92;
        output.folder = outFolder;
        output.filename = "[name]-processed.jpg";
        output.setName("Job 2/2: Output");
    }
    std::vector<Processor*> processors() { return {&initialization, &tone, &output}; }
};
