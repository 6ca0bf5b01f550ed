// SPDX-License-Identifier: GPL-3.0-or-later
// Time and peak memory of each registered operation on one photo, each in a
// child process of its own so that its peak is its own:
//
//   quorin-operation-bench [--only TEXT] <photo>
//       full size: the operation over the photo as a run does it;
//       preview:   the operation over the reduced preview image ("500x500>"),
//                  which is what a re-render after a change of its value costs.
// Without a photo argument, --samples <folder> writes a 24 MP photo-like JPEG
// there and uses it.
#include "operation_bench.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <wx/init.h>

#include "main/image.h"
#include "main/platform.h"
#include "main/processor.h"

namespace {

std::map<std::string, BenchProcessorFactory>& operations()
{
    static std::map<std::string, BenchProcessorFactory> registered;
    return registered;
}

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

struct Timing
{
    double fullSeconds = -1.0;
    double previewSeconds = -1.0;
    char error[200] = {};
};

// In the child: the photo read once, then the operation on a copy at full
// size and on the reduced image at the preview's scale.
Timing timeOperation(const BenchProcessorFactory& factory, const std::string& photo)
{
    Timing timing;
    Image input(photo);
    if (!input.isLoaded()) {
        std::snprintf(timing.error, sizeof timing.error, "unreadable photo");
        return timing;
    }
    Magick::Image reduced = input.magick();
    reduced.thumbnail(Magick::Geometry("500x500>"));
    const double scale = static_cast<double>(reduced.columns()) / static_cast<double>(input.magick().columns());

    std::unique_ptr<Processor> processor(factory());
    {
        Image full(input.magick());
        const auto start = std::chrono::steady_clock::now();
        processor->run(&full);
        timing.fullSeconds = secondsSince(start);
    }
    if (!processor->errorText().empty()) {
        std::snprintf(timing.error, sizeof timing.error, "%s", processor->errorText().c_str());
        return timing;
    }
    Image preview(reduced);
    const auto start = std::chrono::steady_clock::now();
    processor->runPreview(&preview, scale);
    timing.previewSeconds = secondsSince(start);
    return timing;
}

} // namespace

bool registerBenchOperation(const std::string& name, BenchProcessorFactory factory)
{
    operations()[name] = std::move(factory);
    return true;
}

int main(int argc, char** argv)
{
    std::string only;
    std::string photo;
    std::string samples;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--only" && i + 1 < argc) {
            only = argv[++i];
        } else if (arg == "--samples" && i + 1 < argc) {
            samples = argv[++i];
        } else {
            photo = arg;
        }
    }
    wxInitializer toolkit;
    ensureMagickInitialized();
    if (photo.empty() && !samples.empty()) {
        makeDirs(samples, 0755);
        // Plasma noise compresses like a photo, unlike a flat or gradient image.
        Magick::Image sample(Magick::Geometry(6000, 4000), Magick::Color("white"));
        sample.read("plasma:fractal");
        sample.quality(92);
        photo = samples + "/photo-24mp.jpg";
        sample.write(photo);
    }
    if (photo.empty()) {
        std::fprintf(stderr, "usage: %s [--only TEXT] <photo> | --samples <folder>\n", argv[0]);
        return 2;
    }
    std::printf("%-34s %10s %10s %10s\n", "operation", "full s", "preview s", "peak MiB");
    int failures = 0;
    for (const auto& entry : operations()) {
        if (!only.empty() && entry.first.find(only) == std::string::npos) {
            continue;
        }
        int pipeEnds[2];
        if (pipe(pipeEnds) != 0) {
            return 1;
        }
        std::fflush(stdout);
        const pid_t child = fork();
        if (child == 0) {
            close(pipeEnds[0]);
            const Timing timing = timeOperation(entry.second, photo);
            const bool sent = write(pipeEnds[1], &timing, sizeof timing) == static_cast<ssize_t>(sizeof timing);
            _exit(sent ? 0 : 1);
        }
        close(pipeEnds[1]);
        Timing timing;
        const bool received = read(pipeEnds[0], &timing, sizeof timing) == static_cast<ssize_t>(sizeof timing);
        close(pipeEnds[0]);
        int status = 0;
        rusage usage{};
        wait4(child, &status, 0, &usage);
        if (!received || timing.error[0] != '\0') {
            std::printf("%-34s failed: %s\n", entry.first.c_str(), received ? timing.error : "crashed");
            ++failures;
            continue;
        }
        std::printf("%-34s %10.3f %10.3f %10.0f\n", entry.first.c_str(), timing.fullSeconds, timing.previewSeconds,
                    usage.ru_maxrss / 1024.0);
    }
    return failures == 0 ? 0 : 1;
}
