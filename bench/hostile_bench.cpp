// SPDX-License-Identifier: GPL-3.0-or-later
// What hostile inputs cost the program's run (brightness/contrast, then a
// JPEG output), each input in a child process of its own for its own peak:
// metadata that inflates far beyond the file, sizes that the file's bytes
// cannot hold, layers, masks, tiles and strips far beyond their image, the
// coding parameters of thousands of channels that a decoder keeps per tile,
// compact large images of the formats without a walk over their data, and
// the largest images the memory budget admits, in full colour and grey
// (whose read takes more than its working form).
//
//   quorin-hostile-bench [--only TEXT] [folder]
//       writes the inputs to the folder (by default a temporary one, removed
//       at the end) and prints, for each, its size, the seconds and peak
//       memory of its run, the bytes written and the run's final text.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <sys/stat.h>

#include <wx/init.h>

#include "bench_jobs.h"
#include "main/image.h"
#include "main/platform.h"
#include "main/processor_manager.h"
#include "support/fixtures.h"
#include "support/hostile_files.h"

namespace {

struct Input
{
    std::string name;
    std::function<void(const std::string& path)> write;
};

// The largest grey square whose read the budget admits: the library holds
// it twice and its colour index while it converts it.
uint32_t largestGreySide()
{
    uint32_t side = static_cast<uint32_t>(std::sqrt(static_cast<double>(imageMemoryBudget()) /
                                                    static_cast<double>(readPeakBytes(1, 1, true))));
    while (side > 1 && readPeakBytes(side, side, true) > imageMemoryBudget()) {
        --side;
    }
    return side;
}

// A square of one colour as the library writes it, the format by the
// file's extension.
void writeFlatFile(const std::string& path, size_t side, Magick::CompressionType compression)
{
    Magick::Image image(Magick::Geometry(side, side), Magick::Color("#4682b4"));
    image.compressType(compression);
    image.write(path);
}

const std::vector<Input>& inputs()
{
    static const std::vector<Input> all = {
        {"text-1gib.png", [](const std::string& path) { writeMetadataBomb(path, "zTXt", 1ull << 30); }},
        {"text-256mib.png", [](const std::string& path) { writeMetadataBomb(path, "zTXt", 256ull << 20); }},
        {"icc-256mib.png", [](const std::string& path) { writeMetadataBomb(path, "iCCP", 256ull << 20); }},
        {"declared-18000.gif", [](const std::string& path) { writeHugeDeclaration(path, "gif", 18000, 18000); }},
        {"declared-18000.tif", [](const std::string& path) { writeHugeDeclaration(path, "tif", 18000, 18000); }},
        {"late-text-512mib.png", [](const std::string& path) { writeLateMetadataBomb(path, 512ull << 20); }},
        {"icon-text-512mib.ico",
         [](const std::string& path) {
             writeIconOf(path, writeMetadataBomb(path + ".png", "zTXt", 512ull << 20));
             std::remove((path + ".png").c_str());
         }},
        {"rle-cut-18000.bmp", [](const std::string& path) { writeRunLengthBmp(path, 18000, 18000, false); }},
        {"rle-short-18000.psd", [](const std::string& path) { writeRunLengthPsd(path, 18000, 18000, false); }},
        {"bomb-cut-15000.png", [](const std::string& path) { writeDecompressionBomb(path, 15000, 15000, true); }},
        {"bomb-15000.png", [](const std::string& path) { writeDecompressionBomb(path, 15000, 15000); }},
        {"flat-16000x12500.png", [](const std::string& path) { writeFlatPng(path, 16000, 12500); }},
        {"layer-16000.psd", [](const std::string& path) { writeLayeredPsd(path, 16000, 16000, 0, 0, false); }},
        {"mask-16000.psd", [](const std::string& path) { writeLayeredPsd(path, 16, 16, 16000, 16000, false); }},
        {"tile-32768x16384.tif",
         [](const std::string& path) { writeStoredTiff(path, 16, 16, 32768, 16384, 0, false); }},
        {"strip-65535-rows.tif", [](const std::string& path) { writeStoredTiff(path, 16, 16, 0, 0, 65535, false); }},
        {"channels-16384.j2k", [](const std::string& path) { writeManyChannelJpeg2000(path, 16384); }},
        {"progressive-19000.jpg",
         [](const std::string& path) { writeCutProgressiveJpeg(path, 19000, 19000, 4096, 760 << 10); }},
        {"fax-a4-600dpi.tif", [](const std::string& path) { writeBlankFaxTiff(path, 4961, 7016); }},
        {"flat-6000-lzw.tif", [](const std::string& path) { writeFlatFile(path, 6000, Magick::LZWCompression); }},
        {"flat-6000-zip.tif", [](const std::string& path) { writeFlatFile(path, 6000, Magick::ZipCompression); }},
        {"flat-6000.gif", [](const std::string& path) { writeFlatFile(path, 6000, Magick::LZWCompression); }},
        {"flat-6000-rle.tga", [](const std::string& path) { writeFlatFile(path, 6000, Magick::RLECompression); }},
        {"flat-6000.jp2", [](const std::string& path) { writeFlatFile(path, 6000, Magick::JPEG2000Compression); }},
        // A 200-megapixel photo, which the budget admits in colour, baseline
        // and progressive (whose decoder holds every coefficient).
        {"colour-200mp.jpg", [](const std::string& path) { writeFlatFile(path, 14142, Magick::JPEGCompression); }},
        {"colour-200mp-progressive.jpg",
         [](const std::string& path) {
             Magick::Image image(Magick::Geometry(14142, 14142), Magick::Color("#4682b4"));
             image.interlaceType(Magick::PlaneInterlace);
             image.write(path);
         }},
        {"grey-largest-" + std::to_string(largestGreySide()) + ".png",
         [](const std::string& path) { writeDecompressionBomb(path, largestGreySide(), largestGreySide()); }},
    };
    return all;
}

std::uint64_t fileBytes(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
}

void keepLastText(double, std::string text, void* last)
{
    if (!text.empty()) {
        *static_cast<std::string*>(last) = text;
    }
}

// In the child: the run over the input; its final text and the bytes it wrote.
std::string runOver(const std::string& path, const std::string& outFolder)
{
    JobList jobs(outFolder);
    ProcessorManager manager(path);
    manager.addProcessors(jobs.processors());
    manager.resetRunState();
    std::string text;
    manager.setCallback(&keepLastText, &text);
    manager.process();
    manager.clearCallback();
    std::uint64_t written = 0;
    for (const std::string& file : manager.outputFiles()) {
        written += fileBytes(file);
    }
    return std::to_string(written) + " " + text;
}

} // namespace

int main(int argc, char** argv)
{
    std::string only;
    std::string folder;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--only" && i + 1 < argc) {
            only = argv[++i];
        } else {
            folder = arg;
        }
    }
    wxInitializer toolkit;
    ensureMagickInitialized();
    TempDir scratch;
    if (folder.empty()) {
        folder = scratch.file("inputs");
    }
    makeDirs(folder, 0755);
    const std::string outFolder = scratch.file("out");
    std::printf("memory budget %.0f MiB, an image %.0f MiB\n", memoryBudget() / 1048576.0,
                imageMemoryBudget() / 1048576.0);
    std::printf("%-22s %10s %8s %9s %12s  %s\n", "input", "KiB", "seconds", "peak MiB", "written", "run's text");
    for (const Input& input : inputs()) {
        if (!only.empty() && input.name.find(only) == std::string::npos) {
            continue;
        }
        const std::string path = folder + "/" + input.name;
        input.write(path);
        const ChildCost cost = costInChild([&] { return runOver(path, outFolder); }, 600);
        const size_t space = cost.text.find(' ');
        const std::string written = cost.finished ? cost.text.substr(0, space) : std::string("-");
        const std::string text = cost.finished ? cost.text.substr(space + 1) : std::string("(killed or crashed)");
        std::printf("%-22s %10.0f %8.2f %9.0f %12s  %s\n", input.name.c_str(), fileBytes(path) / 1024.0, cost.seconds,
                    cost.peakKb / 1024.0, written.c_str(), text.c_str());
        std::error_code ignored;
        std::filesystem::remove_all(outFolder, ignored);
    }
    return 0;
}
