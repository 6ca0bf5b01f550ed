// SPDX-License-Identifier: GPL-3.0-or-later
#include "processors/image_overlay.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "main/processor_manager.h"
#include "main/run_reads.h"
#include "processors/support/anchor.h"
#include "processors/support/magick_core.h"

namespace {

// Rounded to whole pixels, never below one.
size_t pixels(double size)
{
    return static_cast<size_t>(std::max(1L, std::lround(size)));
}

// Resized or scaled to exactly the size, which stays within what an image
// may take: a large factor on a large logo must not exhaust memory.
Magick::Geometry exactSize(double width, double height)
{
    const size_t columns = pixels(width);
    const size_t rows = pixels(height);
    const std::string refusal = imageSizeRefusal(columns, rows);
    if (!refusal.empty()) {
        throw std::runtime_error("Overlay image: " + refusal);
    }
    Magick::Geometry size(columns, rows);
    size.aspect(true);
    return size;
}

} // namespace

void ImageProcessor::process(Image* image)
{
    precondition(opacity >= 0.0 && opacity <= 1.0, "opacity >= 0.0 && opacity <= 1.0");
    if (filename.empty() || !(static_cast<float>(scale) > 0.0f)) {
        return;
    }
    setForwardMagickProgress(true);
    ProgressStage stage(m_progress, 0.0, "Adding image");
    Magick::Image& magick = image->magick();
    const double s = Processor::scale();
    const long width = static_cast<long>(magick.columns());
    const long height = static_cast<long>(magick.rows());

    const PlacementOffset offset = placementOffset(*this, s, width, height);
    long x = offset.x;
    long y = offset.y;
    stage.next(0.05);
    stage.update(1.0);

    Magick::Image ov = overlay(image, stage);
    const long w = static_cast<long>(ov.columns());
    const long h = static_cast<long>(ov.rows());
    stage.next(0.7);

    const auto half = [](long size) { return std::lround(static_cast<float>(size * 0.5f)); };
    if (refX == Right) {
        x = width - x - w;
    } else if (refX == Center) {
        x = x + half(width) - half(w);
    }
    if (refY == Bottom) {
        y = height - y - h;
    } else if (refY == Center) {
        y = y + half(height) - half(h);
    }

    if (opacity < 1.0) {
        // The copy shares the overlay that other inputs and previews hold
        // until made its own, and only then takes the monitor. Drawn as it
        // is, the overlay is only read, by the library's own copy.
        ov.modifyImage();
        setMagickProgressMonitor(ov, true);
        stage.next(0.75);
        ov.matte(true);
        stage.next(0.8);
        evaluate(ov, Magick::AlphaChannel, Magick::MultiplyEvaluateOperator, opacity);
        checkAbort();
    }
    stage.next(1.0);
    magick.composite(ov, x, y, Magick::OverCompositeOp);
    checkAbort();
    stage.update(1.0);
}

Magick::Image ImageProcessor::overlay(Image* image, ProgressStage& stage)
{
    // A run's inputs share one read of the file, prepared as for the image:
    // its colour space is the image's.
    RunReads* reads = manager() != nullptr && !isPreview() ? manager()->runReads() : nullptr;
    if (reads != nullptr) {
        const std::string key = filename + "\n" + std::to_string(scale) + "\n" + std::to_string(rotateDegrees) + "\n" +
                                std::to_string(Processor::scale()) + "\n" +
                                std::to_string(static_cast<int>(image->magick().colorSpace()));
        return reads->shared(key, [&] { return loadOverlay(image, stage); });
    }
    Cache& owner = m_cache.select(isPreview());
    // Held while loading: a second preview waits for the first load and then
    // finds the cache filled.
    std::lock_guard<std::mutex> lock(owner.mutex);
    if (owner.overlay && owner.previewScale == Processor::scale() && owner.filename == filename &&
        owner.scale == scale && owner.rotation == rotateDegrees) {
        return *owner.overlay;
    }
    const Magick::Image ov = loadOverlay(image, stage);
    owner.overlay.reset(new Magick::Image(ov));
    owner.previewScale = Processor::scale();
    owner.filename = filename;
    owner.scale = scale;
    owner.rotation = rotateDegrees;
    return ov;
}

Magick::Image ImageProcessor::loadOverlay(Image* image, ProgressStage& stage)
{
    // The reader takes "coder:" prefixes and relative paths from the file's
    // text; a job list made elsewhere must not choose what is read.
    if (filename[0] != '/') {
        throw std::runtime_error("Overlay image path is not absolute: " + filename);
    }
    stage.next(0.4);
    // The engine's read path takes only an existing regular file, within the
    // size an image may have.
    Image file(filename);
    if (!file.isLoaded()) {
        throw std::runtime_error("Unable to read overlay image " + filename + ": " + file.errorText());
    }
    checkAbort();
    Magick::Image ov = file.magick();
    setMagickProgressMonitor(ov, true);
    if (ov.colorSpace() != image->magick().colorSpace()) {
        ov.colorSpace(image->magick().colorSpace());
    }
    ov.strip();
    // A file's own background colour (a PNG's bKGD) would fill the corners
    // that a rotation uncovers.
    ov.backgroundColor(Magick::Color("transparent"));

    const double s = Processor::scale();
    if (s == 1.0) {
        if (rotateDegrees != 0.0) {
            stage.next(0.5);
            ov.rotate(rotateDegrees);
            checkAbort();
            ov.repage();
        }
        const Magick::Geometry size = exactSize(ov.columns() * scale, ov.rows() * scale);
        stage.next(0.6);
        ov.resize(size);
        checkAbort();
        ov.repage();
    } else {
        const Magick::Geometry size = exactSize(ov.columns() * s * scale, ov.rows() * s * scale);
        stage.next(0.5);
        ov.scale(size);
        checkAbort();
        ov.repage();
        if (rotateDegrees != 0.0) {
            stage.next(0.6);
            ov.rotate(rotateDegrees);
            checkAbort();
            ov.repage();
        }
    }
    setMagickProgressMonitor(ov, false);
    return ov;
}
