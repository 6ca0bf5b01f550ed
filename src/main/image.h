// SPDX-License-Identifier: GPL-3.0-or-later
// One image in the engine: an input file read when it is set and brought into
// the working form (sRGB, no embedded ICC profile, 16-bit HDRI quanta), or a
// piece made from it, with a tree of owned children.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <Magick++.h>
#include <opencv2/core.hpp>
#include <wx/filename.h>
#include <wx/image.h>

#include "main/magick_setup.h"
#include "main/platform.h"
#include "main/point_pass.h"
#include "main/reader_protocol.h"
#include "main/samples.h"

// The same with the policy of the resources folder; a wrong one ends the program.
void initializeMagick();
void ensureMagickInitialized();

// The library sizes per-thread buffers by its thread limit when an operation
// begins and reads the limit again in its loops: a limit changed under a
// running operation overruns those buffers. Every piece of the program's work
// with the library holds a MagickWork (nested ones cost nothing); the limit
// is changed only once no work is under way, and new work waits meanwhile.
class MagickWork
{
public:
    MagickWork();
    ~MagickWork();
    MagickWork(const MagickWork&) = delete;
    MagickWork& operator=(const MagickWork&) = delete;
};

// Sets the library's thread limit once the work under way has ended. Never
// called while the calling thread holds a MagickWork.
void setMagickThreads(unsigned threads);
unsigned magickThreads();

// Empty when an image of this size may be read (imageSizeAdmitted);
// otherwise the refusal, "Image too large (W x H)".
std::string imageSizeRefusal(std::uint64_t columns, std::uint64_t rows, std::uint64_t readBytes = 0);

// What the header of an image file declares, read without its pixels (the
// first frame of a file of several) by a reader process. The path must name
// a readable file (absolute, normalised, regular); error is empty when the
// header was read. A header that was read may still be refused, as the user
// is told: a size imageSizeRefusal refuses, or one that the file's bytes
// cannot hold; a file whose header cannot be read because the program does
// not read its format is refused with "Format not supported (WEBP)".
struct ImageHeader
{
    std::uint64_t columns = 0;
    std::uint64_t rows = 0;
    std::string error;
    std::string refusal;
};
ImageHeader pingImageFile(const std::string& path);

// The refusal a reader's words describe, in the user's words: "Image too
// large (W x H)", "File too small for an image of W x H", "Format not
// supported (WEBP)"; empty for none.
std::string refusalText(reader::Refusal refusal, std::uint64_t columns, std::uint64_t rows, const std::string& format);

// Only a picture of a size is wanted from a file: readers that can decode
// reduced (JPEG, JPEG 2000) stop at leastColumns x leastRows at the least,
// and the picture is then reduced (scaled, made a thumbnail or resized) to
// the size the geometry gives the whole image.
struct ImageReduction
{
    reader::Reduction kind = reader::Reduction::None;
    std::string geometry;
    std::uint64_t leastColumns = 0;
    std::uint64_t leastRows = 0;
    // For a view: the picture stands upright by the file's orientation, and
    // the geometry is the upright picture's.
    bool upright = false;
    // For a run whose jobs can work on 8-bit samples: an image that is
    // exactly such is held so until its pixels are needed (Image::magick).
    bool samples = false;
};

// What the queue asks of a file for its thumbnail in a box of width x
// height: decoded to twice the box at least, then fitted to it by the size
// the whole image would give, so that it looks and measures as if made from
// the whole image; upright, as a viewer shows the file.
ImageReduction thumbnailReduction(int width, int height);

class Image
{
public:
    int maxValue = 0;
    int density = 0;

    Image();
    explicit Image(const std::string& path);
    explicit Image(const wxFileName& file);
    Image(const std::string& path, const ImageReduction& reduction);
    explicit Image(const Magick::Image& image);
    virtual ~Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    void setFile(const wxFileName& file);
    // The library image; a file whose read failed is read again. Its pixels
    // are made private so that a change never reaches another image sharing
    // them.
    Magick::Image& magick();
    void prepareLoaded();

    // An image held as 8-bit samples, with the maps of the point jobs run on
    // it since; its library image (header) has the attributes, texts and
    // profiles but no pixels until magick() makes them of the samples, and
    // nothing may read or change its pixels.
    bool holdsSamples() const { return m_samples != nullptr && !m_filled; }
    // Whether it was held so: copies of its header made then get their
    // pixels of the samples also once it has its own.
    bool heldSamples() const { return m_samples != nullptr; }
    const Magick::Image& header() const { return m_magick; }
    // The library image for its attributes, texts and profiles alone: the
    // header while the image is held as samples, else magick().
    Magick::Image& attributes();
    const Samples& samples() const { return *m_samples; }
    const std::vector<PixelMap>& sampleMaps() const { return m_sampleMaps; }
    void mapSamples(std::vector<PixelMap> maps);
    // Gives a copy of the header (of this image's size, with no pixels of
    // its own) the pixels magick() would have.
    void fillPixels(Magick::Image& header) const;
    bool isLoaded() const { return m_loaded; }
    // The format the file was read as ("JPEG", "PNG"...); empty before a read.
    std::string format() const { return m_loaded ? m_magick.magick() : std::string(); }
    std::string errorText() const { return m_errorText; }
    // Why the file gives no image, as the user is told: "Unable to read image",
    // "Image too large (W x H)", "File too small for an image of W x H",
    // "Format not supported (WEBP)", or "Unable to read image: " and how its
    // reader ended ("the reader crashed (segmentation fault)"); empty once
    // loaded.
    std::string readFailureText() const { return m_readFailure; }
    // What the read left out of the file, as the status of a run tells it:
    // "metadata over 8 MiB left out: comment"; empty when it left out nothing.
    std::string readNote() const { return m_readNote; }
    void setErrorText(const std::string& text) { m_errorText = text; }
    void clearErrorText() { m_errorText.clear(); }

    // Appends a clone of the child; the caller keeps the child it passed.
    void addChild(Image* child);
    std::vector<Image*> children() const { return m_children; }
    std::vector<Image*> leaves();
    Image* parent() const { return m_parent; }
    Image* root();
    int childIndex() const { return m_childIndex; }
    int leafIndex() const { return m_leafIndex; }

    wxFileName file() const { return m_file; }
    // The size the file declares, also when it was decoded reduced.
    std::uint64_t fileColumns() const { return m_fileColumns; }
    std::uint64_t fileRows() const { return m_fileRows; }
    std::string fileName() const;
    // The file as it was when it was read (with its content's digest where
    // its file system keeps no birth time); empty for an image not read.
    const FileIdentity& readIdentity() const { return m_readIdentity; }

    Magick::ColorspaceType sourceColorspace() const { return m_sourceColorspace; }
    Magick::Blob iccProfile() const { return m_iccProfile; }
    Magick::Blob exifProfile() const { return m_exifProfile; }
    Magick::Blob iptcProfile() const { return m_iptcProfile; }
    void setIccProfile(const Magick::Blob& blob) { m_iccProfile = blob; }
    void setExifProfile(const Magick::Blob& blob) { m_exifProfile = blob; }
    void setIptcProfile(const Magick::Blob& blob) { m_iptcProfile = blob; }
    void setSourceColorspace(Magick::ColorspaceType space) { m_sourceColorspace = space; }

    virtual Image* clone();

    wxImage toWxImage();
    cv::Mat toCvMat();

private:
    void read();
    void adopt(const reader::ImageFields& fields);

    bool m_loaded = false;
    wxFileName m_file;
    Magick::Image m_magick;
    int m_childIndex = 0;
    int m_leafIndex = 0;
    Image* m_parent = nullptr;
    Magick::ColorspaceType m_sourceColorspace = Magick::UndefinedColorspace;
    Magick::Blob m_iccProfile;
    Magick::Blob m_exifProfile;
    Magick::Blob m_iptcProfile;
    std::string m_errorText;
    std::string m_readFailure;
    std::string m_readNote;
    ImageReduction m_reduction;
    FileIdentity m_readIdentity;
    std::uint64_t m_fileColumns = 0;
    std::uint64_t m_fileRows = 0;
    std::vector<Image*> m_children;
    std::shared_ptr<Samples> m_samples;
    std::vector<PixelMap> m_sampleMaps;
    // Its own pixels were made of the samples.
    bool m_filled = false;
};

// Conversions between the library's images, the toolkit's images and colours,
// and OpenCV matrices.
wxImage magickToWxImage(Magick::Image image);
cv::Mat magickToCvMat(const Magick::Image& image);
Magick::Color magickFromWxColour(const wxColour& colour);
Magick::Image magickFromWxImage(const wxImage& image);
Magick::Image magickFromCvMat(const cv::Mat& mat);
