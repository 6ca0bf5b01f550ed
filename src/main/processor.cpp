// SPDX-License-Identifier: GPL-3.0-or-later
#include "main/processor.h"

#include <algorithm>
#include <exception>
#include <opencv2/core.hpp>
#include <wx/filefn.h>
#include <wx/log.h>

#include "main/platform.h"
#include "main/processor_manager.h"
#include "main/safe_file.h"
#include "main/sample_jpeg.h"
#include "main/written_metadata.h"

Processor::Processor() = default;

Processor::Processor(const Processor& other)
    : enabled(other.enabled),
      m_progress(other.m_progress),
      m_errorText(other.m_errorText),
      m_preview(other.m_preview),
      m_scale(other.m_scale),
      m_running(other.m_running.load()),
      m_finished(other.m_finished.load()),
      m_aborted(other.m_aborted.load()),
      m_name(other.m_name),
      m_manager(other.m_manager),
      m_currentImage(other.m_currentImage),
      m_callback(other.m_callback),
      m_callbackData(other.m_callbackData),
      m_forwardMagickProgress(other.m_forwardMagickProgress)
{
}

Processor::~Processor() = default;

Processor* Processor::clone() const
{
    return new Processor(*this);
}

void Processor::beforeWrite(Processor*, Image*, Magick::Image*, const std::string&)
{
}

void Processor::afterWrite(Processor*, Image*, Magick::Image*, const std::string&)
{
}

void Processor::process(Image*)
{
}

void Processor::checkAbort() const
{
    if (m_aborted) {
        throw ProcessorAbortException();
    }
}

bool Processor::mapPixels(Image* image, PixelMap map)
{
    if (image->holdsSamples()) {
        image->mapSamples({std::move(map)});
        return true;
    }
    if (!takesPixelMaps(image->magick())) {
        return false;
    }
    if (m_pointPass != nullptr) {
        m_pointPass->add(image, std::move(map));
    } else {
        applyPixelMaps(image->magick(), {std::move(map)}, &m_aborted);
    }
    return true;
}

std::vector<size_t> pointPassEnds(const std::vector<Processor*>& jobs)
{
    std::vector<size_t> ends(jobs.size(), 0);
    size_t first = 0;
    while (first < jobs.size()) {
        size_t last = first;
        size_t mapping = 0;
        while (last < jobs.size() && (!jobs[last]->enabled || jobs[last]->mapsEachPixel())) {
            mapping += jobs[last]->enabled ? 1 : 0;
            ++last;
        }
        if (mapping > 1) {
            // Ends after the last job that runs in it.
            size_t end = last;
            while (!jobs[end - 1]->enabled) {
                --end;
            }
            for (size_t job = first; job < end; ++job) {
                ends[job] = end;
            }
        }
        first = last + 1;
    }
    return ends;
}

void Processor::run(Image* image)
{
    if (!enabled) {
        return;
    }
    std::vector<Image*> leaves = image->leaves();
    const size_t n = leaves.size();
    m_running = true;
    m_finished = false;
    m_aborted = false;
    // An abort of the manager that came between two jobs, before this one
    // was running, still counts.
    if (m_manager != nullptr && m_manager->isAborted()) {
        m_aborted = true;
    }

    ProcessorProgress top(this);
    Progress leaf;
    m_currentImage = nullptr;
    m_progress = &leaf;
    onImagesStart();

    auto fail = [this](const char* text) {
        // An aborted library call may surface as an error; it is no error.
        if (!m_aborted) {
            m_errorText = text;
            abort();
        }
    };
    try {
        for (size_t i = 0; i < n; ++i) {
            m_forwardMagickProgress = false;
            leaf = Progress(&top, static_cast<double>(i + 1) / static_cast<double>(n) * 0.99, std::string());
            m_progress = &leaf;
            Image* current = leaves[i];
            m_currentImage = current;
            // An image of samples has no library work to watch.
            if (!current->holdsSamples()) {
                setMagickProgressMonitor(current->magick(), true);
            }
            process(current);
            checkAbort();
            if (!current->holdsSamples()) {
                setMagickProgressMonitor(current->magick(), false);
            }
            m_progress = &leaf;
            leaf.update(1.0, std::string());
        }
        m_currentImage = nullptr;
        m_progress = &top;
        top.update(0.99, std::string());
    } catch (const ProcessorAbortException&) {
    } catch (const Magick::Exception& e) {
        fail(e.what());
    } catch (const cv::Exception& e) {
        fail(e.what());
    } catch (const std::exception& e) {
        fail(e.what());
    }

    m_forwardMagickProgress = false;
    m_progress = &top;
    m_currentImage = nullptr;
    onImagesEnd();

    // No library image may keep a monitor that points at this processor:
    // the images outlive the run, the processor may not.
    for (Image* each : image->leaves()) {
        try {
            if (each->holdsSamples()) {
                continue;
            }
            setMagickProgressMonitor(each->magick(), false);
        } catch (const std::exception&) {
        }
    }
    try {
        top.update(1.0, std::string());
    } catch (const ProcessorAbortException&) {
    }
    m_progress = nullptr;
    m_running = false;
    m_finished = true;
}

void Processor::runPreview(Image* image, double scale)
{
    if (m_preview) {
        run(image);
        return;
    }
    m_scale = scale;
    m_preview = true;
    run(image);
    m_preview = false;
    m_scale = 1.0;
}

double Processor::measureFactor() const
{
    if (m_manager == nullptr) {
        return 1.0;
    }
    return std::min(1.0, m_manager->measureScale() / m_scale);
}

void Processor::resetStatus()
{
    m_errorText.clear();
    m_finished = false;
}

void Processor::report(double fraction, const std::string& text)
{
    if (m_callback != nullptr) {
        m_callback(fraction, text, m_callbackData);
    }
    if (m_aborted) {
        throw ProcessorAbortException();
    }
}

void Processor::abort()
{
    if (m_running) {
        m_aborted = true;
    }
}

void Processor::setCallback(ProgressCallback callback, void* userData)
{
    m_callback = callback;
    m_callbackData = userData;
}

void Processor::clearCallback()
{
    m_callback = nullptr;
    m_callbackData = nullptr;
}

void Processor::setMagickProgressMonitor(Magick::Image& image, bool attach)
{
    MagickCore::Image* raw = image.image();
    if (raw == nullptr) {
        return;
    }
    if (attach) {
        MagickCore::SetImageProgressMonitor(raw, &Processor::magickProgressMonitor, this);
    } else {
        MagickCore::SetImageProgressMonitor(raw, nullptr, nullptr);
    }
}

MagickCore::MagickBooleanType Processor::magickProgressMonitor(const char*, MagickCore::MagickOffsetType offset,
                                                               MagickCore::MagickSizeType extent, void* clientData)
{
    Processor* processor = static_cast<Processor*>(clientData);
    if (processor == nullptr) {
        return MagickCore::MagickTrue;
    }
    if (processor->m_aborted) {
        return MagickCore::MagickFalse;
    }
    if (processor->m_forwardMagickProgress && processor->m_progress != nullptr && extent > 0) {
        // Nothing may be thrown through the library's C code: an abort
        // stops the call by answering "stop", and the operation throws later.
        try {
            processor->m_progress->update(static_cast<double>(offset) / static_cast<double>(extent), std::string());
        } catch (...) {
            return MagickCore::MagickFalse;
        }
    }
    return MagickCore::MagickTrue;
}

bool Processor::writeImage(Image* source, Magick::Image& image, const std::string& path, bool replace)
{
    if (m_manager != nullptr) {
        return m_manager->writeImage(this, source, image, path, replace);
    }
    beforeWrite(this, source, &image, path);
    if (!writeImageFile(source, image, path, this, replace)) {
        return false;
    }
    afterWrite(this, source, &image, path);
    return true;
}

void Processor::writeImage(Image* source, const std::string& path)
{
    writeImage(source, source->magick(), path);
}

bool Processor::deleteSourceFile(Image* image, std::string* error)
{
    return m_manager != nullptr ? m_manager->deleteSourceFile(this, image, error) : deleteImageFile(image, error);
}

bool Processor::moveSourceFile(Image* image, const std::string& path, bool overwrite, std::string* error)
{
    return m_manager != nullptr ? m_manager->moveSourceFile(this, image, path, overwrite, error)
                                : moveImageFile(image, path, overwrite, error);
}

bool Processor::copySourceFile(Image* image, const std::string& path, bool overwrite, std::string* error)
{
    return m_manager != nullptr ? m_manager->copySourceFile(this, image, path, overwrite, error)
                                : copyImageFile(image, path, overwrite, error);
}

namespace {

// The library's GIF writer brings a full-colour image down to 256 colours
// with a dither that walks a Hilbert curve over the square of a power of two
// that holds the image's longest side: its time goes with that square, not
// with the image (a strip of 58 x 32784 pixels took 42 s, a 1 x 65535 one
// would take minutes). Where the square is far larger than the image, the
// image is brought down first, with the same number of colours and the
// dither that walks its pixels once (Floyd-Steinberg); elsewhere the
// writer's own stays.
void boundPaletteDither(Magick::Image& image)
{
    if (image.magick() != "GIF" || (image.classType() == Magick::PseudoClass && image.colorMapSize() <= 256)) {
        return;
    }
    const double columns = static_cast<double>(image.columns());
    const double rows = static_cast<double>(image.rows());
    double side = 1;
    while (side < std::max(columns, rows)) {
        side *= 2;
    }
    const double mostCurvePerPixel = 16;
    if (side * side <= mostCurvePerPixel * columns * rows) {
        return;
    }
    image.quantizeColors(256);
    image.quantizeDither(true);
    image.quantizeDitherMethod(Magick::FloydSteinbergDitherMethod);
    image.quantize();
}

} // namespace

bool isHeaderOf(const Image* source, const Magick::Image& image)
{
    return source != nullptr && source->heldSamples() && image.constImage()->ping != MagickCore::MagickFalse;
}

void givePixels(const Image* source, Magick::Image& image)
{
    if (isHeaderOf(source, image)) {
        source->fillPixels(image);
    }
}

bool writeImageFile(Image* source, Magick::Image& image, const std::string& path, const Processor* writer,
                    bool replace)
{
    // Samples are written as they are only to a JPEG file of pixels as
    // they stand.
    if (isHeaderOf(source, image) && (writtenFormat(image, path) != "JPEG" || turnsPixelsUpright(image, path))) {
        givePixels(source, image);
    }
    // An image without pixels of its own is never written as it is.
    if (image.constImage()->ping != MagickCore::MagickFalse && !isHeaderOf(source, image)) {
        throw Magick::ErrorImage("the image to write has no pixels");
    }
    boundPaletteDither(image);
    // After every job's hook: what the file is to say about its pixels.
    const WrittenMetadata metadata(image, path);
    if (writer != nullptr && writer->isAborted()) {
        throw ProcessorAbortException();
    }
    // Written under a temporary name beside the target that keeps the
    // extension choosing the format, and renamed over the target only when
    // complete: an abort or a failure never leaves half a file there.
    const size_t slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.rfind('.');
    const std::string extension = dot == std::string::npos || dot == 0 ? std::string() : name.substr(dot);
    std::exception_ptr thrown;
    std::string error;
    const std::function<std::string(int, const std::string&)> fill = [&](int, const std::string& temporary) {
        // The library expands "%d" and the like in names it writes; "%%"
        // keeps a percent sign.
        std::string literal;
        for (char c : temporary) {
            literal += c;
            if (c == '%') {
                literal += '%';
            }
        }
        try {
            bool stopped = false;
            if (!isHeaderOf(source, image) ||
                !writeSamplesAsJpeg(
                    *source, image, temporary, [writer] { return writer != nullptr && writer->isAborted(); },
                    &stopped)) {
                if (!stopped) {
                    givePixels(source, image);
                    image.write(literal);
                }
            }
        } catch (...) {
            thrown = std::current_exception();
            return std::string("failed");
        }
        // An abort makes the library stop writing without an error.
        if (writer != nullptr && writer->isAborted()) {
            thrown = std::make_exception_ptr(ProcessorAbortException());
            return std::string("aborted");
        }
        try {
            metadata.complete(temporary);
        } catch (...) {
            thrown = std::current_exception();
            return std::string("failed");
        }
        return std::string();
    };
    bool exists = false;
    const bool written = replace ? replaceFileAtomically(path, extension, fill, &error)
                                 : writeNewFileAtomically(path, extension, fill, &exists, &error);
    if (thrown) {
        std::rethrow_exception(thrown);
    }
    if (!written && !exists) {
        throw Magick::ErrorFileOpen("Unable to write file: " + error);
    }
    return written;
}

static wxString rootPath(Image* image)
{
    return image->root()->file().GetFullPath();
}

bool deleteImageFile(Image* image, std::string* error)
{
    return removeFile(toUtf8(rootPath(image)), error);
}

// Neither leaves part of a file at the target, nor replaces one there
// without overwrite, also against a file that appears meanwhile. The
// target's folder is made where it is missing, as the output job makes its.
bool moveImageFile(Image* image, const std::string& path, bool overwrite, std::string* error)
{
    return makeFolderOf(path, error) && moveFileAtomically(toUtf8(rootPath(image)), path, overwrite, error);
}

bool copyImageFile(Image* image, const std::string& path, bool overwrite, std::string* error)
{
    return makeFolderOf(path, error) && copyFileAtomically(toUtf8(rootPath(image)), path, overwrite, error);
}

void setVirtualPixelFill(Image* image, const Magick::Color* colour)
{
    Magick::Image& m = image->magick();
    if (colour != nullptr) {
        m.backgroundColor(*colour);
        m.virtualPixelMethod(Magick::BackgroundVirtualPixelMethod);
        return;
    }
    // The library fills rotated and skewed corners with the background
    // colour whatever the virtual pixel method, so both are set.
    if (m.matte()) {
        m.backgroundColor(Magick::Color("none"));
        m.virtualPixelMethod(Magick::TransparentVirtualPixelMethod);
    } else {
        m.backgroundColor(Magick::Color("white"));
        m.virtualPixelMethod(Magick::WhiteVirtualPixelMethod);
    }
}
