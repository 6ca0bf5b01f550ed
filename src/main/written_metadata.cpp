// SPDX-License-Identifier: GPL-3.0-or-later
#include "main/written_metadata.h"

#include <cstring>
#include <mutex>
#include <stdexcept>
#include <strings.h>
#include <vector>

#include <exiv2/exiv2.hpp>

#include "main/magick_setup.h"
#include "main/read_limits.h"

namespace {

std::mutex& xmpToolkitMutex()
{
    static std::mutex mutex;
    return mutex;
}

void lockXmpToolkit(void*, bool lock)
{
    if (lock) {
        xmpToolkitMutex().lock();
    } else {
        xmpToolkitMutex().unlock();
    }
}

// The XMP toolkit is started once, before any thread uses it, and the
// library's complaints about odd records stay out of the program's output:
// a failure that matters is thrown.
void startExiv2()
{
    static std::once_flag once;
    std::call_once(once, [] {
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
        Exiv2::XmpParser::initialize(&lockXmpToolkit, nullptr);
    });
}

// The library keeps the EXIF block as a JPEG carries it, behind its "Exif"
// header; other readers give the bare TIFF structure.
const char exifHeader[] = {'E', 'x', 'i', 'f', 0, 0};

size_t exifHeaderLength(const Magick::Blob& blob)
{
    return blob.length() >= sizeof exifHeader && std::memcmp(blob.data(), exifHeader, sizeof exifHeader) == 0
               ? sizeof exifHeader
               : 0;
}

bool decodeExif(Exiv2::ExifData& exif, Exiv2::ByteOrder& order, const Magick::Blob& blob)
{
    const size_t header = exifHeaderLength(blob);
    if (blob.length() <= header) {
        return false;
    }
    try {
        order = Exiv2::ExifParser::decode(exif, static_cast<const Exiv2::byte*>(blob.data()) + header,
                                          static_cast<uint32_t>(blob.length() - header));
    } catch (const Exiv2::AnyError&) {
        return false;
    }
    return order != Exiv2::invalidByteOrder && !exif.empty();
}

// Sets each of the keys that the record holds to the value; true when one was.
template <class Data, class Key>
bool setPresent(Data& data, std::initializer_list<const char*> keys, const Exiv2::Value& value)
{
    bool set = false;
    for (const char* key : keys) {
        const auto found = data.findKey(Key(key));
        if (found != data.end()) {
            found->setValue(&value);
            set = true;
        }
    }
    return set;
}

// The library's own copies of EXIF fields among the image's properties,
// which a PNG writer puts into text chunks: those of the thumbnail go, the
// size and orientation follow the pixels. Only properties already there are
// touched: asking for one would make the library parse every field into one.
void followExifProperties(Magick::Image& image, Magick::OrientationType orientation)
{
    image.modifyImage();
    MagickCore::Image* raw = image.image();
    std::vector<std::string> names;
    MagickCore::ResetImagePropertyIterator(raw);
    for (const char* name = MagickCore::GetNextImageProperty(raw); name != nullptr;
         name = MagickCore::GetNextImageProperty(raw)) {
        names.push_back(name);
    }
    for (const std::string& name : names) {
        std::string value;
        if (strncasecmp(name.c_str(), "exif:thumbnail:", 15) == 0) {
            MagickCore::DeleteImageProperty(raw, name.c_str());
            continue;
        }
        if (strcasecmp(name.c_str(), "exif:PixelXDimension") == 0) {
            value = std::to_string(image.columns());
        } else if (strcasecmp(name.c_str(), "exif:PixelYDimension") == 0) {
            value = std::to_string(image.rows());
        } else if (strcasecmp(name.c_str(), "exif:Orientation") == 0 && orientation != Magick::UndefinedOrientation) {
            value = std::to_string(static_cast<int>(orientation));
        } else {
            continue;
        }
        MagickCore::SetImageProperty(raw, name.c_str(), value.c_str());
    }
}

// The EXIF block as it is to be written: no thumbnail (it shows the pixels
// that were read), the orientation and size of the pixels written.
void followExif(Magick::Image& image, Exiv2::ExifData& exif, Exiv2::ByteOrder order, const Magick::Blob& blob,
                Magick::OrientationType orientation)
{
    Exiv2::ExifThumb(exif).erase();
    if (orientation != Magick::UndefinedOrientation) {
        const auto present = exif.findKey(Exiv2::ExifKey("Exif.Image.Orientation"));
        if (present != exif.end() || isTurnedOrientation(orientation)) {
            exif["Exif.Image.Orientation"] = static_cast<uint16_t>(orientation);
        }
    }
    setPresent<Exiv2::ExifData, Exiv2::ExifKey>(exif, {"Exif.Photo.PixelXDimension", "Exif.Image.ImageWidth"},
                                                Exiv2::ULongValue(static_cast<uint32_t>(image.columns())));
    setPresent<Exiv2::ExifData, Exiv2::ExifKey>(exif, {"Exif.Photo.PixelYDimension", "Exif.Image.ImageLength"},
                                                Exiv2::ULongValue(static_cast<uint32_t>(image.rows())));
    Exiv2::Blob encoded;
    Exiv2::ExifParser::encode(encoded, order, exif);
    std::string bytes(static_cast<const char*>(blob.data()), exifHeaderLength(blob));
    bytes.append(reinterpret_cast<const char*>(encoded.data()), encoded.size());
    image.profile("EXIF", Magick::Blob(bytes.data(), bytes.size()));
    followExifProperties(image, orientation);
}

// The XMP packet's copies of the same fields, where it has them.
void followXmp(Magick::Image& image, Magick::OrientationType orientation)
{
    const Magick::Blob blob = image.profile("XMP");
    const std::string packet(static_cast<const char*>(blob.data()), blob.length());
    bool mentioned = false;
    for (const char* name : {"Orientation", "PixelXDimension", "PixelYDimension", "ImageWidth", "ImageLength"}) {
        mentioned = mentioned || packet.find(name) != std::string::npos;
    }
    Exiv2::XmpData xmp;
    if (!mentioned || Exiv2::XmpParser::decode(xmp, packet) != 0) {
        return;
    }
    bool changed = false;
    if (orientation != Magick::UndefinedOrientation) {
        changed = setPresent<Exiv2::XmpData, Exiv2::XmpKey>(
            xmp, {"Xmp.tiff.Orientation"}, Exiv2::XmpTextValue(std::to_string(static_cast<int>(orientation))));
    }
    changed = setPresent<Exiv2::XmpData, Exiv2::XmpKey>(xmp, {"Xmp.exif.PixelXDimension", "Xmp.tiff.ImageWidth"},
                                                        Exiv2::XmpTextValue(std::to_string(image.columns()))) ||
              changed;
    changed = setPresent<Exiv2::XmpData, Exiv2::XmpKey>(xmp, {"Xmp.exif.PixelYDimension", "Xmp.tiff.ImageLength"},
                                                        Exiv2::XmpTextValue(std::to_string(image.rows()))) ||
              changed;
    std::string encoded;
    if (changed && Exiv2::XmpParser::encode(encoded, xmp) == 0) {
        image.profile("XMP", Magick::Blob(encoded.data(), encoded.size()));
    }
}

// Where a viewer reads the orientation from the file's EXIF.
bool carriesOrientation(const std::string& format)
{
    return format == "JPEG" || format == "TIFF";
}

// The formats whose files the image library writes without some of the
// metadata they hold: EXIF in a TIFF; EXIF and XMP in a Photoshop file; all
// of it in a JPEG 2000 file. JPEG and PNG files get all three from it; BMP,
// GIF and Targa files hold none.
bool leftOutByTheWriter(const std::string& format)
{
    return format == "TIFF" || format == "PSD" || format == "JP2";
}

// The fields of a TIFF's first directory that point to the others: the
// writer makes them.
bool isPointer(const Exiv2::Exifdatum& datum)
{
    return datum.groupName() == "Image" &&
           (datum.tag() == 0x8769 || datum.tag() == 0x8825 || datum.tag() == 0xa005 || datum.tag() == 0x014a);
}

} // namespace

std::string writtenFormat(const Magick::Image& image, const std::string& path)
{
    static const std::pair<const char*, const char*> extensions[] = {
        {"jpg", "JPEG"}, {"jpeg", "JPEG"}, {"jpe", "JPEG"}, {"tif", "TIFF"}, {"tiff", "TIFF"}, {"png", "PNG"},
        {"jp2", "JP2"},  {"psd", "PSD"},   {"bmp", "BMP"},  {"gif", "GIF"},  {"tga", "TGA"},
    };
    const size_t slash = path.rfind('/');
    const size_t dot = path.rfind('.');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash + 1)) {
        for (const auto& extension : extensions) {
            if (strcasecmp(path.c_str() + dot + 1, extension.first) == 0) {
                return extension.second;
            }
        }
    }
    return image.magick();
}

namespace {

// The image's own orientation, else (an operation made a new image) the
// camera's record.
Magick::OrientationType orientationOf(const Magick::Image& image, const Exiv2::ExifData& exif, bool exifRead)
{
    Magick::OrientationType orientation = image.orientation();
    if (orientation == Magick::UndefinedOrientation && exifRead) {
        const auto recorded = exif.findKey(Exiv2::ExifKey("Exif.Image.Orientation"));
        if (recorded != exif.end() && recorded->count() > 0) {
            const long value = recorded->toLong();
            if (value >= Magick::TopLeftOrientation && value <= Magick::LeftBottomOrientation) {
                orientation = static_cast<Magick::OrientationType>(value);
            }
        }
    }
    return orientation;
}

// Whether a file of the format, given the EXIF block it will carry, is to
// get its pixels turned upright.
bool turnsUpright(Magick::OrientationType orientation, const Magick::Blob& exif, const std::string& format)
{
    return isTurnedOrientation(orientation) && !(exif.length() > 0 && carriesOrientation(format));
}

} // namespace

bool turnsPixelsUpright(const Magick::Image& image, const std::string& path)
{
    startExiv2();
    Magick::Blob exifBlob = image.profile("EXIF");
    if (exifBlob.length() > imageMetadataBudget) {
        exifBlob = Magick::Blob();
    }
    Exiv2::ExifData exif;
    Exiv2::ByteOrder order = Exiv2::invalidByteOrder;
    const bool exifRead = exifBlob.length() > 0 && decodeExif(exif, order, exifBlob);
    return turnsUpright(orientationOf(image, exif, exifRead), exifBlob, writtenFormat(image, path));
}

WrittenMetadata::WrittenMetadata(Magick::Image& image, const std::string& path)
    : m_format(writtenFormat(image, path))
{
    startExiv2();
    // What the read of a file may bring, a write may carry: a block over it
    // (of an image made in memory) is left out, as the read leaves it out.
    for (const char* name : {"EXIF", "IPTC", "XMP"}) {
        if (image.profile(name).length() > imageMetadataBudget) {
            image.modifyImage();
            MagickCore::DeleteImageProfile(image.image(), name);
        }
    }
    const Magick::Blob exifBlob = image.profile("EXIF");
    Exiv2::ExifData exif;
    Exiv2::ByteOrder order = Exiv2::invalidByteOrder;
    const bool exifRead = exifBlob.length() > 0 && decodeExif(exif, order, exifBlob);

    Magick::OrientationType orientation = orientationOf(image, exif, exifRead);
    if (turnsUpright(orientation, exifBlob, m_format)) {
        image.orientation(orientation);
        image.autoOrient();
        orientation = Magick::TopLeftOrientation;
    }
    // The library writes the image's orientation into the EXIF block too.
    if (orientation != Magick::UndefinedOrientation) {
        image.orientation(orientation);
    }
    if (exifRead) {
        followExif(image, exif, order, exifBlob, orientation);
    }
    if (image.profile("XMP").length() > 0) {
        followXmp(image, orientation);
    }
    if (leftOutByTheWriter(m_format)) {
        m_exif = image.profile("EXIF");
        m_iptc = image.profile("IPTC");
        m_xmp = image.profile("XMP");
    }
}

void WrittenMetadata::complete(const std::string& written) const
{
    if (m_exif.length() == 0 && m_iptc.length() == 0 && m_xmp.length() == 0) {
        return;
    }
    try {
        // An absolute path is a file's (only a protocol's prefix names anything else).
        const auto file = Exiv2::ImageFactory::open(written, false);
        file->readMetadata();
        bool changed = false;
        Exiv2::ExifData exif;
        Exiv2::ByteOrder order = Exiv2::invalidByteOrder;
        if (m_exif.length() > 0 && decodeExif(exif, order, m_exif)) {
            // What the writer recorded of the pixels (size, samples, strips,
            // orientation) stands; the rest of the camera's record joins it.
            Exiv2::ExifData& into = file->exifData();
            for (const Exiv2::Exifdatum& datum : exif) {
                if (!isPointer(datum) && into.findKey(Exiv2::ExifKey(datum.key())) == into.end()) {
                    into.add(datum);
                    changed = true;
                }
            }
        }
        if (m_iptc.length() > 0 && file->iptcData().empty()) {
            Exiv2::IptcData iptc;
            if (Exiv2::IptcParser::decode(iptc, static_cast<const Exiv2::byte*>(m_iptc.data()),
                                          static_cast<uint32_t>(m_iptc.length())) == 0 &&
                !iptc.empty()) {
                file->setIptcData(iptc);
                changed = true;
            }
        }
        // Given as its fields: the Photoshop writer writes no packet given as it is.
        Exiv2::XmpData xmp;
        if (m_xmp.length() > 0 && file->xmpPacket().empty() && file->xmpData().empty() &&
            Exiv2::XmpParser::decode(xmp, std::string(static_cast<const char*>(m_xmp.data()), m_xmp.length())) == 0 &&
            !xmp.empty()) {
            file->setXmpData(xmp);
            changed = true;
        }
        if (changed) {
            file->writeMetadata();
        }
    } catch (const Exiv2::AnyError& e) {
        throw std::runtime_error(std::string("Unable to write the metadata: ") + e.what());
    }
}
