// Throughput of a fixed job list (brightness/contrast, then JPEG output),
// run over every image of a folder exactly as a batch run does.
//
//   quorin-bench <folder>            run the job list over the folder's images,
//                                    then time the preview of the first one
//   quorin-bench --samples <folder>  write a 24 MP photo-like JPEG and a
//                                    12000x12000 image into the folder first
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <vector>

#include <dirent.h>
#include <unistd.h>

#include <wx/init.h>

#include "main/image.h"
#include "main/platform.h"
#include "main/processor_manager.h"
#include "processors/brightness_contrast.h"
#include "processors/output.h"

namespace {

std::vector<std::string> imagesIn(const std::string& folder)
{
    std::vector<std::string> files;
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) {
        return files;
    }
    while (dirent* entry = readdir(dir)) {
        const std::string path = folder + "/" + entry->d_name;
        if (entry->d_name[0] != '.' && isRegularFile(path)) {
            files.push_back(path);
        }
    }
    closedir(dir);
    return files;
}

void writeSamples(const std::string& folder)
{
    makeDirs(folder, 0755);
    // Plasma noise compresses like a photo, unlike a flat or gradient image.
    Magick::Image photo(Magick::Geometry(6000, 4000), Magick::Color("white"));
    photo.read("plasma:fractal");
    photo.quality(92);
    photo.write(folder + "/photo-24mp.jpg");
    Magick::Image big(Magick::Geometry(12000, 12000), Magick::Color("steelblue"));
    big.write(folder + "/square-12000.png");
}

double peakMemoryMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

void ignoreProgress(double, std::string, void*)
{
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s [--samples] <folder>\n", argv[0]);
        return 2;
    }
    wxInitializer toolkit;
    ensureMagickInitialized();
    std::string folder = argv[1];
    if (folder == "--samples" && argc > 2) {
        folder = argv[2];
        writeSamples(folder);
    }
    const std::vector<std::string> inputs = imagesIn(folder);
    if (inputs.empty()) {
        std::fprintf(stderr, "no images in %s\n", folder.c_str());
        return 1;
    }
    char outTemplate[] = "/tmp/quorin-bench.XXXXXX";
    const char* outFolder = mkdtemp(outTemplate);
    if (outFolder == nullptr) {
        return 1;
    }

    Processor initialization;
    initialization.setName("Initialization");
    BrightnessContrastProcessor tone;
    tone.brightness = 0.1;
    tone.contrast = 0.2;
    tone.setName("Job 1/2: Brightness/Contrast");
    OutputProcessor output;
    output.type = 2;
    output.jpegCompression = 92;
    output.folder = outFolder;
    output.filename = "[name]-processed.jpg";
    output.setName("Job 2/2: Output");

    double megapixels = 0.0;
    int failures = 0;
    const auto start = std::chrono::steady_clock::now();
    for (const std::string& path : inputs) {
        ProcessorManager manager(path);
        manager.addProcessors({&initialization, &tone, &output});
        manager.resetRunState();
        manager.setCallback(&ignoreProgress, nullptr);
        manager.process();
        manager.clearCallback();
        if (!manager.lastError().empty() || manager.outputFiles().empty()) {
            std::fprintf(stderr, "%s: failed: %s\n", path.c_str(), manager.lastError().c_str());
            ++failures;
        } else {
            megapixels += manager.inputPixelCount() / 1e6;
        }
        manager.deleteInputImage();
        manager.deleteResult();
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("images:            %zu (%d failed)\n", inputs.size(), failures);
    std::printf("seconds:           %.2f\n", seconds);
    std::printf("images per second: %.3f\n", inputs.size() / seconds);
    std::printf("megapixels/second: %.2f\n", megapixels / seconds);
    std::printf("peak memory:       %.0f MiB\n", peakMemoryMiB());
    // The preview of an input as the previewer renders it: the reduced
    // image and every step, then again after the last job changed.
    {
        ProcessorManager manager(inputs.front());
        manager.addProcessors({&initialization, &tone, &output});
        const auto first = std::chrono::steady_clock::now();
        std::unique_ptr<ProcessorManager> render(manager.clone());
        render->makePreview();
        render->renderSteps(-1, true);
        const double firstSeconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - first).count();
        const auto again = std::chrono::steady_clock::now();
        render->dropStepResults(-1);
        render->renderSteps(-1, false);
        const double againSeconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - again).count();
        std::printf("first preview:     %.3f s (%s)\n", firstSeconds, inputs.front().c_str());
        std::printf("re-render last job: %.3f s\n", againSeconds);
    }
    std::error_code error;
    std::filesystem::remove_all(outFolder, error);
    if (error) {
        std::fprintf(stderr, "could not remove %s: %s\n", outFolder, error.message().c_str());
    }
    return failures == 0 ? 0 : 1;
}
