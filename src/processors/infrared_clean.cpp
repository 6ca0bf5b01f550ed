// SPDX-License-Identifier: GPL-3.0-or-later
#include "processors/infrared_clean.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "processors/fillholes/fillholes.h"
#include "processors/support/tiles.h"

namespace {

std::string formatInt(int value)
{
    return std::to_string(value);
}

std::string formatReal(double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%f", value);
    return text;
}

int scaledUp(double value, double scale)
{
    return static_cast<int>(std::ceil(value * scale));
}

} // namespace

// The worker writes its progress and, before it says it is done, its error;
// the operation reads the error only after joining.
struct InfraredCleanProcessor::TileWork
{
    Magick::Image* tile = nullptr;
    const Processor* processor = nullptr;
    // The progress reports that make the whole; 0: the library's own extent.
    double total = 0.0;
    std::atomic<double> fraction{0.0};
    bool done = false;
    std::string error;
};

namespace {

using TileWork = InfraredCleanProcessor::TileWork;

// The monitor of an image a worker works on, called by the library or the
// in-painting: it only records, so the workers never wait for each other,
// and answers "stop" once an abort was requested. It never throws.
MagickCore::MagickBooleanType tileMonitor(const char*, MagickCore::MagickOffsetType offset,
                                          MagickCore::MagickSizeType extent, void* data)
{
    TileWork* work = static_cast<TileWork*>(data);
    const double whole = work->total > 0.0 ? work->total : static_cast<double>(extent);
    if (whole > 0.0) {
        work->fraction.store(std::min(1.0, static_cast<double>(offset) / whole), std::memory_order_relaxed);
    }
    return work->processor->isAborted() ? MagickCore::MagickFalse : MagickCore::MagickTrue;
}

// The in-painting of a tile: the tile cloned into the module and the result
// wrapped back, so that the module's replacing and destroying of its input
// never touches an image the tile still owns.
std::string fillTile(TileWork& work, const std::vector<const char*>& argv)
{
    std::string error;
    MagickCore::ExceptionInfo* exception = MagickCore::AcquireExceptionInfo();
    MagickCore::Image* raw = MagickCore::CloneImage(work.tile->constImage(), 0, 0, MagickCore::MagickTrue, exception);
    if (raw == nullptr) {
        error = exception->reason != nullptr ? exception->reason : "the tile could not be copied";
    } else {
        // The module calls the monitor once per row and pixel of each pass.
        work.total = static_cast<double>(raw->columns) * static_cast<double>(raw->rows) * 5.0;
        MagickCore::SetImageProgressMonitor(raw, &tileMonitor, &work);
        const ssize_t status = fillholes(&raw, static_cast<int>(argv.size()), argv.data(), exception);
        MagickCore::SetImageProgressMonitor(raw, nullptr, nullptr);
        if (status != FILLHOLES_DONE) {
            error = "the in-painting rejected its options";
        } else if (exception->severity >= MagickCore::ErrorException) {
            error = exception->reason != nullptr ? exception->reason : "the in-painting failed";
        }
        if (error.empty() && !work.processor->isAborted()) {
            *work.tile = Magick::Image(raw);
        } else {
            MagickCore::DestroyImage(raw);
        }
    }
    MagickCore::DestroyExceptionInfo(exception);
    return error;
}

// A library call on a tile, its reports on the worker through tileMonitor.
std::string blurTile(TileWork& work, double sigma)
{
    Magick::Image& tile = *work.tile;
    tile.modifyImage();
    MagickCore::SetImageProgressMonitor(tile.image(), &tileMonitor, &work);
    tile.blur(0.0, sigma);
    // The result is a clone that carries the monitor along.
    MagickCore::SetImageProgressMonitor(tile.image(), nullptr, nullptr);
    return std::string();
}

} // namespace

double InfraredCleanProcessor::weight() const
{
    if (scale() != 1.0) {
        return 3.0;
    }
    switch (quality) {
    case 0:
        return 10.0;
    case 1:
        return 3.0;
    case 3:
        return 6.0;
    case 4:
        return 10.0;
    default:
        return 4.0;
    }
}

InfraredCleanProcessor::Parameters InfraredCleanProcessor::parameters() const
{
    const double s = scale();
    if (s != 1.0) {
        return {scaledUp(2, s), scaledUp(2, s), scaledUp(20, s), scaledUp(3, s), false, 0.0, 0.25};
    }
    switch (quality) {
    case 0:
        return {windowRadius, copyRadius, limitSearchRadius, skipNum, autoLimitSearch, homogeneityThreshold, resize};
    case 1:
        return {2, 2, 20, 3, false, 0.0, 0.25};
    case 3:
        return {3, 2, 45, 3, false, 0.015, 1.0};
    case 4:
        return {3, 0, 60, 3, false, 0.015, 1.0};
    default:
        return {2, 2, 30, 3, false, 0.0, 0.5};
    }
}

std::vector<std::string> InfraredCleanProcessor::firstPassOptions(const Parameters& set) const
{
    return {"copy",
            set.copyRadius == 0 ? "onepixel" : "window",
            "search",
            set.skipNum == 0 ? "entire" : "skip",
            "window_radius",
            formatInt(set.windowRadius),
            "copy_radius",
            formatInt(std::max(set.copyRadius, 1)),
            "limit_search_radius",
            formatInt(set.limitSearchRadius),
            "skip_num",
            formatInt(std::max(set.skipNum, 1)),
            "auto_limit_search",
            set.autoLimitSearch ? "on" : "off",
            "hom_chk",
            set.homogeneity == 0.0 ? "off" : formatReal(set.homogeneity),
            "similarity_threshold",
            formatReal(similarityThreshold),
            "dissimilarity_threshold",
            formatReal(dissimilarityThreshold),
            "search_to_edges",
            "on",
            "refine",
            "on"};
}

std::vector<std::string> InfraredCleanProcessor::secondPassOptions(const Parameters& set)
{
    // What the first pass left is filled from small windows nearby: a search
    // of the whole tile for every such pixel would have no bound on a scan.
    return {"copy",          "window",
            "search",        "skip",
            "window_radius", "1",
            "copy_radius",   "1",
            "skip_num",      "1",
            "auto_limit_search", "off",
            "hom_chk",       "off",
            "similarity_threshold", "0.01",
            "limit_search_radius", formatInt(set.limitSearchRadius != 0 ? set.limitSearchRadius : 20),
            "auto_repeat"};
}

void InfraredCleanProcessor::fillTiles(std::vector<Magick::Image>& tiles, const std::vector<std::string>& options)
{
    std::vector<const char*> argv;
    for (const std::string& option : options) {
        argv.push_back(option.c_str());
    }
    runOnTiles(tiles, [&argv](TileWork& work) { return fillTile(work, argv); });
}

void InfraredCleanProcessor::runOnTiles(std::vector<Magick::Image>& tiles,
                                        const std::function<std::string(TileWork&)>& body)
{
    const size_t count = tiles.size();
    if (count == 0) {
        return;
    }
    // Each tile's share of the progress, by its size; counted before the
    // workers start, since a worker replaces its tile's image.
    std::vector<double> shares(count);
    double pixels = 0.0;
    std::unique_ptr<TileWork[]> work(new TileWork[count]);
    for (size_t i = 0; i < count; ++i) {
        work[i].tile = &tiles[i];
        work[i].processor = this;
        shares[i] = static_cast<double>(tiles[i].columns()) * static_cast<double>(tiles[i].rows());
        pixels += shares[i];
    }
    // Nothing leaves a worker: an exception becomes its error.
    const auto run = [&body](TileWork& job) {
        try {
            return body(job);
        } catch (const std::exception& e) {
            return std::string(e.what());
        } catch (...) {
            return std::string("unknown failure");
        }
    };

    std::mutex mutex;
    std::condition_variable finished;
    std::vector<std::thread> threads;
    threads.reserve(count);
    // Whatever ends this function, no worker outlives it.
    struct Joiner
    {
        std::vector<std::thread>& threads;
        ~Joiner()
        {
            for (std::thread& thread : threads) {
                if (thread.joinable()) {
                    thread.join();
                }
            }
        }
    } joiner{threads};

    // Progress is reported from here, on the operation's own thread: the
    // workers only record theirs. A report that meets an abort throws; the
    // abort is kept for after the join, while the workers stop at their next
    // report.
    bool abortMet = false;
    const auto reportProgress = [&]() {
        double done = 0.0;
        for (size_t i = 0; i < count; ++i) {
            done += work[i].fraction.load(std::memory_order_relaxed) * shares[i];
        }
        try {
            m_progress->update(done / pixels, std::string());
        } catch (const ProcessorAbortException&) {
            abortMet = true;
        }
    };
    const auto waitFor = [&](size_t i) {
        std::unique_lock<std::mutex> lock(mutex);
        while (!work[i].done) {
            finished.wait_for(lock, std::chrono::milliseconds(50));
            lock.unlock();
            reportProgress();
            lock.lock();
        }
    };

    // At most four at once, started and joined in tile order.
    std::string failure;
    size_t next = 0;
    size_t running = 0;
    while (next < count) {
        if (running > 3 || next + running >= count) {
            waitFor(next);
            if (threads[next].joinable()) {
                threads[next].join();
            }
            if (failure.empty() && !work[next].error.empty()) {
                failure = work[next].error;
            }
            ++next;
            --running;
        } else {
            TileWork* job = &work[next + running];
            try {
                threads.emplace_back([job, &run, &mutex, &finished]() {
                    std::string error = run(*job);
                    {
                        std::lock_guard<std::mutex> lock(mutex);
                        job->error = std::move(error);
                        job->done = true;
                    }
                    finished.notify_all();
                });
            } catch (const std::system_error&) {
                // No thread to be had: this tile is worked on here instead.
                job->error = run(*job);
                job->done = true;
                threads.emplace_back();
            }
            ++running;
        }
    }
    if (abortMet || isAborted()) {
        throw ProcessorAbortException();
    }
    if (!failure.empty()) {
        throw std::runtime_error("Infrared cleaning failed on a tile: " + failure);
    }
    m_progress->update(1.0, std::string());
}

void InfraredCleanProcessor::blurOnTiles(Magick::Image& image, double sigma)
{
    const int reach = blurReach(sigma);
    std::vector<Magick::Image> tiles = splitTiles(this, image, 2, 2, reach);
    runOnTiles(tiles, [sigma](TileWork& work) { return blurTile(work, sigma); });
    mergeTiles(this, image, tiles, reach);
}

void InfraredCleanProcessor::process(Image* image)
{
    Magick::Image& magick = image->magick();
    if (!magick.matte()) {
        return;
    }
    setForwardMagickProgress(true);
    ProgressStage stage(m_progress, 0.0, "Apply infrared cleaning");
    const bool preview = scale() != 1.0;
    const Parameters set = parameters();
    const std::vector<std::string> firstPass = firstPassOptions(set);
    const std::vector<std::string> secondPass = secondPassOptions(set);
    const size_t columns = magick.columns();
    const size_t rows = magick.rows();

    // The infrared is low on a defect: its opacity is high, bright here.
    stage.next(0.05);
    Magick::Image mask = magick.separate(Magick::OpacityChannel);
    Magick::Image density = mask;
    stage.next(0.1);
    mask.threshold(65535.0 * clip);
    stage.next(0.2);
    mask.morphology(Magick::DilateMorphology, Magick::DiskKernel, "1", 1);
    stage.next(0.22);
    magick.matte(false);

    if (showMask) {
        stage.next(0.5);
        mask.opaque(Magick::Color("white"), Magick::Color(65535, 0, 0, 0.75 * 65535));
        stage.next(0.75);
        mask.opaque(Magick::Color("black"), Magick::Color(65535, 65535, 65535, 0.75 * 65535));
        stage.next(1.0);
        magick.composite(mask, 0, 0, Magick::OverCompositeOp);
        return;
    }

    // The defects punched out as holes for the in-painting.
    Magick::Image work = magick;
    stage.next(0.25);
    mask.negate();
    stage.next(0.27);
    work.composite(mask, 0, 0, Magick::CopyOpacityCompositeOp);

    const auto resizeWork = [&work, preview](size_t width, size_t height) {
        Magick::Geometry size(std::max<size_t>(width, 1), std::max<size_t>(height, 1));
        size.aspect(true);
        if (preview) {
            work.scale(size);
        } else {
            work.resize(size);
        }
    };
    if (set.resize != 1.0) {
        stage.next(0.32);
        resizeWork(static_cast<size_t>(std::lround(static_cast<double>(columns) * set.resize)),
                   static_cast<size_t>(std::lround(static_cast<double>(rows) * set.resize)));
        stage.next(0.34);
        work.repage();
        // A pixel the resize made partly transparent is a hole too.
        stage.next(0.36);
        work.whiteThresholdChannel(Magick::OpacityChannel, "0");
    }

    stage.next(0.4);
    const int overlap = set.limitSearchRadius != 0 ? set.limitSearchRadius : 20;
    std::vector<Magick::Image> tiles = splitTiles(this, work, 2, 2, overlap);
    stage.next(0.65);
    fillTiles(tiles, firstPass);
    stage.next(0.75);
    fillTiles(tiles, secondPass);
    stage.next(0.8);
    mergeTiles(this, work, tiles, overlap);
    tiles.clear();

    if (set.resize != 1.0) {
        stage.next(0.83);
        resizeWork(columns, rows);
        stage.next(0.84);
        work.repage();
    }

    // The fill laid back with the lightness of its blurred self, in
    // proportion to how low the infrared was.
    Magick::Image soft = work;
    stage.next(0.86);
    blurOnTiles(soft, 10.0);
    stage.next(0.88);
    density.autoLevel();
    Magick::Image detail = work;
    stage.next(0.89);
    detail.composite(soft, 0, 0, Magick::LuminizeCompositeOp);
    stage.next(0.9);
    detail.composite(density, 0, 0, Magick::CopyOpacityCompositeOp);
    stage.next(0.91);
    work.composite(detail, 0, 0, Magick::OverCompositeOp);

    // Only what was filled changes: all of it, its edge softened outwards.
    // A soft edge that reached inside the defects would leave their rims,
    // thin scratches and single-pixel specks half dark.
    stage.next(0.92);
    mask.negate();
    Magick::Image edge = mask;
    stage.next(0.95);
    blurOnTiles(edge, 1.0);
    mask.composite(edge, 0, 0, Magick::LightenCompositeOp);
    stage.next(0.96);
    work.composite(mask, 0, 0, Magick::CopyOpacityCompositeOp);
    stage.next(1.0);
    magick.composite(work, 0, 0, Magick::OverCompositeOp);
}
