#include "main/read_limits.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <wx/intl.h>
#include <zlib.h>

#include "main/platform.h"

namespace {

// Reads a file at any offset through a window of its bytes, so that a walk
// over many small chunks costs few calls.
class FileReader
{
public:
    explicit FileReader(const std::string& path) : m_fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
    ~FileReader()
    {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    FileReader(const FileReader&) = delete;
    FileReader& operator=(const FileReader&) = delete;

    // Up to count bytes from offset on; fewer at the end of the file.
    std::string bytes(std::uint64_t offset, size_t count)
    {
        if (offset < m_start || offset + count > m_start + m_window.size()) {
            m_start = offset;
            m_window.resize(std::max(count, window));
            m_window.resize(copy(offset, m_window.size(), &m_window[0]));
        }
        const size_t at = static_cast<size_t>(offset - m_start);
        return at < m_window.size() ? m_window.substr(at, count) : std::string();
    }

    // Copies up to count bytes from offset on to out; returns how many.
    std::uint64_t copy(std::uint64_t offset, std::uint64_t count, char* out) const
    {
        std::uint64_t copied = 0;
        while (m_fd >= 0 && copied < count) {
            const size_t piece = static_cast<size_t>(std::min<std::uint64_t>(count - copied, 1 << 30));
            const ssize_t got = ::pread(m_fd, out + copied, piece, static_cast<off_t>(offset + copied));
            if (got <= 0) {
                break;
            }
            copied += static_cast<std::uint64_t>(got);
        }
        return copied;
    }

private:
    static constexpr size_t window = 1 << 16;
    int m_fd;
    std::uint64_t m_start = 0;
    std::string m_window;
};

std::uint32_t bigEndian(const std::string& bytes, size_t at, int size)
{
    std::uint32_t value = 0;
    for (int i = 0; i < size; ++i) {
        value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    }
    return value;
}

// Bytes that the zlib stream of length bytes at offset inflates to, counted
// only until they pass limit.
std::uint64_t inflatedBytes(FileReader& file, std::uint64_t offset, std::uint64_t length, std::uint64_t limit)
{
    z_stream zlib{};
    if (inflateInit(&zlib) != Z_OK) {
        return 0;
    }
    unsigned char output[1 << 16];
    std::uint64_t inflated = 0;
    int status = Z_OK;
    for (std::uint64_t read = 0; read < length && status == Z_OK && inflated <= limit;) {
        const size_t piece = static_cast<size_t>(std::min<std::uint64_t>(length - read, 1 << 16));
        std::string input = file.bytes(offset + read, piece);
        if (input.empty()) {
            break;
        }
        read += input.size();
        zlib.next_in = reinterpret_cast<Bytef*>(&input[0]);
        zlib.avail_in = static_cast<uInt>(input.size());
        do {
            zlib.next_out = output;
            zlib.avail_out = sizeof output;
            status = inflate(&zlib, Z_NO_FLUSH);
            inflated += sizeof output - zlib.avail_out;
        } while (status == Z_OK && zlib.avail_out == 0 && inflated <= limit);
    }
    inflateEnd(&zlib);
    return inflated;
}

struct Block
{
    std::string name;
    // What it brings into memory.
    std::uint64_t bytes;
    // Where the chunk that holds it lies in the file.
    std::uint64_t offset;
    std::uint64_t length;
};

// The blocks of texts and profiles in a file made of PNG chunks; none for
// another file. A compressed block is counted only until it passes the budget.
std::vector<Block> chunkMetadata(FileReader& file, std::uint64_t fileBytes)
{
    std::vector<Block> blocks;
    const std::string signature = file.bytes(0, 8);
    const bool multiple = signature == std::string("\x8aMNG\r\n\x1a\n", 8);
    if (!multiple && signature != std::string("\x89PNG\r\n\x1a\n", 8) &&
        signature != std::string("\x8bJNG\r\n\x1a\n", 8)) {
        return blocks;
    }
    // Only the bytes the file had when its size was taken: it may be growing.
    for (std::uint64_t offset = 8; offset + 8 <= fileBytes;) {
        const std::string head = file.bytes(offset, 8);
        if (head.size() < 8) {
            break;
        }
        const std::uint64_t length = bigEndian(head, 0, 4);
        const std::string type = head.substr(4);
        // One image ends at IEND, a sequence of them at MEND.
        if (length > 0x7fffffff || type == "MEND" || (type == "IEND" && !multiple)) {
            break;
        }
        const std::uint64_t data = offset + 8;
        if (type == "tEXt" || type == "zTXt" || type == "iCCP" || type == "eXIf") {
            // A keyword of at most 79 bytes and its end, then a compression method for the compressed ones.
            const std::string start = file.bytes(data, static_cast<size_t>(std::min<std::uint64_t>(length, 81)));
            const size_t keyword = std::min(start.find('\0'), start.size());
            // The reader takes the length the chunk declares before it reads
            // it, also where the file ends first.
            std::uint64_t bytes = length;
            if (type == "zTXt" || type == "iCCP") {
                const std::uint64_t content = std::min<std::uint64_t>(keyword + 2, length);
                bytes = std::max(length, inflatedBytes(file, data + content, length - content, imageMetadataBudget));
            }
            const std::string name = type == "iCCP" ? "icc" : type == "eXIf" ? "exif" : start.substr(0, keyword);
            // A chunk cut short ends with the file.
            blocks.push_back(Block{name, bytes, offset, std::min<std::uint64_t>(12 + length, fileBytes - offset)});
        }
        offset = data + length + 4;
    }
    return blocks;
}

// The blocks that must go, largest first, so that the rest fit the budget.
std::vector<size_t> blocksOverBudget(const std::vector<std::uint64_t>& sizes)
{
    std::vector<size_t> order(sizes.size());
    std::uint64_t total = 0;
    for (size_t i = 0; i < sizes.size(); ++i) {
        order[i] = i;
        total += sizes[i];
    }
    std::stable_sort(order.begin(), order.end(), [&sizes](size_t a, size_t b) { return sizes[a] > sizes[b]; });
    std::vector<size_t> over;
    for (size_t i = 0; i < order.size() && total > imageMetadataBudget; ++i) {
        over.push_back(order[i]);
        total -= sizes[order[i]];
    }
    return over;
}

std::uint64_t fileSize(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
}

// Whether the JPEG is coded with Huffman codes, which take a bit at least
// for each block; arithmetic coding has no such bound.
bool isHuffmanJpeg(const std::string& path)
{
    FileReader file(path);
    for (std::uint64_t at = 2;;) {
        const std::string marker = file.bytes(at, 4);
        if (marker.size() < 4 || marker[0] != '\xff') {
            return false;
        }
        const unsigned code = static_cast<unsigned char>(marker[1]);
        if (code == 0xff) {
            at += 1;
        } else if (code == 0xda || code == 0xd9) {
            return false;
        } else if (code >= 0xc0 && code <= 0xcf && code != 0xc4 && code != 0xc8 && code != 0xcc) {
            return code < 0xc9;
        } else if (code == 0x01 || (code >= 0xd0 && code <= 0xd8)) {
            at += 2;
        } else {
            at += 2 + bigEndian(marker, 2, 2);
        }
    }
}

// The fewest bytes in which the format's best compression can hold columns
// x rows pixels of one bit each; 0 where no bound is known here.
double leastImageBytes(const ReadSource& source, const Magick::Image& pinged, double columns, double rows)
{
    const std::string format = pinged.magick();
    const Magick::CompressionType compression = pinged.compressType();
    const double rowBytes = std::ceil(columns / 8);
    // Deflate codes 258 bytes in two bits at best.
    const double deflated = 1032;
    if (format == "PNG") {
        // Each row begins with its filter byte.
        return rows * (rowBytes + 1) / deflated;
    }
    if (format == "GIF") {
        // Codes of two bits at least, each for a string of 4096 pixels at most.
        return columns * rows / 4096 / 4;
    }
    if (format == "JPEG") {
        // A bit at least for each 8 x 8 block of the first component.
        return isHuffmanJpeg(source.path) ? std::ceil(columns / 8) * std::ceil(rows / 8) / 8 : 0;
    }
    if (format == "PSD") {
        return rows * rowBytes / deflated;
    }
    if (format == "BMP") {
        // Its run-length codes can skip pixels or end the image early.
        return compression == Magick::NoCompression ? rows * rowBytes : 0;
    }
    if (format == "TGA") {
        // A byte a pixel at least; a run of 128 pixels in two bytes.
        return compression == Magick::NoCompression ? columns * rows
               : compression == Magick::RLECompression ? columns * rows / 64
                                                        : 0;
    }
    if (format != "TIFF") {
        return 0;
    }
    switch (compression) {
    case Magick::NoCompression:
        return rows * rowBytes;
    case Magick::RLECompression:
        // PackBits: 128 bytes in two.
        return rows * rowBytes / 64;
    case Magick::LZWCompression:
        // Codes of nine bits at least, each for 4096 bytes at most.
        return rows * rowBytes / 4096 * 9 / 8;
    case Magick::ZipCompression:
    case Magick::ZipSCompression:
        return rows * rowBytes / deflated;
    case Magick::FaxCompression:
    case Magick::Group4Compression:
        // A bit at least for each row.
        return rows / 8;
    default:
        return 0;
    }
}

} // namespace

ReadSource readSourceOf(const std::string& path)
{
    ReadSource source;
    source.path = path;
    FileReader file(path);
    const std::uint64_t size = fileSize(path);
    const std::vector<Block> blocks = chunkMetadata(file, size);
    std::vector<std::uint64_t> sizes;
    for (const Block& block : blocks) {
        sizes.push_back(block.bytes);
    }
    std::vector<size_t> over = blocksOverBudget(sizes);
    if (over.empty()) {
        return source;
    }
    // The file's bytes but those of the chunks left out, in file order.
    std::sort(over.begin(), over.end(), [&blocks](size_t a, size_t b) { return blocks[a].offset < blocks[b].offset; });
    std::uint64_t kept = size;
    for (size_t i : over) {
        kept -= blocks[i].length;
    }
    char* bytes = new char[kept];
    std::uint64_t from = 0;
    std::uint64_t filled = 0;
    for (size_t i = 0; i <= over.size(); ++i) {
        const std::uint64_t to = i < over.size() ? blocks[over[i]].offset : size;
        filled += file.copy(from, to - from, bytes + filled);
        if (i < over.size()) {
            from = blocks[over[i]].offset + blocks[over[i]].length;
            source.leftOut.push_back(blocks[over[i]].name);
        }
    }
    // The copy is the blob's own, without a second one in memory.
    source.copy.updateNoCopy(bytes, static_cast<size_t>(filled));
    return source;
}

std::vector<std::string> leaveOutMetadata(Magick::Image& image)
{
    image.modifyImage();
    MagickCore::Image* core = image.image();
    // Profiles first, then texts: their names, whether each is a profile, and its size.
    std::vector<std::string> names;
    std::vector<bool> profiles;
    std::vector<std::uint64_t> sizes;
    MagickCore::ResetImageProfileIterator(core);
    while (const char* name = MagickCore::GetNextImageProfile(core)) {
        names.push_back(name);
        profiles.push_back(true);
        sizes.push_back(MagickCore::GetStringInfoLength(MagickCore::GetImageProfile(core, name)));
    }
    MagickCore::ResetImagePropertyIterator(core);
    while (const char* name = MagickCore::GetNextImageProperty(core)) {
        const char* value = MagickCore::GetImageProperty(core, name);
        names.push_back(name);
        profiles.push_back(false);
        sizes.push_back(value != nullptr ? std::strlen(value) : 0);
    }
    std::vector<std::string> leftOut;
    for (size_t i : blocksOverBudget(sizes)) {
        if (profiles[i]) {
            MagickCore::DeleteImageProfile(core, names[i].c_str());
        } else {
            MagickCore::DeleteImageProperty(core, names[i].c_str());
        }
        leftOut.push_back(names[i]);
    }
    return leftOut;
}

std::string metadataNote(const std::vector<std::string>& leftOut)
{
    if (leftOut.empty()) {
        return std::string();
    }
    wxString names;
    for (const std::string& name : leftOut) {
        names += (names.empty() ? "" : ", ") + fromUtf8(name);
    }
    return toUtf8(wxString::Format(wxGetTranslation("metadata over %d MiB left out: %s"),
                                   static_cast<int>(imageMetadataBudget >> 20), names));
}

std::string implausibleSizeRefusal(const ReadSource& source, const Magick::Image& pinged)
{
    const double columns = static_cast<double>(pinged.columns());
    const double rows = static_cast<double>(pinged.rows());
    const double bytes = static_cast<double>(source.isCopy() ? source.copy.length() : fileSize(source.path));
    if (leastImageBytes(source, pinged, columns, rows) <= bytes) {
        return std::string();
    }
    return toUtf8(wxString::Format(wxGetTranslation("File too small for an image of %llu x %llu"),
                                   static_cast<unsigned long long>(pinged.columns()),
                                   static_cast<unsigned long long>(pinged.rows())));
}
