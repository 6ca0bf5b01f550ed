// SPDX-License-Identifier: GPL-3.0-or-later
// The base of every image operation. Job panels configure templates through
// the public parameter fields; only clones owned by a ProcessorManager run.
#pragma once

#include <atomic>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <Magick++.h>

#include "main/image.h"
#include "main/point_pass.h"
#include "main/progress.h"

class ProcessorManager;

typedef void (*ProgressCallback)(double fraction, std::string text, void* userData);

// A parameter outside its range; the text names the parameters.
class PreconditionError : public std::logic_error
{
public:
    explicit PreconditionError(const std::string& text) : std::logic_error(text) {}
};

inline void precondition(bool holds, const char* text)
{
    if (!holds) {
        throw PreconditionError(text);
    }
}

class Processor
{
public:
    bool enabled = true;

    Processor();
    Processor(const Processor& other);
    Processor& operator=(const Processor&) = delete;
    virtual ~Processor();

    virtual Processor* clone() const;
    virtual void run(Image* image);
    virtual void onRunStart() {}
    virtual void onRunEnd() {}
    virtual void onImagesStart() {}
    virtual void onImagesEnd() {}
    virtual void beforeWrite(Processor* writer, Image* source, Magick::Image* image, const std::string& path);
    virtual void afterWrite(Processor* writer, Image* source, Magick::Image* image, const std::string& path);
    virtual double weight() const { return 0.0; }
    virtual void process(Image* image);
    // A job that maps each pixel by itself through mapPixels: the manager
    // runs such jobs next to each other as one pass over the pixels.
    virtual bool mapsEachPixel() const { return false; }
    // A job that can take an image held as 8-bit samples (Image::header)
    // without needing its pixels, mostly: a run whose every job can reads
    // its input so where it is such.
    virtual bool takesSamples() const { return mapsEachPixel(); }
    // Where mapPixels leaves its maps for the pass; null to map at once.
    void setPointPass(PointPass* pass) { m_pointPass = pass; }

    void runPreview(Image* image, double scale);
    void resetStatus();
    // Calls the callback, then throws ProcessorAbortException when an abort
    // was requested: every progress update of a run is an abort check.
    void report(double fraction, const std::string& text);
    void abort();
    void setCallback(ProgressCallback callback, void* userData);
    void clearCallback();
    void setForwardMagickProgress(bool forward) { m_forwardMagickProgress = forward; }
    bool forwardsMagickProgress() const { return m_forwardMagickProgress; }
    // The current progress, for helpers that report inside an operation's
    // stage; null outside a run.
    Progress* currentProgress() const { return m_progress; }
    void setMagickProgressMonitor(Magick::Image& image, bool attach);
    static MagickCore::MagickBooleanType magickProgressMonitor(const char* text, MagickCore::MagickOffsetType offset,
                                                               MagickCore::MagickSizeType extent, void* clientData);

    bool isRunning() const { return m_running; }
    bool isFinished() const { return m_finished; }
    bool isAborted() const { return m_aborted; }
    std::string name() const { return m_name; }
    void setName(const std::string& name) { m_name = name; }
    std::string errorText() const { return m_errorText; }
    void setErrorText(const std::string& text) { m_errorText = text; }
    void clearErrorText() { m_errorText.clear(); }
    ProcessorManager* manager() const { return m_manager; }
    void setManager(ProcessorManager* manager) { m_manager = manager; }
    Image* currentImage() const { return m_currentImage; }
    double scale() const { return m_scale; }
    bool isPreview() const { return m_preview; }
    // An operation that measures the image (its levels, edges, tilt, faces)
    // measures it at the scale of the input's preview, so that a run at full
    // size finds what its preview finds: measureFactor() is the reduction
    // that brings the image given to that scale (1 in a preview render and
    // without a manager), measureScale() the factor of the pixel sizes on
    // the reduced image.
    double measureFactor() const;
    double measureScale() const { return m_scale * measureFactor(); }

    // Without replace a file at the path, however late it appeared, stays:
    // false then, and nothing is written.
    bool writeImage(Image* source, Magick::Image& image, const std::string& path, bool replace = true);
    void writeImage(Image* source, const std::string& path);
    // On failure *error (when given) tells why.
    bool deleteSourceFile(Image* image, std::string* error = nullptr);
    bool moveSourceFile(Image* image, const std::string& path, bool overwrite, std::string* error = nullptr);
    bool copySourceFile(Image* image, const std::string& path, bool overwrite, std::string* error = nullptr);

    // Date tags of names and texts expanded from the image's EXIF data or the clock.
    std::string expandTags(Image* image, const std::string& text);
    // The tags of a path expanded in one pass: the date tags and the caller's
    // own (each whole tag, "[name]", with its value). Every value goes in as
    // part of one name, so that no value can name another folder: a
    // separator or a character of forbidden in it becomes a space, and so do
    // the characters of a name it helps make ".", ".." or a leading "~".
    // Tags that nobody knows stay as written.
    std::string expandPathTags(Image* image, const std::string& text,
                               const std::vector<std::pair<std::string, std::string>>& ownTags,
                               const std::string& forbidden);

    // The library does not stop by exception (that must never cross its C
    // code): an aborted call just returns, possibly with an empty image, so
    // operations and the helpers they call check after calls.
    void checkAbort() const;
    // Maps the image's pixels, at once or in the pass the job is part of;
    // false where our map would not give the library's result, which the
    // library's own call is for then.
    bool mapPixels(Image* image, PixelMap map);

protected:

    // Null outside a run; an operation moves it only through a ProgressStage.
    Progress* m_progress = nullptr;
    std::string m_errorText;
    bool m_preview = false;
    double m_scale = 1.0;
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_finished{false};
    std::atomic<bool> m_aborted{false};
    std::string m_name = "Processor";
    ProcessorManager* m_manager = nullptr;
    Image* m_currentImage = nullptr;
    ProgressCallback m_callback = nullptr;
    void* m_callbackData = nullptr;
    bool m_forwardMagickProgress = false;
    PointPass* m_pointPass = nullptr;
};

// The base of an operation class T (class T : public Operation<T>): its clone
// is a T with every field. Only T may derive from Operation<T>, so a base
// copied from another operation's file fails to compile instead of cloning
// the wrong class.
template <class T>
class Operation : public Processor
{
public:
    Processor* clone() const override { return new T(static_cast<const T&>(*this)); }

private:
    Operation() = default;
    friend T;
};

// The chains of a job list that run as one pass: for each job of a chain of
// two or more point jobs (mapsEachPixel) that are on, one past the chain's
// last such job, which applies the pass; 0 for the others. A job that is off
// does nothing, and leaves a chain whole.
std::vector<size_t> pointPassEnds(const std::vector<Processor*>& jobs);

// Whether the image is a copy of the header of a source held as samples
// (Image::header): it has no pixels until givePixels gives it them.
bool isHeaderOf(const Image* source, const Magick::Image& image);
// Gives such a copy its source's pixels, before anything reads or changes
// them; any other image stays as it is.
void givePixels(const Image* source, Magick::Image& image);

// With a writer given, a write that its abort stopped is thrown away.
// Without replace false when a file had taken the path, which stays.
bool writeImageFile(Image* source, Magick::Image& image, const std::string& path,
                    const Processor* writer = nullptr, bool replace = true);
// On failure *error (when given) tells why.
bool deleteImageFile(Image* image, std::string* error = nullptr);
bool moveImageFile(Image* image, const std::string& path, bool overwrite, std::string* error = nullptr);
bool copyImageFile(Image* image, const std::string& path, bool overwrite, std::string* error = nullptr);

// What an operation uncovers outside the image: the colour given, else
// transparent for an image with alpha and white otherwise.
void setVirtualPixelFill(Image* image, const Magick::Color* colour);
