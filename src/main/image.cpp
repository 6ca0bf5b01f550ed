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
#include "main/reader_pool.h"
#include "main/utils.h"

// Brings image files into the program through a pool of reader processes and keeps each as an
// Image, which turns into the toolkit's and OpenCV's forms. A path goes from setFile() to read(),
// whose outcome adopt() records, while an image made in the program passes through prepareLoaded()
// to the same adopt(). Pixels may stay 8-bit samples with pending maps until magick() makes them.
// A process-wide gate keeps changes of the library's thread limit apart from the work that
// MagickWork objects mark.
void initializeMagick()
{
    const std::string policy = resourcePath("magick/policy.xml");
    // The setup takes the folder, so "/x/magick/policy.xml" is passed as "/x/magick".
    const std::string complaint = initializeMagickWithPolicy(policy.substr(0, policy.rfind('/')));
    if (!complaint.empty()) {
        fatalError("Invalid resource: " + complaint);
    }
    // The toolkit makes the lock of its translation lookup on first use;
    // made here, on the GUI thread, before any worker translates a text.
    wxGetTranslation("Unable to read image");
}

// Callers on several threads wait here until the first has finished. The inner test leaves alone a
// library that was already set up by another way.
void ensureMagickInitialized()
{
    static std::once_flag once;
    std::call_once(once, [] {
        if (!isMagickInitialized()) {
            initializeMagick();
        }
    });
}

namespace {

// What work and limit changes share, all under the mutex: holders counts the threads inside an
// outermost MagickWork, changing the calls of setMagickThreads that wait or are at it.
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

// Nesting is counted per thread, outside the gate. Were an inner MagickWork to wait at the gate,
// it would wait for a change that itself waits for the outer one to end.
thread_local int magickWorkDepth = 0;

} // namespace

MagickWork::MagickWork()
{
    // Depth 0 to 1 goes on to the gate; 1 to 2 returns at once, as the thread is already counted.
    if (magickWorkDepth++ > 0) {
        return;
    }
    MagickGate& gate = magickGate();
    std::unique_lock<std::mutex> lock(gate.mutex);
    // A change that merely waits holds up new work too; otherwise overlapping work could keep
    // holders above zero and the change would not get its turn.
    gate.changed.wait(lock, [&gate] { return gate.changing == 0; });
    ++gate.holders;
}

MagickWork::~MagickWork()
{
    // Mirrors the constructor: 2 to 1 leaves the gate alone, 1 to 0 gives up the thread's place.
    // The object must therefore end on the thread that made it.
    if (--magickWorkDepth > 0) {
        return;
    }
    MagickGate& gate = magickGate();
    std::lock_guard<std::mutex> lock(gate.mutex);
    --gate.holders;
    // Work and changes wait on the same condition, so waking just one waiter could pick one that
    // still cannot go on.
    gate.changed.notify_all();
}

void setMagickThreads(unsigned threads)
{
    // Waiting here would not end: holders includes this very thread.
    if (magickWorkDepth > 0) {
        throw std::logic_error("The library's thread limit changed from inside its work");
    }
    ensureMagickInitialized();
    MagickGate& gate = magickGate();
    std::unique_lock<std::mutex> lock(gate.mutex);
    // Raised before the wait, so that holders can only fall from here on. The mutex stays locked
    // while the limit is set, which keeps two changes apart as well.
    ++gate.changing;
    gate.changed.wait(lock, [&gate] { return gate.holders == 0; });
    // A limit of 0 is taken as 1.
    MagickCore::SetMagickResourceLimit(MagickCore::ThreadResource, std::max(1u, threads));
    --gate.changing;
    gate.changed.notify_all();
}

unsigned magickThreads()
{
    ensureMagickInitialized();
    return static_cast<unsigned>(MagickCore::GetMagickResourceLimit(MagickCore::ThreadResource));
}

std::string imageSizeRefusal(std::uint64_t columns, std::uint64_t rows, std::uint64_t readBytes)
{
    ensureMagickInitialized();
    if (imageSizeAdmitted(columns, rows, readBytes)) {
        return std::string();
    }
    // The casts match %llu, since a 64-bit integer may be another type on the platform.
    return toUtf8(wxString::Format(wxGetTranslation("Image too large (%llu x %llu)"),
                                   static_cast<unsigned long long>(columns), static_cast<unsigned long long>(rows)));
}

namespace {

// Looks the text up in the translations; one without an entry comes back unchanged.
std::string userText(const char* text)
{
    return toUtf8(wxGetTranslation(text));
}

} // namespace

std::string refusalText(reader::Refusal refusal, std::uint64_t columns, std::uint64_t rows, const std::string& format)
{
    // The text must hold two %llu, columns first, and so must its translations.
    const auto sized = [&](const char* text) {
        return toUtf8(wxString::Format(wxGetTranslation(text), static_cast<unsigned long long>(columns),
                                       static_cast<unsigned long long>(rows)));
    };
    switch (refusal) {
    case reader::Refusal::TooLarge:
        return sized("Image too large (%llu x %llu)");
    case reader::Refusal::TooSmall:
        return sized("File too small for an image of %llu x %llu");
    case reader::Refusal::Unsupported:
        return toUtf8(wxString::Format(wxGetTranslation("Format not supported (%s)"), fromUtf8(format)));
    case reader::Refusal::None:
        break;
    }
    return std::string();
}

// A box of 160 x 120 gives the geometry "160x120" and a least decoded size of 320 x 240. A side of
// 0 or less becomes 1 in the geometry and 0 in the least size; doubling after the widening to 64
// bits cannot overflow.
ImageReduction thumbnailReduction(int width, int height)
{
    ImageReduction reduction;
    reduction.kind = reader::Reduction::Thumbnail;
    reduction.geometry = std::to_string(std::max(width, 1)) + "x" + std::to_string(std::max(height, 1));
    reduction.leastColumns = 2 * static_cast<std::uint64_t>(std::max(width, 0));
    reduction.leastRows = 2 * static_cast<std::uint64_t>(std::max(height, 0));
    reduction.upright = true;
    return reduction;
}

ImageHeader pingImageFile(const std::string& path)
{
    ensureMagickInitialized();
    ReadOrder order;
    order.kind = reader::Kind::Ping;
    const ReadOutcome outcome = ReaderPool::instance().read(path, order);
    const reader::Result& result = outcome.result;
    ImageHeader header;
    header.columns = result.columns;
    header.rows = result.rows;
    // Filled whatever the status, so a header can carry a refusal with or without an error.
    header.refusal = refusalText(result.refusal, result.refusedColumns, result.refusedRows, result.format);
    if (result.status != reader::Status::Pinged) {
        header.error = outcome.failure.empty() ? userText("Unable to read image") : outcome.failure;
    }
    return header;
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

// The reduction is stored before the body runs, because setFile() reads the file at once and
// read() builds its order from it.
Image::Image(const std::string& path, const ImageReduction& reduction) : m_reduction(reduction)
{
    ensureMagickInitialized();
    setFile(wxFileName(fromUtf8(path)));
}

Image::Image(const Magick::Image& image)
{
    ensureMagickInitialized();
    m_loaded = true;
    m_magick = image;
    // Set before prepareLoaded(), which hands these sizes to adopt() as the declared ones.
    m_fileColumns = image.columns();
    m_fileRows = image.rows();
    prepareLoaded();
}

// The children are clones that addChild() made and this image owns; deleting them takes down the
// whole subtree, and with it the pointers that children() and leaves() gave out.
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
    // A path that cannot be normalised stays as given, and the read then reports on it.
    if (!normalized.empty()) {
        m_file = wxFileName(fromUtf8(normalized));
    }
    read();
}

void Image::read()
{
    // Decoded in a reader process: nothing of a file that fails reaches the
    // library's image here, and whatever its decoder does ends there.
    const std::string path = toUtf8(m_file.GetFullPath());
    // The general text stands from the start, so that each early return leaves a reason; it is
    // cleared once the image is loaded.
    m_readFailure = userText("Unable to read image");
    m_readNote.clear();
    ReadOrder order;
    order.kind = reader::Kind::Read;
    order.reduction = m_reduction.kind;
    order.geometry = m_reduction.geometry;
    order.leastColumns = m_reduction.leastColumns;
    order.leastRows = m_reduction.leastRows;
    order.upright = m_reduction.upright;
    order.samples = m_reduction.samples;
    ReadOutcome outcome = ReaderPool::instance().read(path, order);
    const reader::Result& result = outcome.result;
    // A refusal outranks the status: even a loaded result is turned down when it carries one.
    const std::string refusal =
        refusalText(result.refusal, result.refusedColumns, result.refusedRows, result.format);
    if (!refusal.empty()) {
        m_errorText = refusal;
        m_readFailure = refusal;
    } else if (result.status != reader::Status::Loaded) {
        m_errorText = outcome.failure.empty() ? m_readFailure : outcome.failure;
        // How a reader that ended, or a file that changed under it, went is
        // the user's to know; the library's own words stay in the log.
        if (outcome.failure.compare(0, 11, "the reader ") == 0 ||
            outcome.failure == "the file changed while it was read") {
            m_readFailure += ": " + userText(outcome.failure.c_str());
        }
    }
    if (result.status != reader::Status::Loaded || !refusal.empty()) {
        wxLogVerbose("%s: %s", fromUtf8(path), fromUtf8(m_errorText));
        return;
    }
    m_errorText.clear();
    m_readIdentity = outcome.identity;
    m_magick = outcome.decoded.image;
    // Lets go of the outcome's reference to the same library image; while two share it, a change
    // would have to copy it first.
    outcome.decoded.image = Magick::Image();
    // Samples, maps and the filled flag are renewed together, since holdsSamples() judges by them
    // and old maps belong to the former picture. Null samples mean that the image came with pixels
    // of its own.
    m_samples = std::move(outcome.decoded.samples);
    m_sampleMaps.clear();
    m_filled = false;
    // Operations on the image stay quiet about the library's warnings, and
    // its writes are not restricted to a frame.
    m_magick.quiet(true);
    m_magick.subRange(0);
    // Fetched after quiet() and subRange(), which may replace a shared core image by a private one
    // and leave an earlier pointer stale.
    MagickCore::Image* core = m_magick.image();
    std::strncpy(core->filename, path.c_str(), MaxTextExtent - 1);
    std::strncpy(core->magick_filename, path.c_str(), MaxTextExtent - 1);
    m_loaded = true;
    m_readFailure.clear();
    // Needs m_magick in place, as it takes the EXIF and IPTC profiles and the decoded size from
    // it.
    adopt(outcome.decoded.fields);
    m_readNote = metadataNote(outcome.decoded.fields.leftOut);
    if (outcome.decoded.fields.unusableProfileLeftOut != 0) {
        const std::string note = userText("unusable colour profile left out");
        // Both notes read as one: "metadata over 8 MiB left out: comment; unusable colour profile
        // left out".
        m_readNote = m_readNote.empty() ? note : m_readNote + "; " + note;
    }
}

Magick::Image& Image::magick()
{
    if (m_loaded && holdsSamples()) {
        fillPixels(m_magick);
        // Set after the fill has succeeded: if fillPixels() throws, the image still counts as held
        // in samples. From then on the maps are part of the pixels and must not be applied again.
        m_filled = true;
    }
    if (m_loaded) {
        m_magick.modifyImage();
        return m_magick;
    }
    // A file that could not be read is tried again.
    if (m_file.IsOk() && !m_file.GetFullName().empty()) {
        read();
    }
    // Without a file, or when the new read fails too, this image has no pixels; callers tell by
    // isLoaded().
    return m_magick;
}

Magick::Image& Image::attributes()
{
    if (holdsSamples()) {
        // Made private as in magick(), so that a changed attribute does not reach copies of the
        // header.
        m_magick.modifyImage();
        return m_magick;
    }
    return magick();
}

// Appends in the order the jobs ran, which matters because point maps do not commute in general.
// The samples themselves stay as read.
void Image::mapSamples(std::vector<PixelMap> maps)
{
    for (PixelMap& map : maps) {
        m_sampleMaps.push_back(std::move(map));
    }
}

void Image::fillPixels(Magick::Image& header) const
{
    // Samples belong to pixels by position, so a header that was resized or cropped meanwhile
    // cannot take them.
    if (header.columns() != m_samples->columns() || header.rows() != m_samples->rows()) {
        throw Magick::ErrorImage("the image's pixels were needed after its size changed");
    }
    fillFromSamples(header, *m_samples, m_sampleMaps);
}

void Image::adopt(const reader::ImageFields& fields)
{
    maxValue = fields.maxValue;
    density = fields.density;
    m_sourceColorspace = static_cast<Magick::ColorspaceType>(fields.sourceColorspace);
    // Comes from the fields, since the working form no longer embeds it; the other two profiles
    // are still on the image.
    m_iccProfile = fields.iccProfile;
    m_exifProfile = m_magick.profile("EXIF");
    m_iptcProfile = m_magick.profile("IPTC");
    // A reduced read brings less than the file declares.
    m_fileColumns = std::max<std::uint64_t>(fields.fileColumns, m_magick.columns());
    // A 6000 x 4000 file decoded to 750 x 500 keeps 6000 x 4000; a declared size of 0 gives way to
    // the decoded one.
    m_fileRows = std::max<std::uint64_t>(fields.fileRows, m_magick.rows());
}

void Image::prepareLoaded()
{
    reader::ImageFields fields;
    fields.fileColumns = m_fileColumns;
    fields.fileRows = m_fileRows;
    prepareWorkingForm(m_magick, fields);
    adopt(fields);
    if (fields.unusableProfileLeftOut != 0) {
        const std::string note = userText("unusable colour profile left out");
        m_readNote = m_readNote.empty() ? note : m_readNote + "; " + note;
    }
}

void Image::addChild(Image* child)
{
    Image* copy = child->clone();
    // Index and parent are set after cloning, because clone() copies those of the child passed in.
    // The size before the append is the new child's place.
    copy->m_childIndex = static_cast<int>(m_children.size());
    copy->m_parent = this;
    m_children.push_back(copy);
}

// Goes depth first in child order, so the leaves come out from left to right.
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
    // An image without children is its own leaf and keeps the leaf index it has.
    if (list.empty()) {
        list.push_back(this);
        return list;
    }
    for (size_t i = 0; i < list.size(); ++i) {
        // Numbered anew by each call: with children A (holding A1 and A2) and B, A1 gets 0, A2
        // gets 1 and B gets 2. Indices given earlier are out of date once the tree changes.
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
    // Comes before m_loaded is looked at, since it may read a failed file again. It also turns
    // held samples into pixels, so the copy needs neither samples nor maps.
    Magick::Image& m = magick();
    // The copy of a file that could not be read stays unloaded: the library
    // never gets an image without pixels to work on.
    Image* copy = m_loaded ? new Image(m) : new Image();
    copy->m_file = m_file;
    copy->m_childIndex = m_childIndex;
    copy->m_leafIndex = m_leafIndex;
    // The copy names the same parent but is not in its list: the caller owns it unless addChild()
    // made it.
    copy->m_parent = m_parent;
    copy->maxValue = maxValue;
    copy->density = density;
    // The constructor has prepared the copy from an image already in working form, so what the
    // file once declared is put back from the original here and below.
    copy->m_sourceColorspace = m_sourceColorspace;
    copy->m_iccProfile = m_iccProfile;
    copy->m_exifProfile = m_exifProfile;
    copy->m_iptcProfile = m_iptcProfile;
    copy->m_errorText = m_errorText;
    copy->m_readFailure = m_readFailure;
    copy->m_readNote = m_readNote;
    copy->m_reduction = m_reduction;
    copy->m_readIdentity = m_readIdentity;
    copy->m_fileColumns = m_fileColumns;
    copy->m_fileRows = m_fileRows;
    for (Image* child : m_children) {
        // Clones once more, so the copy gets a subtree of its own, with parents and indices set
        // anew.
        copy->addChild(child);
    }
    return copy;
}

wxImage Image::toWxImage()
{
    if (holdsSamples()) {
        // Called for its effect: the code below uses m_magick directly and needs its pixels there.
        magick();
    }
    // The screen shows what a colour-managed viewer of the written file
    // shows: numbers that the photo's own profile describes are turned into
    // sRGB for it, and a photo stands upright by its orientation, on a copy
    // (the image keeps its numbers and its turn for the jobs).
    const Magick::OrientationType orientation = m_loaded ? m_magick.orientation() : Magick::UndefinedOrientation;
    const bool turned = isTurnedOrientation(orientation);
    if (m_loaded && (m_iccProfile.length() > 0 || turned)) {
        const MagickWork work;
        // Shares the pixels until the conversion or the turn changes them, which then happens on a
        // private copy.
        Magick::Image shown = m_magick;
        if (m_iccProfile.length() > 0) {
            convertToSrgb(shown, m_sourceColorspace, m_iccProfile);
        }
        if (turned) {
            shown.autoOrient();
        }
        return magickToWxImage(shown);
    }
    return magickToWxImage(magick());
}

cv::Mat Image::toCvMat()
{
    return magickToCvMat(magick());
}

// Taken by value, so the change of colour space stays with this copy.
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
    // Not cleared first, as the export writes each pixel.
    wxImage out(static_cast<int>(width), static_cast<int>(height), false);
    // The export scales every quantum to 8 bits itself; the image's depth
    // tag is no proof of the sample size on an HDRI build.
    image.write(0, 0, width, height, "RGB", Magick::CharPixel, out.GetData());
    // The toolkit keeps alpha in a plane of its own, hence a second export.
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
    // Rows come before columns here. A newly made matrix has no gaps between rows, as the packed
    // export needs; alpha is not carried over.
    cv::Mat mat(static_cast<int>(height), static_cast<int>(width), CV_8UC3);
    if (width > 0 && height > 0) {
        Magick::Image source(image);  // shares the pixels; the export needs a mutable image
        source.write(0, 0, width, height, "BGR", Magick::CharPixel, mat.data);
    }
    return mat;
}

Magick::Color magickFromWxColour(const wxColour& colour)
{
    // Multiplying by 257 spreads 8 bits over 16 exactly: 0 stays 0, 128 becomes 32896 and 255
    // becomes 65535.
    return Magick::Color(static_cast<Magick::Quantum>(colour.Red() * 257),
                         static_cast<Magick::Quantum>(colour.Green() * 257),
                         static_cast<Magick::Quantum>(colour.Blue() * 257));
}

Magick::Image magickFromWxImage(const wxImage& image)
{
    ensureMagickInitialized();
    // The colour plane alone is read; an alpha plane of the toolkit's image is not carried over.
    return Magick::Image(static_cast<size_t>(image.GetWidth()), static_cast<size_t>(image.GetHeight()), "RGB",
                         Magick::CharPixel, image.GetData());
}

Magick::Image magickFromCvMat(const cv::Mat& mat)
{
    ensureMagickInitialized();
    const bool colour = mat.channels() == 3;
    // The import reads packed bytes, so the matrix must be 8-bit and continuous, not a region cut
    // from a wider one. Without three channels it is read as having one.
    Magick::Image image(static_cast<size_t>(mat.cols), static_cast<size_t>(mat.rows), colour ? "BGR" : "R",
                        Magick::CharPixel, mat.data);
    if (!colour) {
        // The single channel was read in as red alone; separating red makes a grey image of it.
        image.channel(MagickCore::RedChannel);
    }
    return image;
}
