// SPDX-License-Identifier: GPL-3.0-or-later
// Throughput of a fixed job list (brightness/contrast, then JPEG output)
// over every image of a folder, side by side with the tools a user would
// pick instead, each measured in a process of its own for its own peak:
//
//   quorin-bench [--rounds N] <folder>
//       the program's batch through the run's scheduler, `convert` once per
//       file, `mogrify` on the folder, and as many `convert` (and, where it
//       is installed, `vips`) at once as the usable cores under `xargs -P`
//       (the same operations, writing files of the program's size: optimised
//       Huffman coding at the same quality), interleaved N times (default
//       3), each with the shortest and the median time of its rounds, its
//       peak, its page faults (the median) and the size of what it wrote;
//       the program's speed against each; then one image
//       on one worker with one library thread against `convert -limit thread 1`;
//       then the first preview of the folder's first JPEG and its re-render
//       after a change of its brightness/contrast job.
//   quorin-bench --samples <folder>
//       writes a 24 MP photo-like JPEG and a 12000x12000 image there first.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <wx/init.h>

#include "bench_jobs.h"
#include "main/batch_scheduler.h"
#include "main/image.h"
#include "main/platform.h"
#include "main/processor_manager.h"

extern char** environ;

namespace {

const std::vector<std::string> toolOperations = {"-brightness-contrast", "10x20", "-quality", "92"};
// The program's JPEG files have optimised Huffman tables; the tools' must too
// for the same bytes a pixel.
const std::vector<std::string> toolCoding = {"-define", "jpeg:optimize-coding=true"};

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

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void freshFolder(const std::string& folder)
{
    std::error_code error;
    std::filesystem::remove_all(folder, error);
    std::filesystem::create_directories(folder, error);
    if (error) {
        std::fprintf(stderr, "could not empty %s: %s\n", folder.c_str(), error.message().c_str());
    }
}

struct Figures
{
    double seconds = 0.0;
    double peakMiB = 0.0;
    // Pages the process was handed (first touches of fresh memory), the
    // cost that more pixels of fresh memory bring.
    long pageFaults = 0;
    int failures = 0;
    double outMiB = 0.0;
};

void takeUsage(Figures& figures, const rusage& usage)
{
    figures.peakMiB = usage.ru_maxrss / 1024.0;
    figures.pageFaults = usage.ru_minflt + usage.ru_majflt;
}

// A command of the tools, timed; its peak is the largest of its processes'.
Figures runTool(const std::vector<std::string>& args)
{
    std::vector<char*> argv;
    for (const std::string& arg : args) {
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);
    Figures figures;
    const auto start = std::chrono::steady_clock::now();
    pid_t child = 0;
    if (posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
        figures.failures = 1;
        return figures;
    }
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    figures.seconds = secondsSince(start);
    takeUsage(figures, usage);
    figures.failures = WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : 1;
    return figures;
}

// The work runs in a child of its own, so that its peak is its own; it
// returns its seconds and failures.
Figures inChild(const std::function<Figures()>& work)
{
    int ends[2];
    Figures figures;
    if (pipe(ends) != 0) {
        figures.failures = 1;
        return figures;
    }
    std::fflush(stdout);
    const pid_t child = fork();
    if (child == 0) {
        close(ends[0]);
        const Figures measured = work();
        const bool sent = write(ends[1], &measured, sizeof measured) == static_cast<ssize_t>(sizeof measured);
        _exit(sent ? 0 : 1);
    }
    close(ends[1]);
    const bool received = read(ends[0], &figures, sizeof figures) == static_cast<ssize_t>(sizeof figures);
    close(ends[0]);
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    if (!received) {
        figures = Figures();
        figures.failures = 1;
    }
    takeUsage(figures, usage);
    return figures;
}

void ignoreProgress(double, std::string, void*)
{
}

// The program's batch: every input through the scheduler of the run dialog.
Figures programBatch(const std::vector<std::string>& inputs, const std::string& outFolder, const BatchLimits& limits)
{
    JobList jobs(outFolder);
    std::vector<std::unique_ptr<ProcessorManager>> managers;
    for (const std::string& path : inputs) {
        managers.emplace_back(new ProcessorManager(path));
        managers.back()->addProcessors(jobs.processors());
        managers.back()->resetRunState();
    }
    std::vector<char> failed(inputs.size(), 0);
    BatchScheduler scheduler(limits);
    BatchScheduler::Steps steps;
    steps.prepare = [](size_t) { return true; };
    steps.memoryCost = [&](size_t i) { return managers[i]->memoryCost(); };
    steps.process = [&](size_t i) {
        ProcessorManager& manager = *managers[i];
        manager.setCallback(&ignoreProgress, nullptr);
        manager.process();
        manager.clearCallback();
        if (!manager.lastError().empty() || manager.outputFiles().empty()) {
            std::fprintf(stderr, "%s: failed: %s\n", inputs[i].c_str(), manager.lastError().c_str());
            failed[i] = 1;
        }
    };
    steps.finish = [&](size_t i) {
        managers[i]->deleteInputImage();
        managers[i]->deleteResult();
    };
    Figures figures;
    const auto start = std::chrono::steady_clock::now();
    scheduler.run(inputs.size(), steps);
    figures.seconds = secondsSince(start);
    figures.failures = static_cast<int>(std::count(failed.begin(), failed.end(), 1));
    return figures;
}

std::string outputFor(const std::string& input, const std::string& outFolder)
{
    return outFolder + "/" + toUtf8(wxFileName(fromUtf8(input)).GetName()) + "-processed.jpg";
}

double folderMiB(const std::string& folder)
{
    std::error_code error;
    double bytes = 0.0;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        bytes += static_cast<double>(entry.file_size(error));
    }
    return bytes / 1048576.0;
}

bool installed(const std::string& program)
{
    return runTool({"sh", "-c", "command -v " + program + " >/dev/null"}).failures == 0;
}

std::string shellQuoted(const std::string& text)
{
    std::string quoted = "'";
    for (char c : text) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

// The command as a user runs it over a folder: `xargs -P` starts one per
// input and pair of names, as many at once as there are cores. The names go
// NUL-separated through a file, so that no name is split.
Figures xargsEach(const std::vector<std::string>& inputs, const std::string& outFolder, unsigned parallel,
                  const std::string& command, const std::string& listFile)
{
    {
        std::ofstream list(listFile, std::ios::binary);
        for (const std::string& input : inputs) {
            list << input << '\0' << outputFor(input, outFolder) << '\0';
        }
    }
    const std::string line = "xargs -0 -n 2 -P " + std::to_string(parallel) + " sh -c " + shellQuoted(command) +
                             " < " + shellQuoted(listFile);
    Figures figures = runTool({"sh", "-c", line});
    figures.outMiB = folderMiB(outFolder);
    return figures;
}

Figures convertEach(const std::vector<std::string>& inputs, const std::string& outFolder,
                    const std::vector<std::string>& options = {})
{
    Figures total;
    for (const std::string& input : inputs) {
        std::vector<std::string> args = {"convert"};
        args.insert(args.end(), options.begin(), options.end());
        args.push_back(input);
        args.insert(args.end(), toolOperations.begin(), toolOperations.end());
        args.insert(args.end(), toolCoding.begin(), toolCoding.end());
        args.push_back(outputFor(input, outFolder));
        const Figures one = runTool(args);
        total.seconds += one.seconds;
        total.peakMiB = std::max(total.peakMiB, one.peakMiB);
        total.pageFaults += one.pageFaults;
        total.failures += one.failures;
    }
    total.outMiB = folderMiB(outFolder);
    return total;
}

Figures mogrifyAll(const std::vector<std::string>& inputs, const std::string& outFolder)
{
    std::vector<std::string> args = {"mogrify", "-path", outFolder};
    args.insert(args.end(), toolOperations.begin(), toolOperations.end());
    args.insert(args.end(), toolCoding.begin(), toolCoding.end());
    args.insert(args.end(), inputs.begin(), inputs.end());
    Figures figures = runTool(args);
    figures.outMiB = folderMiB(outFolder);
    return figures;
}

// The rounds of one contender, which alternate with the others' so that a
// change in the machine's load meets them all alike.
struct Rounds
{
    std::vector<Figures> each;

    void add(const Figures& round) { each.push_back(round); }
    double minSeconds() const { return sorted(&Figures::seconds).front(); }
    double medianSeconds() const { return median(&Figures::seconds); }
    double medianFaults() const { return median(&Figures::pageFaults); }
    double peakMiB() const { return sorted(&Figures::peakMiB).back(); }
    double outMiB() const { return sorted(&Figures::outMiB).back(); }
    bool failed() const
    {
        return std::any_of(each.begin(), each.end(), [](const Figures& f) { return f.failures > 0; });
    }

    template <typename T> std::vector<double> sorted(T Figures::*field) const
    {
        std::vector<double> values;
        for (const Figures& f : each) {
            values.push_back(static_cast<double>(f.*field));
        }
        std::sort(values.begin(), values.end());
        return values;
    }
    template <typename T> double median(T Figures::*field) const
    {
        const std::vector<double> values = sorted(field);
        const size_t n = values.size();
        return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
    }
};

void printRow(const char* name, const Rounds& rounds, size_t images, double megapixels)
{
    std::printf("%-24s %8.2f %8.2f %9.3f %9.2f %9.0f %11.0f %8.1f %s\n", name, rounds.minSeconds(),
                rounds.medianSeconds(), images / rounds.minSeconds(), megapixels / rounds.minSeconds(),
                rounds.peakMiB(), rounds.medianFaults(), rounds.outMiB(), rounds.failed() ? "(failures)" : "");
}

void printSpeed(const char* name, const Rounds& program, const Rounds& peer)
{
    std::printf("program speed, min (median): %.2fx (%.2fx) %s\n", peer.minSeconds() / program.minSeconds(),
                peer.medianSeconds() / program.medianSeconds(), name);
}

} // namespace

int main(int argc, char** argv)
{
    std::string folder;
    bool samples = false;
    int rounds = 3;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--samples" && i + 1 < argc) {
            folder = argv[++i];
            samples = true;
        } else if (arg == "--rounds" && i + 1 < argc) {
            rounds = std::max(1, std::atoi(argv[++i]));
        } else {
            folder = arg;
        }
    }
    if (folder.empty()) {
        std::fprintf(stderr, "usage: %s [--rounds N] <folder> | --samples <folder>\n", argv[0]);
        return 2;
    }
    wxInitializer toolkit;
    ensureMagickInitialized();
    if (samples) {
        writeSamples(folder);
    }
    const std::vector<std::string> inputs = regularFilesIn(folder);
    if (inputs.empty()) {
        std::fprintf(stderr, "no images in %s\n", folder.c_str());
        return 1;
    }
    // Only what can be processed counts: a refused file weighs nothing.
    double megapixels = 0.0;
    size_t readable = 0;
    std::string firstReadable;
    std::string firstJpeg;
    for (const std::string& path : inputs) {
        const ImageHeader header = pingImageFile(path);
        if (!header.error.empty() || !header.refusal.empty()) {
            continue;
        }
        megapixels += static_cast<double>(header.columns) * static_cast<double>(header.rows) / 1e6;
        ++readable;
        const std::string ext = toUtf8(wxFileName(fromUtf8(path)).GetExt().Lower());
        if (firstJpeg.empty() && (ext == "jpg" || ext == "jpeg")) {
            firstJpeg = path;
        }
        if (firstReadable.empty()) {
            firstReadable = path;
        }
    }
    if (readable == 0) {
        std::fprintf(stderr, "no readable images in %s\n", folder.c_str());
        return 1;
    }
    char outTemplate[] = "/tmp/quorin-bench.XXXXXX";
    const char* made = mkdtemp(outTemplate);
    if (made == nullptr) {
        return 1;
    }
    const std::string outFolder = made;
    const BatchLimits limits = defaultBatchLimits();
    std::printf("%zu images (%zu readable), %.1f megapixels; %u cores, memory budget %.0f MiB\n", inputs.size(),
                readable, megapixels, limits.cores, limits.memoryBudget / 1048576.0);

    // The tools' outputs go into a folder beside, so that the list of names
    // is no output.
    const std::string toolFolder = outFolder + "/files";
    const std::string listFile = outFolder + "/names";
    const auto freshFolders = [&] {
        freshFolder(outFolder);
        freshFolder(toolFolder);
    };
    // vips's linear is the polynomial of the library's brightness/contrast
    // (slope and intercept of -brightness-contrast 10x20, 8-bit).
    const std::string convertCommand = "exec convert \"$0\" -brightness-contrast 10x20 -quality 92 "
                                       "-define jpeg:optimize-coding=true \"$1\"";
    const std::string vipsCommand = "exec vips linear \"$0\" \"$1[Q=92,optimize_coding]\" 1.37638 -17.6898";
    const bool vips = installed("vips");
    const unsigned parallel = limits.cores;
    Rounds program;
    Rounds converted;
    Rounds mogrified;
    Rounds convertsAtOnce;
    Rounds vipsAtOnce;
    for (int round = 0; round < rounds; ++round) {
        freshFolders();
        Figures programRound = inChild([&] { return programBatch(inputs, toolFolder, limits); });
        programRound.outMiB = folderMiB(toolFolder);
        program.add(programRound);
        freshFolders();
        converted.add(convertEach(inputs, toolFolder));
        freshFolders();
        mogrified.add(mogrifyAll(inputs, toolFolder));
        freshFolders();
        convertsAtOnce.add(xargsEach(inputs, toolFolder, parallel, convertCommand, listFile));
        if (vips) {
            freshFolders();
            vipsAtOnce.add(xargsEach(inputs, toolFolder, parallel, vipsCommand, listFile));
        }
    }
    const std::string xargsConvert = "xargs -P " + std::to_string(parallel) + " convert";
    const std::string xargsVips = "xargs -P " + std::to_string(parallel) + " vips";
    std::printf("\n%-24s %8s %8s %9s %9s %9s %11s %8s\n", "batch", "min s", "median s", "images/s", "MP/s",
                "peak MiB", "page faults", "out MiB");
    printRow("program", program, readable, megapixels);
    printRow("convert once per file", converted, readable, megapixels);
    printRow("mogrify on the folder", mogrified, readable, megapixels);
    printRow(xargsConvert.c_str(), convertsAtOnce, readable, megapixels);
    if (vips) {
        printRow(xargsVips.c_str(), vipsAtOnce, readable, megapixels);
    }
    printSpeed("the convert loop", program, converted);
    printSpeed("mogrify", program, mogrified);
    printSpeed(xargsConvert.c_str(), program, convertsAtOnce);
    if (vips) {
        printSpeed(xargsVips.c_str(), program, vipsAtOnce);
    } else {
        std::printf("vips is not installed: no xargs -P %u vips\n", parallel);
    }

    // One image on one worker with one library thread, against the tool
    // limited to one thread too: the cost of one image.
    BatchLimits single = limits;
    single.cores = 1;
    single.maxWorkers = 1;
    const std::vector<std::string> one = {firstJpeg.empty() ? firstReadable : firstJpeg};
    Rounds programOne;
    Rounds convertOne;
    for (int round = 0; round < rounds; ++round) {
        freshFolder(outFolder);
        Figures programRound = inChild([&] { return programBatch(one, outFolder, single); });
        programRound.outMiB = folderMiB(outFolder);
        programOne.add(programRound);
        freshFolder(outFolder);
        convertOne.add(convertEach(one, outFolder, {"-limit", "thread", "1"}));
    }
    std::printf("\n%-24s %8s %8s %9s %9s %9s %11s %8s\n", "one image, one thread", "min s", "median s", "images/s",
                "MP/s", "peak MiB", "page faults", "out MiB");
    const ImageHeader oneHeader = pingImageFile(one.front());
    const double oneMegapixels = static_cast<double>(oneHeader.columns) * static_cast<double>(oneHeader.rows) / 1e6;
    printRow("program", programOne, 1, oneMegapixels);
    printRow("convert -limit thread 1", convertOne, 1, oneMegapixels);
    std::printf("program / convert, min (median): %.2fx (%.2fx)\n", programOne.minSeconds() / convertOne.minSeconds(),
                programOne.medianSeconds() / convertOne.medianSeconds());

    // The preview of a photo as the previewer renders it: the reduced image
    // and every step, then again after a change of the last job that shows
    // in a preview (the output job does nothing there).
    if (!firstJpeg.empty()) {
        double firstSeconds = 0.0;
        double againSeconds = 0.0;
        for (int round = 0; round < rounds; ++round) {
            JobList jobs(outFolder);
            ProcessorManager manager(firstJpeg);
            manager.addProcessors(jobs.processors());
            const auto first = std::chrono::steady_clock::now();
            std::unique_ptr<ProcessorManager> render(manager.clone());
            render->makePreview();
            render->renderSteps(-1, true);
            const double firstRound = secondsSince(first);
            const auto again = std::chrono::steady_clock::now();
            render->dropStepResults(1);
            render->renderSteps(1, true);
            const double againRound = secondsSince(again);
            firstSeconds = round == 0 ? firstRound : std::min(firstSeconds, firstRound);
            againSeconds = round == 0 ? againRound : std::min(againSeconds, againRound);
        }
        std::printf("\nfirst preview:      %.3f s (%s)\n", firstSeconds, firstJpeg.c_str());
        std::printf("re-render from brightness/contrast: %.4f s\n", againSeconds);
    }
    std::error_code error;
    std::filesystem::remove_all(outFolder, error);
    if (error) {
        std::fprintf(stderr, "could not remove %s: %s\n", outFolder.c_str(), error.message().c_str());
    }
    return program.failed() ? 1 : 0;
}
