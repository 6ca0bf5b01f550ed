// SPDX-License-Identifier: GPL-3.0-or-later
#include "reader/decode.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>
#include <cstdint>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "main/magick_setup.h"
#include "reader/jpeg_samples.h"

namespace {

// Pings the first frame of the file behind the descriptor, reading only
// what its reader needs of it, through a mapping of the file (the library
// would copy a stream it is handed into a file of its own first). A file
// cut short under the mapping ends this process, which is the ping's
// failure.
void pingDescriptor(Magick::Image& image, int fd, const std::string& name)
{
    struct stat status;
    if (fstat(fd, &status) != 0 || status.st_size <= 0) {
        throw Magick::ErrorBlob("Unable to open the file");
    }
    const size_t length = static_cast<size_t>(status.st_size);
    void* mapped = mmap(nullptr, length, PROT_READ, MAP_PRIVATE, fd, 0);
    if (mapped == MAP_FAILED) {
        throw Magick::ErrorBlob("Unable to open the file");
    }
    MagickCore::ImageInfo* info = MagickCore::CloneImageInfo(image.imageInfo());
    std::snprintf(info->filename, sizeof info->filename, "%s", name.c_str());
    MagickCore::ExceptionInfo* exception = MagickCore::AcquireExceptionInfo();
    MagickCore::Image* pinged = MagickCore::PingBlob(info, mapped, length, exception);
    MagickCore::DestroyImageInfo(info);
    munmap(mapped, length);
    if (pinged != nullptr) {
        // Frames past the first are not wanted.
        MagickCore::DestroyImageList(MagickCore::SplitImageList(pinged));
        image = Magick::Image(pinged);
    }
    // It destroys the exception when it throws it.
    Magick::throwException(exception, false);
    MagickCore::DestroyExceptionInfo(exception);
}

// Reads the first frame of the source into image, its header only or with
// its pixels; returns why that failed, empty on success. Warnings are thrown
// to be looked at: corrupt data fails the read, other warnings leave it
// good. A read that brings no pixels has failed too.
std::string readFirstFrame(Magick::Image& image, const ReadSource& source, bool headerOnly)
{
    std::string warning;
    image.quiet(false);
    image.subImage(0);
    image.subRange(1);
    if (source.isCopy() && !source.format.empty()) {
        image.magick(source.format);
    } else if (!source.name.empty()) {
        image.fileName(source.name);
    }
    try {
        const Magick::Blob& bytes = source.isCopy() ? source.copy : source.whole;
        if (source.isCopy() || source.held) {
            if (headerOnly) {
                image.ping(bytes);
            } else {
                image.read(bytes);
            }
        } else {
            pingDescriptor(image, source.fd, source.name);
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
    // Before anything looks up the texts.
    image.modifyImage();
    dropEvaluatedTexts(image.image());
    return std::string();
}

// The first bytes of the source.
std::string firstBytes(const ReadSource& source, size_t count)
{
    if (source.held) {
        return std::string(static_cast<const char*>(source.whole.data()), std::min(count, source.whole.length()));
    }
    std::string bytes(count, '\0');
    const ssize_t got = source.fd >= 0 ? pread(source.fd, &bytes[0], count, 0) : -1;
    bytes.resize(got > 0 ? static_cast<size_t>(got) : 0);
    return bytes;
}

// The format a file's content (or, where its content tells nothing, its
// name) chooses, when the program does not read it, which the library names
// only in its text; empty for every other failure.
std::string unsupportedFormat(const ReadSource& source, const std::string& error)
{
    std::string format;
    for (const std::string told : {"not allowed by the security policy `", "no decode delegate for this image format `"}) {
        const size_t at = error.find(told);
        const size_t end = at == std::string::npos ? at : error.find('\'', at + told.size());
        if (end != std::string::npos) {
            format = error.substr(at + told.size(), end - at - told.size());
        }
    }
    if (format == "HEIC") {
        // One reader serves HEIF and AVIF files, whose type box tells them apart.
        const std::string box = firstBytes(source, 12);
        const std::string brand = box.size() == 12 && box.compare(4, 4, "ftyp") == 0 ? box.substr(8, 4) : "";
        if (brand == "avif" || brand == "avis") {
            format = "AVIF";
        }
    }
    return format;
}

// The format the library chooses for the first bytes of a file of the name.
std::string libraryFormat(const std::string& name, const std::string& head)
{
    MagickCore::ImageInfo* info = MagickCore::AcquireImageInfo();
    MagickCore::ExceptionInfo* exception = MagickCore::AcquireExceptionInfo();
    MagickCore::CopyMagickString(info->filename, name.c_str(), MagickPathExtent);
    MagickCore::SetImageInfoBlob(info, head.data(), head.size());
    MagickCore::SetImageInfo(info, 0, exception);
    const std::string format = info->magick;
    MagickCore::DestroyExceptionInfo(exception);
    MagickCore::DestroyImageInfo(info);
    return format;
}

// Whether the program does not read the format: the policy denies it, or
// the library has no reader for it.
bool isDenied(const std::string& format)
{
    if (format.empty()) {
        return false;
    }
    MagickCore::ExceptionInfo* exception = MagickCore::AcquireExceptionInfo();
    const MagickCore::MagickInfo* coder = MagickCore::GetMagickInfo(format.c_str(), exception);
    MagickCore::DestroyExceptionInfo(exception);
    return MagickCore::IsRightsAuthorized(MagickCore::CoderPolicyDomain, MagickCore::ReadPolicyRights,
                                          format.c_str()) == MagickCore::MagickFalse ||
           coder == nullptr || MagickCore::GetImageDecoder(coder) == nullptr;
}

// The format the library chooses for the source by its first bytes and its
// name, when the program does not read it: the policy denies it, or the
// library has no reader for it; empty otherwise. Known before any reader
// runs, and for formats whose readers would first copy the file elsewhere.
std::string deniedFormat(const ReadSource& source)
{
    if (source.isCopy()) {
        return std::string();
    }
    const std::string format = libraryFormat(source.name, firstBytes(source, 64 << 10));
    return isDenied(format) ? format : std::string();
}

// The bytes of the source from the offset; fewer where it ends.
std::string bytesAt(const ReadSource& source, std::uint64_t offset, size_t count)
{
    if (source.held) {
        const std::uint64_t length = source.whole.length();
        if (offset >= length) {
            return std::string();
        }
        return std::string(static_cast<const char*>(source.whole.data()) + offset,
                           static_cast<size_t>(std::min<std::uint64_t>(count, length - offset)));
    }
    std::string bytes(count, '\0');
    const ssize_t got = source.fd >= 0 ? pread(source.fd, &bytes[0], count, static_cast<off_t>(offset)) : -1;
    bytes.resize(got > 0 ? static_cast<size_t>(got) : 0);
    return bytes;
}

// Whether a file of the TIFF layout is a camera's raw data, as DNG and most
// cameras' files are: a DNG version, an image of colour-filter-array or
// linear raw samples in any of its first directories or their
// subdirectories, or a Canon CR2's mark.
bool tiffHoldsCameraRaw(const ReadSource& source)
{
    const std::string head = bytesAt(source, 0, 16);
    if (head.size() < 8) {
        return false;
    }
    const bool little = head.compare(0, 4, std::string("II*\0", 4)) == 0;
    if (!little && head.compare(0, 4, std::string("MM\0*", 4)) != 0) {
        return false;
    }
    if (head.size() >= 10 && head.compare(8, 2, "CR") == 0) {
        return true;
    }
    const auto number = [little](const std::string& bytes, size_t at, size_t width) {
        std::uint64_t value = 0;
        for (size_t i = 0; i < width; ++i) {
            const std::uint64_t byte = static_cast<unsigned char>(bytes[at + (little ? width - 1 - i : i)]);
            value = (value << 8) | byte;
        }
        return value;
    };
    std::vector<std::uint64_t> directories{number(head, 4, 4)};
    const size_t mostDirectories = 16;
    for (size_t d = 0; d < directories.size() && d < mostDirectories; ++d) {
        const std::string countBytes = bytesAt(source, directories[d], 2);
        if (countBytes.size() < 2) {
            continue;
        }
        const size_t entries = std::min<size_t>(number(countBytes, 0, 2), 1024);
        const std::string table = bytesAt(source, directories[d] + 2, entries * 12 + 4);
        const size_t whole = std::min(entries, table.size() / 12);
        for (size_t e = 0; e < whole; ++e) {
            const size_t at = e * 12;
            const std::uint64_t tag = number(table, at, 2);
            const std::uint64_t type = number(table, at + 2, 2);
            const std::uint64_t count = number(table, at + 4, 4);
            const std::uint64_t value = type == 3 ? number(table, at + 8, 2) : number(table, at + 8, 4);
            if (tag == 50706 || (tag == 262 && (value == 32803 || value == 34892))) {
                return true;
            }
            if (tag == 330 && count > 0) {
                // SubIFDs: one offset in the entry itself, more behind it.
                const size_t subs = static_cast<size_t>(std::min<std::uint64_t>(count, 8));
                const std::string offsets = subs == 1 ? table.substr(at + 8, 4) : bytesAt(source, value, subs * 4);
                for (size_t i = 0; i + 4 <= offsets.size(); i += 4) {
                    directories.push_back(number(offsets, i, 4));
                }
            }
        }
        if (table.size() >= whole * 12 + 4 && whole == entries) {
            const std::uint64_t next = number(table, whole * 12, 4);
            if (next != 0) {
                directories.push_back(next);
            }
        }
    }
    return false;
}

bool refused(reader::Refusal& refusal, std::uint64_t& columns, std::uint64_t& rows, std::uint64_t c,
             std::uint64_t r, std::uint64_t readBytes)
{
    if (!imageSizeAdmitted(c, r, readBytes)) {
        refusal = reader::Refusal::TooLarge;
        columns = c;
        rows = r;
        return true;
    }
    return false;
}

// The factor of two by which a JPEG 2000 file is decoded reduced so that
// it still gives at least the size wanted.
int reductionFactor(std::uint64_t columns, std::uint64_t rows, std::uint64_t leastColumns, std::uint64_t leastRows)
{
    int factor = 0;
    while (factor < 5 && (columns >> (factor + 1)) >= leastColumns && (rows >> (factor + 1)) >= leastRows) {
        ++factor;
    }
    return factor;
}

} // namespace

std::string decodeName(const ReadSource& source, const std::string& extension)
{
    const std::string named = extension.empty() ? std::string() : "file." + extension;
    if (named.empty() || source.isCopy()) {
        return named;
    }
    // Files are told by their content: a name of a format the program does
    // not read (a camera's .nef, .dng) refuses the file only when its
    // content is not one the program reads, or is a camera's raw data.
    const std::string head = firstBytes(source, 64 << 10);
    if (!isDenied(libraryFormat(named, head))) {
        return named;
    }
    const std::string content = libraryFormat("file", head);
    if (content.empty() || isDenied(content) || (content == "TIFF" && tiffHoldsCameraRaw(source))) {
        return named;
    }
    return "file";
}

FileHeader readHeader(const ReadSource& source)
{
    FileHeader header;
    Magick::Image image;
    const std::string denied = deniedFormat(source);
    header.error = denied.empty() ? readFirstFrame(image, source, true)
                                  : "no decode delegate for this image format `" + denied + "'";
    header.format = unsupportedFormat(source, header.error);
    if (!header.format.empty()) {
        header.refusal = reader::Refusal::Unsupported;
    }
    header.columns = image.columns();
    header.rows = image.rows();
    if (!header.error.empty()) {
        return header;
    }
    header.coder = image.magick();
    // The header tells the form the reader gives: one other than full
    // colour in sRGB is converted as it is read. An icon's header does not
    // tell the form of its entry.
    header.converted = image.classType() == Magick::PseudoClass || image.colorSpace() != Magick::sRGBColorspace ||
                       image.magick() == "ICO";
    header.layerBytes = psdLayerReadBytes(source);
    if (refused(header.refusal, header.refusedColumns, header.refusedRows, header.columns, header.rows,
                readPeakBytes(header.columns, header.rows, header.converted))) {
        return header;
    }
    // What its reader holds for a layered file's layers is refused as its
    // image would be.
    if (header.layerBytes > imageMemoryBudget()) {
        header.refusal = reader::Refusal::TooLarge;
        header.refusedColumns = header.columns;
        header.refusedRows = header.rows;
        return header;
    }
    if (!holdsDeclaredSize(source, image)) {
        header.refusal = reader::Refusal::TooSmall;
        header.refusedColumns = header.columns;
        header.refusedRows = header.rows;
        return header;
    }
    header.dataCheck = needsDataCheck(header.columns, header.rows, sourceBytes(source), header.coder);
    return header;
}

DecodedFile decodeFile(const ReadSource& source, const FileHeader& header, const reader::Request& request)
{
    DecodedFile decoded;
    const std::string& format = header.coder;
    const bool jpeg2000 = format == "JP2" || format == "J2K" || format == "JPC" || format == "JPX";
    // Only a reduction by half or more is asked for: the reader would
    // enlarge an image smaller than the size given.
    const bool reduced = request.leastColumns > 0 && request.leastRows > 0 &&
                         header.columns >= 2 * request.leastColumns && header.rows >= 2 * request.leastRows;
    Magick::Image image;
    if (reduced && jpeg2000) {
        image.defineValue("jp2", "reduce-factor",
                          std::to_string(reductionFactor(header.columns, header.rows, request.leastColumns,
                                                         request.leastRows)));
    } else if (reduced) {
        image.defineValue("jpeg", "size",
                          std::to_string(request.leastColumns) + "x" + std::to_string(request.leastRows));
    }
    // A colour JPEG read whole for samples: its header by the library, its
    // pixels by the JPEG library as the library would have them decoded.
    if (request.samples != 0 && request.reduction == reader::Reduction::None && !reduced && format == "JPEG" &&
        (source.isCopy() || source.held)) {
        // (Metadata over the budget may take the pixels with it.)
        if (readFirstFrame(image, source, true).empty() && image.colorSpace() == Magick::sRGBColorspace &&
            image.depth() == 8 && !leavesOutMetadata(image)) {
            const Magick::Blob& bytes = source.isCopy() ? source.copy : source.whole;
            decoded.samples = decodeJpegSamples(static_cast<const unsigned char*>(bytes.data()), bytes.length(),
                                                image.columns(), image.rows());
        }
        if (decoded.samples == nullptr) {
            image = Magick::Image();
        }
    }
    if (decoded.samples == nullptr) {
        decoded.error = readFirstFrame(image, source, false);
    }
    if (!decoded.error.empty() && reduced && jpeg2000) {
        // A code stream of fewer resolutions than the reduction asked for
        // is decoded whole.
        image = Magick::Image();
        decoded.error = readFirstFrame(image, source, false);
    }
    if (!decoded.error.empty()) {
        return decoded;
    }
    // A header may understate what the read then brings.
    if (refused(decoded.refusal, decoded.refusedColumns, decoded.refusedRows, image.columns(), image.rows(), 0)) {
        decoded.error = "Image too large";
        return decoded;
    }
    image.quiet(true);
    image.subRange(0);
    decoded.fields.leftOut = source.leftOut;
    for (const std::string& name : leaveOutMetadata(image)) {
        decoded.fields.leftOut.push_back(name);
    }
    // A reduced decode brings less than the header declares, a header that
    // understates brings more.
    decoded.fields.fileColumns = std::max<std::uint64_t>(header.columns, image.columns());
    decoded.fields.fileRows = std::max<std::uint64_t>(header.rows, image.rows());
    try {
        prepareWorkingForm(image, decoded.fields);
        // What leaves the reader is full colour: the program takes no
        // colour map and no index from it.
        if (image.classType() != Magick::DirectClass) {
            image.classType(Magick::DirectClass);
            // The pixel cache drops its index only when it is synced again.
            MagickCore::SetImageStorageClass(image.image(), MagickCore::DirectClass);
        }
        // A view's picture stands upright: the geometry is the upright
        // picture's, and the reduced one is turned once it is small.
        const bool upright = request.upright != 0 && request.reduction != reader::Reduction::None;
        const bool across = upright && isAcrossOrientation(image.orientation());
        const std::uint64_t columns = across ? decoded.fields.fileRows : decoded.fields.fileColumns;
        const std::uint64_t rows = across ? decoded.fields.fileColumns : decoded.fields.fileRows;
        Magick::Geometry size = scaledSize(columns, rows, request.geometry);
        if (across) {
            size = Magick::Geometry(size.height(), size.width());
            size.aspect(true);
        }
        switch (request.reduction) {
        case reader::Reduction::Scale:
            image.scale(size);
            break;
        case reader::Reduction::Thumbnail:
            image.thumbnail(size);
            break;
        case reader::Reduction::Resize:
            image.resize(size);
            break;
        case reader::Reduction::None:
            break;
        }
        if (upright && isTurnedOrientation(image.orientation())) {
            image.autoOrient();
        }
    } catch (const Magick::Exception& e) {
        // The conversion into the working form can fail as a read does (the
        // memory the reader may have exhausted).
        decoded.error = cleanMagickText(e.what());
        return decoded;
    }
    decoded.image = image;
    return decoded;
}
