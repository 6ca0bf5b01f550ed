// SPDX-License-Identifier: GPL-3.0-or-later
#include "main/image.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <stdexcept>
#include <unistd.h>

#include <wx/colour.h>
#include <wx/intl.h>
#include <wx/log.h>

#include "main/colour_profiles.h"
#include "main/magick_memory.h"
#include "main/platform.h"
#include "main/read_limits.h"
#include "main/utils.h"

namespace {
std::once_flag magickOnce;
bool magickInitialized = false;

// What the library said while it read its configuration.
std::string configurationComplaint;

void keepConfigurationComplaint(const MagickCore::ExceptionType, const char* reason, const char*)
{
    if (configurationComplaint.empty() && reason != nullptr) {
        configurationComplaint = reason;
    }
}
} // namespace

void initializeMagick()
{
    magickInitialized = true;
    // Our own policy raises Debian's tight resource limits (a 24 MP photo
    // would otherwise go to a disk cache) and leaves on only the readers we
    // bound; the system's coder denials stay. Without it no read is safe.
    const std::string policy = resourcePath("magick/policy.xml");
    setenv("MAGICK_CONFIGURE_PATH", policy.substr(0, policy.rfind('/')).c_str(), 1);
    // Before the library's first block, so that every block passes them.
    installMagickMemoryHandlers();
    // Its complaints about its configuration become part of ours.
    const MagickCore::WarningHandler warnings = MagickCore::SetWarningHandler(&keepConfigurationComplaint);
    const MagickCore::ErrorHandler errors = MagickCore::SetErrorHandler(&keepConfigurationComplaint);
    Magick::InitializeMagick("");
    // A policy the library cannot read leaves every reader on and the
    // system's limits in force, which no read of ours is bound by: the
    // policy must have taken effect.
    const bool bound =
        MagickCore::IsRightsAuthorized(MagickCore::CoderPolicyDomain, MagickCore::ReadPolicyRights, "PPM") ==
            MagickCore::MagickFalse &&
        MagickCore::GetMagickResourceLimit(MagickCore::DiskResource) == 0;
    MagickCore::SetWarningHandler(warnings);
    MagickCore::SetErrorHandler(errors);
    if (!bound) {
        fatalError("Invalid resource: " + policy + " is not the file installed" +
                   (configurationComplaint.empty() ? std::string() : " (" + configurationComplaint + ")"));
    }
    const MagickCore::MagickSizeType unlimited = 0xFFFFFFFF80000000ULL;
    Magick::ResourceLimits::map(unlimited);
    Magick::ResourceLimits::area(unlimited);
    Magick::ResourceLimits::memory(unlimited);
    Magick::ResourceLimits::thread(1);
    // The toolkit makes the lock of its translation lookup on first use;
    // made here, on the GUI thread, before any worker translates a text.
    wxGetTranslation("Unable to read image");
}

void ensureMagickInitialized()
{
    std::call_once(magickOnce, [] {
        if (!magickInitialized) {
            initializeMagick();
        }
    });
}

namespace {

struct MagickGate
{
    std::mutex mutex;
    std::condition_variable changed;
    int holders = 0;
    int changing = 0;
};

MagickGate& magickGate()
{
    static MagickGate gate;
    return gate;
}

thread_local int magickWorkDepth = 0;

} // namespace

MagickWork::MagickWork()
{
    if (magickWorkDepth++ > 0) {
        return;
    }
    MagickGate& gate = magickGate();
    std::unique_lock<std::mutex> lock(gate.mutex);
    gate.changed.wait(lock, [&gate] { return gate.changing == 0; });
    ++gate.holders;
}

MagickWork::~MagickWork()
{
    if (--magickWorkDepth > 0) {
        return;
    }
    MagickGate& gate = magickGate();
    std::lock_guard<std::mutex> lock(gate.mutex);
    --gate.holders;
    gate.changed.notify_all();
}

void setMagickThreads(unsigned threads)
{
    if (magickWorkDepth > 0) {
        throw std::logic_error("The library's thread limit changed from inside its work");
    }
    ensureMagickInitialized();
    MagickGate& gate = magickGate();
    std::unique_lock<std::mutex> lock(gate.mutex);
    ++gate.changing;
    gate.changed.wait(lock, [&gate] { return gate.holders == 0; });
    MagickCore::SetMagickResourceLimit(MagickCore::ThreadResource, std::max(1u, threads));
    --gate.changing;
    gate.changed.notify_all();
}

unsigned magickThreads()
{
    ensureMagickInitialized();
    return static_cast<unsigned>(MagickCore::GetMagickResourceLimit(MagickCore::ThreadResource));
}

std::string cleanMagickText(const std::string& text)
{
    std::string clean = text;
    const char* client = MagickCore::GetClientName();
    const std::string prefix = client != nullptr ? std::string(client) + ": " : std::string();
    if (!prefix.empty() && prefix != ": " && clean.compare(0, prefix.size(), prefix) == 0) {
        clean.erase(0, prefix.size());
    }
    for (const char* origin : {" @ error/", " @ warning/", " @ fatal/"}) {
        const size_t at = clean.rfind(origin);
        if (at != std::string::npos) {
            clean.erase(at);
            break;
        }
    }
    return clean;
}

std::uint64_t memoryBudget()
{
    const std::uint64_t memory = physicalMemoryBytes();
    return memory > 0 ? memory / 2 : UINT64_MAX;
}

std::uint64_t imageMemoryBudget()
{
    return memoryBudget() / 2;
}

std::uint64_t workingImageBytes(std::uint64_t columns, std::uint64_t rows)
{
    const std::uint64_t pixel = sizeof(MagickCore::PixelPacket);
    if (columns != 0 && rows > UINT64_MAX / columns / pixel) {
        return UINT64_MAX;
    }
    return columns * rows * pixel;
}

std::uint64_t readPeakBytes(std::uint64_t columns, std::uint64_t rows, bool converted)
{
    const std::uint64_t working = workingImageBytes(columns, rows);
    if (!converted) {
        return working;
    }
    const std::uint64_t index = sizeof(MagickCore::IndexPacket);
    if (working > UINT64_MAX / 3 || (columns != 0 && rows > UINT64_MAX / columns / index)) {
        return UINT64_MAX;
    }
    return 2 * working + columns * rows * index;
}

std::uint64_t readMemoryLimit(std::uint64_t columns, std::uint64_t rows, std::uint64_t fileBytes)
{
    const std::uint64_t room = std::uint64_t(64) << 20;
    const std::uint64_t pixels = readPeakBytes(columns, rows, true);
    if (pixels > UINT64_MAX / 2 || fileBytes > UINT64_MAX / 8) {
        return UINT64_MAX;
    }
    return pixels + 4 * fileBytes + room;
}

std::string imageSizeRefusal(std::uint64_t columns, std::uint64_t rows, std::uint64_t readBytes)
{
    ensureMagickInitialized();
    const std::uint64_t width = MagickCore::GetMagickResourceLimit(MagickCore::WidthResource);
    const std::uint64_t height = MagickCore::GetMagickResourceLimit(MagickCore::HeightResource);
    const std::uint64_t area = MagickCore::GetMagickResourceLimit(MagickCore::AreaResource);
    const bool areaOver = rows != 0 && columns > area / rows;
    if (columns <= width && rows <= height && !areaOver && workingImageBytes(columns, rows) <= imageMemoryBudget() &&
        readBytes <= imageMemoryBudget()) {
        return std::string();
    }
    return toUtf8(wxString::Format(wxGetTranslation("Image too large (%llu x %llu)"),
                                   static_cast<unsigned long long>(columns), static_cast<unsigned long long>(rows)));
}

namespace {

// Only an absolute, normalised path of a regular file reaches the library: it
// reads a "coder:" prefix as a coder choice, and a FIFO would block it forever.
bool isReadableFile(const std::string& path)
{
    return !path.empty() && path[0] == '/' && normalizePath(path) == path && isRegularFile(path) &&
           access(path.c_str(), R_OK) == 0;
}

// Reads the first frame of the file into image, its header only or with its
// pixels; returns why that failed, empty on success. Warnings are thrown to
// be looked at: corrupt data fails the read, other warnings leave it good. A
// read that brings no pixels has failed too.
std::string readFirstFrame(Magick::Image& image, const ReadSource& source, bool headerOnly, std::uint64_t limit)
{
    const MagickMemoryLimit memory(limit);
    std::string warning;
    image.quiet(false);
    image.subImage(0);
    image.subRange(1);
    if (source.isCopy() && !source.format.empty()) {
        image.magick(source.format);
    }
    try {
        if (headerOnly && source.isCopy()) {
            image.ping(source.copy);
        } else if (headerOnly) {
            image.ping(source.path);
        } else if (source.isCopy()) {
            image.read(source.copy);
        } else {
            image.read(source.path);
        }
    } catch (const Magick::Warning& e) {
        if (isCorruptData(e)) {
            return cleanMagickText(e.what());
        }
        warning = cleanMagickText(e.what());
    } catch (const Magick::Exception& e) {
        return cleanMagickText(e.what());
    }
    if (image.columns() == 0 || image.rows() == 0) {
        return warning.empty() ? std::string("No image was loaded") : warning;
    }
    return std::string();
}

// The refusal of a file whose content (or, where its content tells nothing,
// its name) chooses a format that the program does not read, which the
// library names only in its text: "Format not supported (WEBP)". Empty for
// every other failure.
std::string unsupportedFormatRefusal(const std::string& path, const std::string& error)
{
    std::string format;
    for (const std::string told : {"not allowed by the security policy `", "no decode delegate for this image format `"}) {
        const size_t at = error.find(told);
        const size_t end = at == std::string::npos ? at : error.find('\'', at + told.size());
        if (end != std::string::npos) {
            format = error.substr(at + told.size(), end - at - told.size());
        }
    }
    if (format.empty()) {
        return std::string();
    }
    if (format == "HEIC") {
        // One reader serves HEIF and AVIF files, whose type box tells them apart.
        char box[12] = {};
        std::ifstream file(path, std::ios::binary);
        const std::string brand =
            file.read(box, sizeof box) && std::string(box + 4, 4) == "ftyp" ? std::string(box + 8, 4) : "";
        if (brand == "avif" || brand == "avis") {
            format = "AVIF";
        }
    }
    return toUtf8(wxString::Format(wxGetTranslation("Format not supported (%s)"), fromUtf8(format)));
}

// The header of the file as the library is to read it from source: a file
// whose size is refused is never read further.
ImageHeader pingFile(const std::string& path, ReadSource& source)
{
    ensureMagickInitialized();
    ImageHeader header;
    if (!isReadableFile(path)) {
        header.error = "Cannot find image";
        return header;
    }
    source = readSourceOf(path);
    Magick::Image image;
    header.error = readFirstFrame(image, source, true, readMemoryLimit(0, 0, sourceBytes(source)));
    header.refusal = unsupportedFormatRefusal(path, header.error);
    header.columns = image.columns();
    header.rows = image.rows();
    if (header.error.empty()) {
        // The header tells the form the reader gives: one other than full
        // colour in sRGB is converted as it is read. An icon's header does
        // not tell the form of its entry.
        const bool converted = image.classType() == Magick::PseudoClass ||
                               image.colorSpace() != Magick::sRGBColorspace || image.magick() == "ICO";
        header.refusal =
            imageSizeRefusal(header.columns, header.rows, readPeakBytes(header.columns, header.rows, converted));
    }
    if (header.error.empty() && header.refusal.empty()) {
        header.refusal = implausibleSizeRefusal(source, image);
    }
    return header;
}

} // namespace

ImageHeader pingImageFile(const std::string& path)
{
    ReadSource source;
    return pingFile(path, source);
}

Magick::Geometry scaledSize(std::uint64_t columns, std::uint64_t rows, const std::string& geometry)
{
    ssize_t x = 0;
    ssize_t y = 0;
    size_t width = static_cast<size_t>(columns);
    size_t height = static_cast<size_t>(rows);
    MagickCore::ParseMetaGeometry(geometry.c_str(), &x, &y, &width, &height);
    Magick::Geometry size(width, height);
    size.aspect(true);
    return size;
}

Image::Image()
{
    ensureMagickInitialized();
}

Image::Image(const std::string& path)
{
    ensureMagickInitialized();
    setFile(wxFileName(fromUtf8(path)));
}

Image::Image(const wxFileName& file)
{
    ensureMagickInitialized();
    setFile(file);
}

Image::Image(const std::string& path, std::uint64_t leastColumns, std::uint64_t leastRows)
    : m_leastColumns(leastColumns), m_leastRows(leastRows)
{
    ensureMagickInitialized();
    setFile(wxFileName(fromUtf8(path)));
}

Image::Image(const Magick::Image& image)
{
    ensureMagickInitialized();
    m_loaded = true;
    m_magick = image;
    m_fileColumns = image.columns();
    m_fileRows = image.rows();
    prepareLoaded();
}

Image::~Image()
{
    for (Image* child : m_children) {
        delete child;
    }
}

void Image::setFile(const wxFileName& file)
{
    m_file = file;
    const std::string normalized = normalizePath(toUtf8(file.GetFullPath()));
    if (!normalized.empty()) {
        m_file = wxFileName(fromUtf8(normalized));
    }
    read();
}

void Image::read()
{
    const MagickWork work;
    // Nothing of a file that fails reaches the library's image: the size its
    // header declares is checked before any pixel is read, and a read that
    // failed in any way leaves the image unloaded.
    const std::string path = toUtf8(m_file.GetFullPath());
    m_readFailure = toUtf8(wxGetTranslation("Unable to read image"));
    m_readNote.clear();
    ReadSource source;
    const ImageHeader header = pingFile(path, source);
    Magick::Image image;
    std::string refusal = header.refusal;
    m_errorText = header.error;
    if (m_errorText.empty() && refusal.empty()) {
        // Only a reduction by half or more is asked for: the reader would
        // enlarge an image smaller than the size given.
        if (m_leastColumns > 0 && m_leastRows > 0 && header.columns >= 2 * m_leastColumns &&
            header.rows >= 2 * m_leastRows) {
            image.defineValue("jpeg", "size", std::to_string(m_leastColumns) + "x" + std::to_string(m_leastRows));
        }
        // A PSD's reader holds its layers beside the picture it builds of them.
        const std::uint64_t limit = readMemoryLimit(header.columns, header.rows, sourceBytes(source));
        const std::uint64_t layers = psdLayerReadBytes(source);
        m_errorText = readFirstFrame(image, source, false, limit > UINT64_MAX - layers ? UINT64_MAX : limit + layers);
        // A header may understate what the read then brings.
        if (m_errorText.empty()) {
            refusal = imageSizeRefusal(image.columns(), image.rows());
        }
    }
    if (!refusal.empty()) {
        m_errorText = refusal;
        m_readFailure = refusal;
    }
    if (!m_errorText.empty()) {
        wxLogVerbose("%s: %s", fromUtf8(path), fromUtf8(m_errorText));
        return;
    }
    // Operations on the image stay quiet about the library's warnings, and
    // its writes are not restricted to a frame.
    image.quiet(true);
    image.subRange(0);
    std::vector<std::string> leftOut = source.leftOut;
    for (const std::string& name : leaveOutMetadata(image)) {
        leftOut.push_back(name);
    }
    m_readNote = metadataNote(leftOut);
    // A reduced decode brings less than the header declares, a header that
    // understates brings more.
    m_fileColumns = std::max<std::uint64_t>(header.columns, image.columns());
    m_fileRows = std::max<std::uint64_t>(header.rows, image.rows());
    // The image read is handed over, not shared: a colour-space conversion of
    // shared pixels would copy them all.
    m_magick = image;
    image = Magick::Image();
    m_loaded = true;
    m_readFailure.clear();
    try {
        prepareLoaded();
    } catch (const Magick::Exception& e) {
        // The conversion into the working form can fail as a read does (the
        // library's memory exhausted): the image stays unread.
        m_magick = Magick::Image();
        m_loaded = false;
        m_errorText = cleanMagickText(e.what());
        m_readFailure = toUtf8(wxGetTranslation("Unable to read image"));
        m_readNote.clear();
        wxLogVerbose("%s: %s", fromUtf8(path), fromUtf8(m_errorText));
    }
}

Magick::Image& Image::magick()
{
    if (m_loaded) {
        m_magick.modifyImage();
        return m_magick;
    }
    // A file that could not be read is tried again.
    if (m_file.IsOk() && !m_file.GetFullName().empty()) {
        read();
    }
    return m_magick;
}

namespace {

// Every operation, the preview and the written file take the image's own
// pixels from (0, 0): the library would measure crops and other geometry
// from the place a file gives the image on a larger canvas (a PNG's oFFs, a
// GIF frame, a TIFF's position). Only an image placed so is touched, since
// repaging copies pixels that the image still shares.
void dropPagePlacement(Magick::Image& m)
{
    const MagickCore::RectangleInfo& page = m.constImage()->page;
    if (page.x != 0 || page.y != 0 || (page.width != 0 && page.width != m.columns()) ||
        (page.height != 0 && page.height != m.rows())) {
        m.repage();
    }
}

} // namespace

void Image::prepareLoaded()
{
    Magick::Image& m = m_magick;
    maxValue = 65535;
    double xResolution = m.xResolution();
    // A PNG gives its density per centimetre; the program counts per inch.
    if (m.resolutionUnits() == Magick::PixelsPerCentimeterResolution) {
        xResolution *= 2.54;
    }
    // A density without a unit (a JPEG's or PNG's aspect ratio, a TIFF's
    // "no absolute unit") tells only the shape of the pixels, not their size.
    if (m.resolutionUnits() == Magick::UndefinedResolution) {
        xResolution = 0;
    }
    density = xResolution > 0 ? static_cast<int>(std::floor(xResolution + 0.5)) : 72;
    m_sourceColorspace = m.colorSpace();
    m_iccProfile = m.iccColorProfile();
    m_exifProfile = m.profile("EXIF");
    m_iptcProfile = m.profile("IPTC");
    if (m_iccProfile.length() > 0) {
        // Every use of the profile turns the numbers it describes into sRGB
        // or writes it with them: one that cannot do that (malformed, a
        // device link, of another colour space) is left out, as the run says.
        if (!hasUsableProfile(m)) {
            m_iccProfile = Magick::Blob();
            const std::string note = toUtf8(wxGetTranslation("unusable colour profile left out"));
            m_readNote = m_readNote.empty() ? note : m_readNote + "; " + note;
        }
        m.profile("ICC", Magick::Blob());
    }
    if (m.colorSpace() != Magick::sRGBColorspace) {
        m.colorSpace(Magick::sRGBColorspace);
    }
    dropPagePlacement(m);
}

void Image::addChild(Image* child)
{
    Image* copy = child->clone();
    copy->m_childIndex = static_cast<int>(m_children.size());
    copy->m_parent = this;
    m_children.push_back(copy);
}

static void collectLeaves(const Image* image, std::vector<Image*>& out)
{
    for (Image* child : image->children()) {
        if (child->children().empty()) {
            out.push_back(child);
        } else {
            collectLeaves(child, out);
        }
    }
}

std::vector<Image*> Image::leaves()
{
    std::vector<Image*> list;
    collectLeaves(this, list);
    if (list.empty()) {
        list.push_back(this);
        return list;
    }
    for (size_t i = 0; i < list.size(); ++i) {
        list[i]->m_leafIndex = static_cast<int>(i);
    }
    return list;
}

Image* Image::root()
{
    Image* image = this;
    while (image->m_parent != nullptr) {
        image = image->m_parent;
    }
    return image;
}

std::string Image::fileName() const
{
    if (!m_file.GetFullName().empty()) {
        return toUtf8(m_file.GetFullName());
    }
    return "Unknown";
}

Image* Image::clone()
{
    Magick::Image& m = magick();
    // The copy of a file that could not be read stays unloaded: the library
    // never gets an image without pixels to work on.
    Image* copy = m_loaded ? new Image(m) : new Image();
    copy->m_file = m_file;
    copy->m_childIndex = m_childIndex;
    copy->m_leafIndex = m_leafIndex;
    copy->m_parent = m_parent;
    copy->maxValue = maxValue;
    copy->density = density;
    copy->m_sourceColorspace = m_sourceColorspace;
    copy->m_iccProfile = m_iccProfile;
    copy->m_exifProfile = m_exifProfile;
    copy->m_iptcProfile = m_iptcProfile;
    copy->m_errorText = m_errorText;
    copy->m_readFailure = m_readFailure;
    copy->m_readNote = m_readNote;
    copy->m_leastColumns = m_leastColumns;
    copy->m_leastRows = m_leastRows;
    copy->m_fileColumns = m_fileColumns;
    copy->m_fileRows = m_fileRows;
    for (Image* child : m_children) {
        copy->addChild(child);
    }
    return copy;
}

wxImage Image::toWxImage()
{
    // The screen shows what a colour-managed reader of the written file
    // shows: numbers that the photo's own profile describes are turned into
    // sRGB for it, on a copy (the image keeps its numbers for the jobs).
    if (m_loaded && m_iccProfile.length() > 0) {
        Magick::Image shown = m_magick;
        convertToSrgb(shown, m_sourceColorspace, m_iccProfile);
        return magickToWxImage(shown);
    }
    return magickToWxImage(magick());
}

cv::Mat Image::toCvMat()
{
    return magickToCvMat(magick());
}

wxImage magickToWxImage(Magick::Image image)
{
    const size_t width = image.columns();
    const size_t height = image.rows();
    // The toolkit asserts on an image without pixels, and the library must not
    // work on one: an unread file gives an invalid image.
    if (width == 0 || height == 0) {
        return wxImage();
    }
    const MagickWork work;
    if (image.colorSpace() != Magick::sRGBColorspace) {
        image.colorSpace(Magick::sRGBColorspace);
    }
    wxImage out(static_cast<int>(width), static_cast<int>(height), false);
    // The export scales every quantum to 8 bits itself; the image's depth
    // tag is no proof of the sample size on an HDRI build.
    image.write(0, 0, width, height, "RGB", Magick::CharPixel, out.GetData());
    if (image.matte()) {
        out.SetAlpha();
        image.write(0, 0, width, height, "A", Magick::CharPixel, out.GetAlpha());
    }
    return out;
}

cv::Mat magickToCvMat(const Magick::Image& image)
{
    const size_t width = image.columns();
    const size_t height = image.rows();
    cv::Mat mat(static_cast<int>(height), static_cast<int>(width), CV_8UC3);
    if (width > 0 && height > 0) {
        Magick::Image source(image);  // shares the pixels; the export needs a mutable image
        source.write(0, 0, width, height, "BGR", Magick::CharPixel, mat.data);
    }
    return mat;
}

Magick::Color magickFromWxColour(const wxColour& colour)
{
    return Magick::Color(static_cast<Magick::Quantum>(colour.Red() * 257),
                         static_cast<Magick::Quantum>(colour.Green() * 257),
                         static_cast<Magick::Quantum>(colour.Blue() * 257));
}

Magick::Image magickFromWxImage(const wxImage& image)
{
    ensureMagickInitialized();
    return Magick::Image(static_cast<size_t>(image.GetWidth()), static_cast<size_t>(image.GetHeight()), "RGB",
                         Magick::CharPixel, image.GetData());
}

Magick::Image magickFromCvMat(const cv::Mat& mat)
{
    ensureMagickInitialized();
    const bool colour = mat.channels() == 3;
    Magick::Image image(static_cast<size_t>(mat.cols), static_cast<size_t>(mat.rows), colour ? "BGR" : "R",
                        Magick::CharPixel, mat.data);
    if (!colour) {
        image.channel(MagickCore::RedChannel);
    }
    return image;
}
