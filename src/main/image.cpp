#include "main/image.h"

#include <cmath>
#include <cstdlib>
#include <mutex>
#include <unistd.h>

#include <wx/colour.h>

#include "main/platform.h"

namespace {
std::once_flag magickOnce;
bool magickInitialized = false;
} // namespace

void initializeMagick()
{
    magickInitialized = true;
    // Our own policy raises Debian's tight resource limits (a 24 MP photo
    // would otherwise go to a disk cache); the system's coder denials stay.
    const std::string policyDir = resourcesDir() + "/magick";
    if (isRegularFile(policyDir + "/policy.xml")) {
        setenv("MAGICK_CONFIGURE_PATH", policyDir.c_str(), 1);
    }
    Magick::InitializeMagick("");
    const MagickCore::MagickSizeType unlimited = 0xFFFFFFFF80000000ULL;
    Magick::ResourceLimits::map(unlimited);
    Magick::ResourceLimits::area(unlimited);
    Magick::ResourceLimits::memory(unlimited);
    Magick::ResourceLimits::thread(1);
}

void ensureMagickInitialized()
{
    std::call_once(magickOnce, [] {
        if (!magickInitialized) {
            initializeMagick();
        }
    });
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

Image::Image(const Magick::Image& image)
{
    ensureMagickInitialized();
    m_loaded = true;
    m_magick = image;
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
    if (normalized.empty() || !isRegularFile(normalized) || access(normalized.c_str(), R_OK) != 0) {
        m_errorText = "Cannot find image";
        return;
    }
    m_file = wxFileName(fromUtf8(normalized));
    read();
}

void Image::read()
{
    // Only an absolute path of a regular file reaches the library: it reads
    // a "coder:" prefix as a coder choice, and a FIFO would block it forever.
    const std::string path = toUtf8(m_file.GetFullPath());
    if (!m_file.IsAbsolute() || !isRegularFile(path)) {
        m_errorText = "Cannot find image";
        return;
    }
    try {
        Magick::Image image;
        image.quiet(true);
        image.read(path);
        m_magick = image;
        m_loaded = true;
    } catch (const Magick::Error& e) {
        m_errorText = e.what();
    } catch (const Magick::Warning& e) {
        // A warning without an image is still a failed read.
        m_errorText = e.what();
    }
    if (m_loaded) {
        m_errorText.clear();
        prepareLoaded();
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

void Image::prepareLoaded()
{
    Magick::Image& m = m_magick;
    maxValue = 65535;
    const double xResolution = m.density().width();
    density = xResolution > 0 ? static_cast<int>(std::floor(xResolution + 0.5)) : 72;
    m_sourceColorspace = m.colorSpace();
    m_iccProfile = m.iccColorProfile();
    m_exifProfile = m.profile("EXIF");
    m_iptcProfile = m.profile("IPTC");
    if (m_iccProfile.length() > 0) {
        m.profile("ICC", Magick::Blob());
    }
    if (m.colorSpace() != Magick::sRGBColorspace) {
        m.colorSpace(Magick::sRGBColorspace);
    }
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
    Image* copy = new Image(m);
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
    for (Image* child : m_children) {
        copy->addChild(child);
    }
    return copy;
}

wxImage Image::toWxImage()
{
    return magickToWxImage(magick());
}

cv::Mat Image::toCvMat()
{
    return magickToCvMat(magick());
}

wxImage magickToWxImage(Magick::Image image)
{
    if (image.colorSpace() != Magick::sRGBColorspace) {
        image.colorSpace(Magick::sRGBColorspace);
    }
    const size_t width = image.columns();
    const size_t height = image.rows();
    wxImage out(static_cast<int>(width), static_cast<int>(height), false);
    if (width == 0 || height == 0) {
        return out;
    }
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
