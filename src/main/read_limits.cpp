// SPDX-License-Identifier: GPL-3.0-or-later
#include "main/read_limits.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <strings.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <wx/intl.h>
#include <zlib.h>

#include "main/colour_profiles.h"
#include "main/magick_setup.h"
#include "main/magick_memory.h"
#include "main/platform.h"

namespace {

// Reads a file at any offset: the bytes of a read held whole, or the file
// through its descriptor, in a window of its bytes, so that a walk over many
// small chunks costs few calls.
class FileReader
{
public:
    explicit FileReader(const ReadSource& source)
        : m_fd(source.held ? -1 : source.fd),
          m_held(static_cast<const char*>(source.whole.data())),
          m_heldBytes(source.whole.length())
    {
    }
    FileReader(const FileReader&) = delete;
    FileReader& operator=(const FileReader&) = delete;

    // Up to count bytes from offset on; fewer at the end of the file.
    std::string bytes(std::uint64_t offset, size_t count)
    {
        if (!holds(offset, count)) {
            fill(offset, count);
        }
        const size_t at = static_cast<size_t>(offset - m_start);
        return at < m_window.size() ? m_window.substr(at, count) : std::string();
    }

    // The byte at offset, or -1 past the end of the file.
    int byte(std::uint64_t offset)
    {
        if (!holds(offset, 1)) {
            fill(offset, 1);
        }
        const size_t at = static_cast<size_t>(offset - m_start);
        return at < m_window.size() ? static_cast<unsigned char>(m_window[at]) : -1;
    }

    // Copies up to count bytes from offset on to out; returns how many.
    std::uint64_t copy(std::uint64_t offset, std::uint64_t count, char* out) const
    {
        if (m_held != nullptr) {
            const std::uint64_t copied = offset < m_heldBytes ? std::min(count, m_heldBytes - offset) : 0;
            std::memcpy(out, m_held + offset, static_cast<size_t>(copied));
            return copied;
        }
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

    bool holds(std::uint64_t offset, size_t count) const
    {
        return offset >= m_start && offset + count <= m_start + m_window.size();
    }
    void fill(std::uint64_t offset, size_t count)
    {
        m_start = offset;
        m_window.resize(std::max(count, window));
        m_window.resize(copy(offset, m_window.size(), &m_window[0]));
    }

    int m_fd;
    const char* m_held;
    std::uint64_t m_heldBytes;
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

std::uint32_t littleEndian(const std::string& bytes, size_t at, int size)
{
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i) {
        value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    }
    return value;
}

// A zlib stream fed piece by piece from the file, counting what it inflates
// to, until that passes its limit.
class Inflation
{
public:
    explicit Inflation(std::uint64_t limit) : m_limit(limit) { m_ok = inflateInit(&m_zlib) == Z_OK; }
    ~Inflation() { inflateEnd(&m_zlib); }
    Inflation(const Inflation&) = delete;
    Inflation& operator=(const Inflation&) = delete;

    // Inflates the next length bytes of the stream, found at offset.
    void feed(FileReader& file, std::uint64_t offset, std::uint64_t length)
    {
        for (std::uint64_t read = 0; read < length && going();) {
            const size_t piece = static_cast<size_t>(std::min<std::uint64_t>(length - read, 1 << 16));
            std::string input = file.bytes(offset + read, piece);
            if (input.empty()) {
                m_ok = false;
                return;
            }
            read += input.size();
            m_zlib.next_in = reinterpret_cast<Bytef*>(&input[0]);
            m_zlib.avail_in = static_cast<uInt>(input.size());
            int status = Z_OK;
            do {
                m_zlib.next_out = m_output;
                m_zlib.avail_out = sizeof m_output;
                status = inflate(&m_zlib, Z_NO_FLUSH);
                m_inflated += sizeof m_output - m_zlib.avail_out;
            } while (status == Z_OK && (m_zlib.avail_in > 0 || m_zlib.avail_out == 0) && m_inflated <= m_limit);
            // Z_BUF_ERROR only says that this piece is used up, also where
            // the output filled just as it ended.
            m_ended = status == Z_STREAM_END;
            m_ok = status == Z_OK || status == Z_BUF_ERROR || m_ended;
        }
    }
    // Whether more input may inflate to more: the stream is neither ended,
    // broken nor past the limit.
    bool going() const { return m_ok && !m_ended && m_inflated <= m_limit; }
    std::uint64_t inflated() const { return m_inflated; }

private:
    z_stream m_zlib{};
    unsigned char m_output[1 << 16];
    std::uint64_t m_limit;
    std::uint64_t m_inflated = 0;
    bool m_ok = false;
    bool m_ended = false;
};

// Where a file made of PNG chunks lies: the whole file, or the first entry
// of an icon, the only one the reader takes; empty for another file.
struct ChunkFile
{
    std::uint64_t start = 0;
    std::uint64_t end = 0;
    bool inIcon = false;

    bool isEmpty() const { return end <= start; }
};

const std::string pngSignature("\x89PNG\r\n\x1a\n", 8);

ChunkFile chunkFileOf(FileReader& file, std::uint64_t fileBytes)
{
    if (file.bytes(0, 8) == pngSignature) {
        return ChunkFile{0, fileBytes, false};
    }
    // An icon or cursor: its header, then a directory of 16-byte entries.
    const std::string head = file.bytes(0, 22);
    if (head.size() < 22 || littleEndian(head, 0, 2) != 0 || littleEndian(head, 2, 2) < 1 ||
        littleEndian(head, 2, 2) > 2 || littleEndian(head, 4, 2) == 0) {
        return ChunkFile{};
    }
    const std::uint64_t size = littleEndian(head, 14, 4);
    const std::uint64_t offset = littleEndian(head, 18, 4);
    if (file.bytes(offset, 8) != pngSignature) {
        return ChunkFile{};
    }
    return ChunkFile{offset, std::min(fileBytes, offset + size), true};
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

// What a text brings into memory: a profile held as a text is hex-encoded,
// two characters for each of its bytes.
std::uint64_t textBytes(const std::string& keyword, std::uint64_t bytes)
{
    return keyword.compare(0, 17, "Raw profile type ") == 0 ? bytes / 2 : bytes;
}

// The blocks of texts and profiles in the chunks. A compressed block is
// counted only until it passes the budget.
std::vector<Block> chunkMetadata(FileReader& file, const ChunkFile& chunks)
{
    std::vector<Block> blocks;
    for (std::uint64_t offset = chunks.start + 8; offset + 8 <= chunks.end;) {
        const std::string head = file.bytes(offset, 8);
        if (head.size() < 8) {
            break;
        }
        const std::uint64_t length = bigEndian(head, 0, 4);
        const std::string type = head.substr(4);
        if (length > 0x7fffffff || type == "IEND") {
            break;
        }
        const std::uint64_t data = offset + 8;
        if (type == "tEXt" || type == "zTXt" || type == "iTXt" || type == "iCCP" || type == "eXIf") {
            // A keyword of at most 79 bytes and its end; then the compressed
            // ones give their method, and an international text its flag,
            // method, language and translated keyword.
            const std::string start = file.bytes(data, static_cast<size_t>(std::min<std::uint64_t>(length, 4096)));
            const size_t keyword = std::min(start.find('\0'), start.size());
            std::uint64_t content = std::min<std::uint64_t>(keyword + 1, length);
            bool compressed = type == "zTXt" || type == "iCCP";
            if (compressed) {
                content = std::min<std::uint64_t>(keyword + 2, length);
            } else if (type == "iTXt") {
                compressed = keyword + 1 < start.size() && start[keyword + 1] != '\0';
                size_t at = std::min(keyword + 3, start.size());
                for (int field = 0; field < 2; ++field) {
                    at = std::min(start.find('\0', at), start.size()) + 1;
                }
                content = std::min<std::uint64_t>(at, length);
            }
            // The reader takes the length the chunk declares before it reads
            // it, also where the file ends first.
            std::uint64_t bytes = length;
            if (compressed) {
                Inflation inflation(imageMetadataBudget);
                inflation.feed(file, data + content, length - content);
                bytes = std::max(length, inflation.inflated());
            }
            const std::string name = type == "iCCP" ? "icc" : type == "eXIf" ? "exif" : start.substr(0, keyword);
            if (type == "tEXt" || type == "zTXt" || type == "iTXt") {
                bytes = textBytes(name, bytes);
            }
            // A chunk cut short ends with the file.
            blocks.push_back(Block{name, bytes, offset, std::min<std::uint64_t>(12 + length, chunks.end - offset)});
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

// Whether the JPEG's coded data takes a bit at least for each 8 x 8 block
// of every component, which Huffman codes take for a block's first
// coefficient. Arithmetic codes have no such bound but where the decoder
// keeps every coefficient of the image before its first row (a progressive
// file), which no photo is coded so tightly that it would need; true where
// no bound holds. The walk through the coded data ends as soon as it has
// seen enough of it: a photo's first hundred kilobytes, not its megabytes
// (which took a ping of a 24 MP photo 5 ms). Only a hierarchical file, whose
// later frames would add blocks, is walked to its end.
bool jpegHoldsItsBlocks(const ReadSource& source)
{
    FileReader file(source);
    const std::uint64_t size = sourceBytes(source);
    std::uint64_t coded = 0;
    double blocks = 0;
    bool bounded = false;
    bool hierarchical = false;
    const auto enough = [&] { return bounded && !hierarchical && static_cast<double>(coded) >= blocks / 8; };
    for (std::uint64_t at = 2; at < size;) {
        const std::string marker = file.bytes(at, 4);
        if (marker.size() < 2 || marker[0] != '\xff') {
            break;
        }
        const unsigned code = static_cast<unsigned char>(marker[1]);
        if (code == 0xff) {
            at += 1;
            continue;
        }
        if (code == 0xd9) {
            break;
        }
        if (code == 0x01 || (code >= 0xd0 && code <= 0xd8)) {
            at += 2;
            continue;
        }
        if (marker.size() < 4) {
            break;
        }
        const std::uint64_t length = bigEndian(marker, 2, 2);
        if (code >= 0xc0 && code <= 0xcf && code != 0xc4 && code != 0xc8 && code != 0xcc) {
            const std::string frame = file.bytes(at + 4, static_cast<size_t>(length));
            const unsigned components = frame.size() >= 6 ? static_cast<unsigned char>(frame[5]) : 0;
            if (frame.size() < 6 + 3 * size_t(components) || components == 0) {
                return true;
            }
            const double rows = bigEndian(frame, 1, 2);
            const double columns = bigEndian(frame, 3, 2);
            unsigned horizontal = 1;
            unsigned vertical = 1;
            for (unsigned c = 0; c < components; ++c) {
                const unsigned factors = static_cast<unsigned char>(frame[7 + 3 * c]);
                horizontal = std::max(horizontal, factors >> 4);
                vertical = std::max(vertical, factors & 15);
            }
            for (unsigned c = 0; c < components; ++c) {
                const unsigned factors = static_cast<unsigned char>(frame[7 + 3 * c]);
                blocks += std::ceil(std::ceil(columns * (factors >> 4) / horizontal) / 8) *
                          std::ceil(std::ceil(rows * (factors & 15) / vertical) / 8);
            }
            const bool progressive = code == 0xc2 || code == 0xc6 || code == 0xca || code == 0xce;
            bounded = code < 0xc9 || progressive;
            hierarchical |= (code >= 0xc5 && code <= 0xc7) || code >= 0xcd;
        }
        at += 2 + length;
        if (code != 0xda) {
            continue;
        }
        // The coded data runs to the next marker but a restart or a
        // stuffed byte.
        for (bool ended = false; !ended && at < size;) {
            const std::string piece = file.bytes(at, 1 << 16);
            if (piece.empty()) {
                break;
            }
            size_t from = 0;
            for (;;) {
                const size_t ff = piece.find('\xff', from);
                if (ff == std::string::npos || ff + 1 >= piece.size()) {
                    const size_t used = ff == std::string::npos ? piece.size() : ff;
                    coded += used;
                    at += std::max<size_t>(used, 1);
                    if (enough()) {
                        return true;
                    }
                    break;
                }
                const unsigned next = static_cast<unsigned char>(piece[ff + 1]);
                if (next == 0 || (next >= 0xd0 && next <= 0xd7)) {
                    from = ff + 2;
                    continue;
                }
                coded += ff;
                at += ff;
                ended = true;
                break;
            }
        }
        if (enough()) {
            return true;
        }
    }
    return !bounded || static_cast<double>(coded) >= blocks / 8;
}

// The fewest bytes in which the format's best compression can hold columns
// x rows pixels of one bit each; 0 where no bound is known here (a JPEG's
// is told by jpegHoldsItsBlocks).
double leastImageBytes(const Magick::Image& pinged, double columns, double rows)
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
    if (format == "PSD" || format == "PSB") {
        // Its merged image is stored as it is, or packed by runs: two bytes
        // at least for each row's length and for each 128 bytes of it.
        return rows * std::min(rowBytes, 2 + 2 * std::ceil(rowBytes / 128));
    }
    if (format.compare(0, 3, "BMP") == 0) {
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

// Whether the PNG's compressed pixels inflate to every row its header
// declares.
bool pngDataWhole(FileReader& file, const ChunkFile& chunks)
{
    const std::string header = file.bytes(chunks.start + 8, 25);
    if (header.size() < 25 || header.compare(4, 4, "IHDR") != 0) {
        return false;
    }
    const std::uint64_t columns = bigEndian(header, 8, 4);
    const std::uint64_t rows = bigEndian(header, 12, 4);
    const unsigned depth = static_cast<unsigned char>(header[16]);
    const unsigned colourType = static_cast<unsigned char>(header[17]);
    const unsigned channels[] = {1, 0, 3, 1, 2, 0, 4};
    if (colourType > 6 || channels[colourType] == 0) {
        return false;
    }
    const std::uint64_t bits = channels[colourType] * depth;
    // Each row begins with its filter byte; an interlaced image is seven
    // passes over parts of the grid.
    struct Pass
    {
        std::uint64_t x, y, dx, dy;
    };
    const std::vector<Pass> passes = header[20] != 0 ? std::vector<Pass>{{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8},
                                                                          {2, 0, 4, 4}, {0, 2, 2, 4}, {1, 0, 2, 2},
                                                                          {0, 1, 1, 2}}
                                                     : std::vector<Pass>{{0, 0, 1, 1}};
    std::uint64_t needed = 0;
    for (const Pass& pass : passes) {
        const std::uint64_t passColumns = columns > pass.x ? (columns - pass.x + pass.dx - 1) / pass.dx : 0;
        const std::uint64_t passRows = rows > pass.y ? (rows - pass.y + pass.dy - 1) / pass.dy : 0;
        if (passColumns > 0) {
            needed += passRows * (1 + (passColumns * bits + 7) / 8);
        }
    }
    Inflation pixels(needed);
    for (std::uint64_t offset = chunks.start + 8; offset + 8 <= chunks.end && pixels.going();) {
        const std::string head = file.bytes(offset, 8);
        if (head.size() < 8 || bigEndian(head, 0, 4) > 0x7fffffff || head.compare(4, 4, "IEND") == 0) {
            break;
        }
        const std::uint64_t length = bigEndian(head, 0, 4);
        if (head.compare(4, 4, "IDAT") == 0) {
            pixels.feed(file, offset + 8, std::min(length, chunks.end - std::min(chunks.end, offset + 8)));
        }
        offset += 12 + length;
    }
    return pixels.inflated() >= needed;
}

// Whether the run-length codes of the BMP reach its end-of-bitmap code or
// its last row before the file ends, as its reader follows them.
bool bmpRunsWhole(FileReader& file)
{
    const std::string header = file.bytes(0, 54);
    if (header.size() < 54 || header.compare(0, 2, "BM") != 0 || littleEndian(header, 14, 4) < 40) {
        return false;
    }
    const auto magnitude = [](std::uint32_t value) {
        return static_cast<std::uint64_t>(std::abs(static_cast<std::int64_t>(static_cast<std::int32_t>(value))));
    };
    const std::uint64_t columns = magnitude(littleEndian(header, 18, 4));
    const std::uint64_t rows = magnitude(littleEndian(header, 22, 4));
    const std::uint32_t compression = littleEndian(header, 30, 4);
    // Other compressions are held at their size or refused by the reader.
    if (compression != 1 && compression != 2) {
        return true;
    }
    const bool eightBits = compression == 1;
    const std::uint64_t total = columns * rows;
    std::uint64_t at = littleEndian(header, 10, 4);
    std::uint64_t y = 0;
    std::uint64_t pixel = 0;
    while (y < rows && pixel <= total) {
        int count = file.byte(at++);
        if (count < 0) {
            break;
        }
        if (count > 0) {
            // A run of one colour.
            if (file.byte(at++) < 0) {
                break;
            }
            pixel += std::min<std::uint64_t>(static_cast<std::uint64_t>(count), total - pixel);
            continue;
        }
        count = file.byte(at++);
        if (count < 0) {
            break;
        }
        if (count == 1) {
            return true;
        }
        if (count == 0) {
            ++y;
            pixel = y * columns;
        } else if (count == 2) {
            const int right = file.byte(at++);
            const int down = file.byte(at++);
            if (right < 0 || down < 0) {
                break;
            }
            y += static_cast<std::uint64_t>(down);
            pixel += static_cast<std::uint64_t>(down) * columns + static_cast<std::uint64_t>(right);
        } else {
            // Pixels given one by one, padded to an even number of bytes.
            const std::uint64_t pixels = std::min<std::uint64_t>(static_cast<std::uint64_t>(count), total - pixel);
            const std::uint64_t bytes = eightBits ? pixels : (pixels + 1) / 2;
            if (file.byte(at + bytes - 1) < 0) {
                break;
            }
            at += bytes + (bytes & 1);
            pixel += pixels;
        }
    }
    return y >= rows;
}

// Bytes that a row packed in the PSD's way unpacks to, as its reader
// counts them, up to wanted.
std::uint64_t unpackedBytes(FileReader& file, std::uint64_t at, std::uint64_t packets, std::uint64_t wanted)
{
    std::uint64_t unpacked = 0;
    while (packets > 1 && unpacked < wanted) {
        --packets;
        std::uint64_t length = static_cast<std::uint64_t>(file.byte(at++));
        if (length == 128) {
            continue;
        }
        if (length > 128) {
            // One byte repeated.
            if (packets == 0) {
                return unpacked;
            }
            --packets;
            ++at;
            unpacked = std::min(wanted, unpacked + 257 - length);
            continue;
        }
        // Bytes as they are.
        const std::uint64_t copied = std::min(std::min(length + 1, packets), wanted - unpacked);
        unpacked += copied;
        packets -= copied;
        at += copied;
        if (copied < length + 1) {
            return unpacked;
        }
    }
    return unpacked;
}

// Whether count rows packed in the PSD's way, their lengths at at, each
// unpack to a whole row of rowBytes, all before end.
bool psdPackedRowsWhole(FileReader& file, std::uint64_t at, std::uint64_t count, std::uint64_t rowBytes, bool large,
                        std::uint64_t end)
{
    const int countBytes = large ? 4 : 2;
    std::uint64_t data = at + count * countBytes;
    if (data > end) {
        return false;
    }
    for (std::uint64_t row = 0; row < count; ++row) {
        const std::uint64_t packed = bigEndian(file.bytes(at + row * countBytes, countBytes), 0, countBytes);
        // The reader refuses a row packed longer than this.
        if (packed > rowBytes + 2048 || data + packed > end || unpackedBytes(file, data, packed, rowBytes) != rowBytes) {
            return false;
        }
        data += packed;
    }
    return true;
}

// Whether a layer channel's data, of the given compression, gives all its
// rows of rowBytes.
bool channelWhole(FileReader& file, std::uint64_t at, std::uint64_t bytes, std::uint32_t method, std::uint64_t rows,
                  std::uint64_t rowBytes, bool large)
{
    if (rowBytes > 0 && rows > UINT64_MAX / rowBytes) {
        return false;
    }
    const std::uint64_t wanted = rowBytes * rows;
    if (bytes < 2) {
        return false;
    }
    if (method == 0) {
        return bytes - 2 >= wanted;
    }
    if (method == 1) {
        return psdPackedRowsWhole(file, at + 2, rows, rowBytes, large, at + bytes);
    }
    Inflation inflation(wanted);
    inflation.feed(file, at + 2, bytes - 2);
    return inflation.inflated() >= wanted;
}

// What the checks need of a PSD's structure.
struct PsdLayout
{
    bool valid = false;
    bool large = false;
    std::uint64_t channels = 0;
    std::uint64_t rows = 0;
    std::uint64_t columns = 0;
    std::uint64_t sampleBytes = 1;
    std::uint64_t rowBytes = 0;
    // Whether the resources leave the merged image as it is stored: else its
    // reader builds one from the layers.
    bool merged = true;
    // Where the layer and mask section begins, with its length.
    std::uint64_t layersAt = 0;
};

std::uint64_t psdLength(FileReader& file, std::uint64_t at, bool large)
{
    const std::string bytes = file.bytes(at, large ? 8 : 4);
    if (bytes.size() < (large ? 8u : 4u)) {
        return 0;
    }
    return large ? (std::uint64_t(bigEndian(bytes, 0, 4)) << 32) + bigEndian(bytes, 4, 4) : bigEndian(bytes, 0, 4);
}

PsdLayout psdLayout(FileReader& file)
{
    PsdLayout psd;
    const std::string header = file.bytes(0, 26);
    if (header.size() < 26 || header.compare(0, 4, "8BPS") != 0) {
        return psd;
    }
    psd.valid = true;
    psd.large = bigEndian(header, 4, 2) == 2;
    psd.channels = bigEndian(header, 12, 2);
    psd.rows = bigEndian(header, 14, 4);
    psd.columns = bigEndian(header, 18, 4);
    const unsigned depth = bigEndian(header, 22, 2);
    psd.sampleBytes = std::max(1u, depth / 8);
    psd.rowBytes = depth == 1 ? (psd.columns + 7) / 8 : psd.columns * psd.sampleBytes;
    std::uint64_t at = 26;
    at += 4 + psdLength(file, at, false);
    const std::uint64_t resources = at + 4 + psdLength(file, at, false);
    for (std::uint64_t block = at + 4; block + 12 <= resources;) {
        const std::string head = file.bytes(block, 7);
        if (head.size() < 7 || head.compare(0, 4, "8BIM") != 0) {
            break;
        }
        const std::uint64_t name = static_cast<unsigned char>(head[6]) | 1;
        const std::uint64_t data = block + 7 + name + 4;
        const std::uint64_t length = psdLength(file, data - 4, false);
        if (bigEndian(head, 4, 2) == 0x0421 && length > 4 && file.byte(data + 4) == 0) {
            psd.merged = false;
        }
        block = data + length + (length & 1);
    }
    psd.layersAt = resources;
    return psd;
}

// The most layers whose records are taken into account; the reader of a
// file of more holds more than any picture made of layers needs.
constexpr std::uint64_t mostPsdLayers = 8192;

struct PsdRectangle
{
    std::int64_t top = 0;
    std::int64_t left = 0;
    std::int64_t bottom = 0;
    std::int64_t right = 0;

    std::uint64_t columns() const { return right > left ? static_cast<std::uint64_t>(right - left) : 0; }
    std::uint64_t rows() const { return bottom > top ? static_cast<std::uint64_t>(bottom - top) : 0; }
    // Its pixels that lie on the canvas.
    std::uint64_t areaOn(std::uint64_t columns, std::uint64_t rows) const
    {
        const std::int64_t width = std::min<std::int64_t>(right, columns) - std::max<std::int64_t>(left, 0);
        const std::int64_t height = std::min<std::int64_t>(bottom, rows) - std::max<std::int64_t>(top, 0);
        return width > 0 && height > 0 ? static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) : 0;
    }
};

PsdRectangle psdRectangle(const std::string& bytes, size_t at)
{
    const auto value = [&](size_t i) {
        return static_cast<std::int64_t>(static_cast<std::int32_t>(bigEndian(bytes, at + 4 * i, 4)));
    };
    return PsdRectangle{value(0), value(1), value(2), value(3)};
}

// The layers of a PSD as its reader takes them: what it holds for them
// (each layer's and mask's pixels clipped to the canvas, what it decodes of
// each channel there, and the channel's bytes as stored), and whether every
// channel's data is in the file and long enough for its pixels.
struct PsdLayers
{
    std::uint64_t count = 0;
    std::uint64_t heldBytes = 0;
    bool plausible = true;
    // Where the data is checked: whether every channel's data is in the
    // file and whole.
    bool whole = false;
};

PsdLayers psdLayers(FileReader& file, const PsdLayout& psd, std::uint64_t fileBytes, bool checkData = false)
{
    PsdLayers layers;
    const int lengthBytes = psd.large ? 8 : 4;
    const std::uint64_t section = psdLength(file, psd.layersAt, psd.large);
    if (!psd.valid || section == 0) {
        return layers;
    }
    std::uint64_t at = psd.layersAt + lengthBytes;
    const std::uint64_t info = psdLength(file, at, psd.large);
    at += lengthBytes;
    const std::string number = file.bytes(at, 2);
    if (info < 2 || number.size() < 2) {
        return layers;
    }
    at += 2;
    // A negative count says that the first alpha channel is the merged
    // image's transparency.
    const std::int64_t signedCount = static_cast<std::int16_t>(bigEndian(number, 0, 2));
    layers.count = static_cast<std::uint64_t>(signedCount < 0 ? -signedCount : signedCount);
    if (layers.count > mostPsdLayers) {
        layers.count = 0;
        return layers;
    }
    struct Channel
    {
        bool mask;
        std::uint64_t bytes;
    };
    struct Layer
    {
        PsdRectangle area;
        PsdRectangle mask;
        std::vector<Channel> channels;
    };
    std::vector<Layer> records;
    // The reader's layer images take a colour index beside each pixel, as
    // the picture does.
    const std::uint64_t pixel = workingImageBytes(1, 1) + sizeof(MagickCore::IndexPacket);
    for (std::uint64_t i = 0; i < layers.count; ++i) {
        const std::string head = file.bytes(at, 18);
        if (head.size() < 18) {
            return layers;
        }
        Layer layer;
        layer.area = psdRectangle(head, 0);
        const std::uint64_t channels = bigEndian(head, 16, 2);
        at += 18;
        for (std::uint64_t c = 0; c < channels; ++c) {
            const std::string info = file.bytes(at, static_cast<size_t>(2 + lengthBytes));
            if (info.size() < static_cast<size_t>(2 + lengthBytes)) {
                return layers;
            }
            layer.channels.push_back(Channel{static_cast<std::int16_t>(bigEndian(info, 0, 2)) < -1,
                                             psdLength(file, at + 2, psd.large)});
            at += 2 + lengthBytes;
        }
        // The blend mode, opacity, clipping and flags; then the extra data,
        // which begins with the mask's own place.
        at += 12;
        const std::uint64_t extra = psdLength(file, at, false);
        const std::string mask = file.bytes(at + 4, 20);
        if (extra >= 20 && mask.size() == 20 && bigEndian(mask, 0, 4) >= 16) {
            layer.mask = psdRectangle(mask, 4);
        }
        at += 4 + extra;
        const std::uint64_t held = layer.area.areaOn(psd.columns, psd.rows) + layer.mask.areaOn(psd.columns, psd.rows);
        layers.heldBytes += held * pixel;
        records.push_back(layer);
    }
    // Each channel's data must be able to hold its pixels at the best its
    // compression does: a layer over the whole canvas stored in a few bytes
    // would cost its reader the canvas for nothing.
    layers.whole = true;
    for (const Layer& layer : records) {
        for (const Channel& channel : layer.channels) {
            const PsdRectangle& area = channel.mask ? layer.mask : layer.area;
            const std::uint64_t rowBytes = area.columns() * psd.sampleBytes;
            if (at > fileBytes || channel.bytes > fileBytes - at) {
                // The reader fails where the file ends.
                layers.plausible = false;
                layers.whole = false;
                return layers;
            }
            layers.heldBytes += area.areaOn(psd.columns, psd.rows) * psd.sampleBytes + channel.bytes;
            const double bytes = static_cast<double>(rowBytes) * static_cast<double>(area.rows());
            if (bytes > 0) {
                const std::string compression = file.bytes(at, 2);
                const std::uint32_t method = compression.size() == 2 ? bigEndian(compression, 0, 2) : 0;
                const double rows = static_cast<double>(area.rows());
                const double least = method == 0   ? bytes
                                     : method == 1 ? rows * (lengthBytes / 2 + 2 * std::ceil(rowBytes / 128.0))
                                     : method <= 3 ? bytes / 1032
                                                   : 0;
                layers.plausible = layers.plausible && static_cast<double>(channel.bytes) >= 2 + least;
                if (checkData) {
                    layers.whole = layers.whole && channelWhole(file, at, channel.bytes, method, area.rows(), rowBytes,
                                                                psd.large);
                }
            }
            at += channel.bytes;
        }
    }
    return layers;
}

// Whether the PSD's picture has all its rows: the merged image stored as it
// is, or packed rows that each unpack to a whole row; or, where its reader
// builds the picture from the layers, their channels' data.
bool psdDataWhole(FileReader& file, std::uint64_t fileBytes)
{
    const PsdLayout psd = psdLayout(file);
    if (!psd.valid) {
        return false;
    }
    if (!psd.merged) {
        const PsdLayers layers = psdLayers(file, psd, fileBytes, true);
        return layers.count > 0 && layers.whole;
    }
    std::uint64_t at = psd.layersAt;
    at += (psd.large ? 8 : 4) + psdLength(file, at, psd.large);
    const std::string compression = file.bytes(at, 2);
    if (compression.size() < 2) {
        return false;
    }
    at += 2;
    const std::uint64_t count = psd.channels * psd.rows;
    if (bigEndian(compression, 0, 2) == 0) {
        return at + count * psd.rowBytes <= fileBytes;
    }
    return bigEndian(compression, 0, 2) == 1 &&
           psdPackedRowsWhole(file, at, count, psd.rowBytes, psd.large, fileBytes);
}

} // namespace

namespace {

// The source with the blocks of metadata over the budget left out, where its
// file is made of PNG chunks.
ReadSource withinMetadataBudget(ReadSource source)
{
    FileReader file(source);
    const std::uint64_t size = sourceBytes(source);
    const ChunkFile chunks = chunkFileOf(file, size);
    if (chunks.isEmpty()) {
        return source;
    }
    const std::vector<Block> blocks = chunkMetadata(file, chunks);
    std::vector<std::uint64_t> sizes;
    for (const Block& block : blocks) {
        sizes.push_back(block.bytes);
    }
    std::vector<size_t> over = blocksOverBudget(sizes);
    if (over.empty()) {
        return source;
    }
    // The chunks but those left out, in file order; an icon keeps only the
    // entry that is read, behind a directory of that entry alone.
    std::sort(over.begin(), over.end(), [&blocks](size_t a, size_t b) { return blocks[a].offset < blocks[b].offset; });
    std::uint64_t kept = chunks.end - chunks.start;
    for (size_t i : over) {
        kept -= blocks[i].length;
    }
    const std::uint64_t directory = chunks.inIcon ? 22 : 0;
    char* bytes = new char[directory + kept];
    std::uint64_t filled = 0;
    if (chunks.inIcon) {
        filled = file.copy(0, directory, bytes);
        bytes[4] = 1;
        bytes[5] = 0;
        for (int i = 0; i < 4; ++i) {
            bytes[14 + i] = static_cast<char>((kept >> (8 * i)) & 0xff);
            bytes[18 + i] = static_cast<char>((directory >> (8 * i)) & 0xff);
        }
    }
    std::uint64_t from = chunks.start;
    for (size_t i = 0; i <= over.size(); ++i) {
        const std::uint64_t to = i < over.size() ? blocks[over[i]].offset : chunks.end;
        filled += file.copy(from, to - from, bytes + filled);
        if (i < over.size()) {
            from = blocks[over[i]].offset + blocks[over[i]].length;
            source.leftOut.push_back(blocks[over[i]].name);
        }
    }
    // The copy is the blob's own, without a second one in memory.
    source.copy.updateNoCopy(bytes, static_cast<size_t>(filled));
    source.format = chunks.inIcon ? "ICO" : "";
    return source;
}

} // namespace

ReadSource readSourceOf(int fd)
{
    ReadSource source;
    source.fd = fd;
    return withinMetadataBudget(source);
}

ReadSource readSourceOf(const Magick::Blob& whole)
{
    ReadSource source;
    source.held = true;
    source.whole = whole;
    return withinMetadataBudget(source);
}

std::uint64_t psdLayerReadBytes(const ReadSource& source)
{
    if (source.isCopy()) {
        return 0;
    }
    FileReader file(source);
    const PsdLayout psd = psdLayout(file);
    return psd.valid ? psdLayers(file, psd, sourceBytes(source)).heldBytes : 0;
}

std::uint64_t sourceBytes(const ReadSource& source)
{
    if (source.isCopy()) {
        return source.copy.length();
    }
    if (source.held || source.fd < 0) {
        return source.whole.length();
    }
    struct stat status;
    return fstat(source.fd, &status) == 0 ? static_cast<std::uint64_t>(status.st_size) : 0;
}

bool isCorruptData(const Magick::Exception& e)
{
    for (const Magick::Exception* each = &e; each != nullptr; each = each->nested()) {
        if (dynamic_cast<const Magick::WarningCorruptImage*>(each) != nullptr) {
            return true;
        }
    }
    return false;
}

namespace {

// The resources of a Photoshop block that the library also holds as
// profiles of their own, by resource id.
const std::pair<unsigned, const char*> resourceProfiles[] = {
    {0x0404, "iptc"}, {0x040f, "icc"}, {0x0422, "exif"}, {0x0424, "xmp"}};

// Bytes of the Photoshop block that are its own: without the resources
// that the library holds a second time as the image's other profiles.
std::uint64_t ownPhotoshopBytes(MagickCore::Image* core, const MagickCore::StringInfo* block)
{
    const unsigned char* bytes = MagickCore::GetStringInfoDatum(block);
    const std::uint64_t length = MagickCore::GetStringInfoLength(block);
    std::uint64_t own = length;
    for (std::uint64_t at = 0; at + 12 <= length && std::memcmp(bytes + at, "8BIM", 4) == 0;) {
        const unsigned id = (bytes[at + 4] << 8) | bytes[at + 5];
        const std::uint64_t data = at + 6 + (bytes[at + 6] | 1) + 1 + 4;
        if (data > length) {
            break;
        }
        const std::uint64_t size = (std::uint64_t(bytes[data - 4]) << 24) | (bytes[data - 3] << 16) |
                                   (bytes[data - 2] << 8) | bytes[data - 1];
        for (const auto& resource : resourceProfiles) {
            if (resource.first == id && MagickCore::GetImageProfile(core, resource.second) != nullptr) {
                own -= std::min(own, size);
            }
        }
        at = data + size + (size & 1);
    }
    return own;
}

// Whether a text is one the library reads out of a profile, on demand.
bool isProfileText(const std::string& name)
{
    for (const char* prefix : {"exif:", "iptc:", "8bim:", "xmp:", "icc:"}) {
        if (strncasecmp(name.c_str(), prefix, std::strlen(prefix)) == 0) {
            return true;
        }
    }
    return false;
}

} // namespace

namespace {

// Profiles first, then texts: their names, whether each is a profile, and
// what it brings. Each block counts once: a copy the library holds of
// another block adds nothing.
void metadataBlocks(MagickCore::Image* core, std::vector<std::string>& names, std::vector<bool>& profiles,
                    std::vector<std::uint64_t>& sizes)
{
    MagickCore::ResetImageProfileIterator(core);
    while (const char* name = MagickCore::GetNextImageProfile(core)) {
        const MagickCore::StringInfo* profile = MagickCore::GetImageProfile(core, name);
        names.push_back(name);
        profiles.push_back(true);
        sizes.push_back(strcasecmp(name, "8bim") == 0 ? ownPhotoshopBytes(core, profile)
                                                      : MagickCore::GetStringInfoLength(profile));
    }
    MagickCore::ResetImagePropertyIterator(core);
    while (const char* name = MagickCore::GetNextImageProperty(core)) {
        const char* value = MagickCore::GetImageProperty(core, name);
        names.push_back(name);
        profiles.push_back(false);
        sizes.push_back(value != nullptr && !isProfileText(name) ? std::strlen(value) : 0);
    }
}

} // namespace

bool leavesOutMetadata(Magick::Image& image)
{
    image.modifyImage();
    std::vector<std::string> names;
    std::vector<bool> profiles;
    std::vector<std::uint64_t> sizes;
    metadataBlocks(image.image(), names, profiles, sizes);
    return !blocksOverBudget(sizes).empty();
}

std::vector<std::string> leaveOutMetadata(Magick::Image& image)
{
    image.modifyImage();
    MagickCore::Image* core = image.image();
    std::vector<std::string> names;
    std::vector<bool> profiles;
    std::vector<std::uint64_t> sizes;
    metadataBlocks(core, names, profiles, sizes);
    std::vector<std::string> leftOut;
    for (size_t i : blocksOverBudget(sizes)) {
        if (profiles[i] && (strcasecmp(names[i].c_str(), "icc") == 0 || strcasecmp(names[i].c_str(), "icm") == 0)) {
            // The colour profile goes with its numbers turned into sRGB.
            dropProfileKeepingLook(image);
            core = image.image();
        } else if (profiles[i]) {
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

bool holdsDeclaredSize(const ReadSource& source, const Magick::Image& pinged)
{
    const double columns = static_cast<double>(pinged.columns());
    const double rows = static_cast<double>(pinged.rows());
    const bool held = pinged.magick() == "JPEG"
                          ? jpegHoldsItsBlocks(source)
                          : leastImageBytes(pinged, columns, rows) <= static_cast<double>(sourceBytes(source));
    if (!held) {
        return false;
    }
    if (source.isCopy() || (pinged.magick() != "PSD" && pinged.magick() != "PSB")) {
        return true;
    }
    FileReader file(source);
    const PsdLayout psd = psdLayout(file);
    return !psd.valid || psdLayers(file, psd, sourceBytes(source)).plausible;
}

bool needsDataCheck(std::uint64_t columns, std::uint64_t rows, std::uint64_t fileBytes, const std::string& format)
{
    // A photo takes a byte for a few pixels at the most.
    constexpr double photoPixelsPerByte = 16;
    constexpr std::uint64_t largeDeclarationBytes = std::uint64_t(512) << 20;
    const bool jpeg2000 = format == "JP2" || format == "J2K" || format == "JPC" || format == "JPX";
    return !jpeg2000 && workingImageBytes(columns, rows) > largeDeclarationBytes &&
           static_cast<double>(columns) * static_cast<double>(rows) > photoPixelsPerByte * static_cast<double>(fileBytes);
}

namespace {

thread_local std::uint64_t streamedRows = 0;

size_t countStreamedRow(const MagickCore::Image*, const void*, const size_t columns)
{
    ++streamedRows;
    return columns;
}

} // namespace

bool streamedWhole(const ReadSource& source, std::uint64_t rows)
{
    MagickCore::ImageInfo* info = MagickCore::AcquireImageInfo();
    MagickCore::ExceptionInfo* exception = MagickCore::AcquireExceptionInfo();
    info->scene = 0;
    info->number_scenes = 1;
    const Magick::Blob& bytes = source.isCopy() ? source.copy : source.whole;
    const std::string name = source.isCopy() && !source.format.empty() ? source.format + ":" : source.name;
    MagickCore::CopyMagickString(info->filename, name.c_str(), MagickPathExtent);
    MagickCore::SetImageInfoBlob(info, bytes.data(), bytes.length());
    streamedRows = 0;
    MagickCore::Image* image = MagickCore::ReadStream(info, &countStreamedRow, exception);
    const bool whole = image != nullptr && exception->severity != MagickCore::CorruptImageWarning &&
                       exception->severity < MagickCore::ErrorException && streamedRows >= rows;
    if (image != nullptr) {
        MagickCore::DestroyImageList(image);
    }
    MagickCore::DestroyExceptionInfo(exception);
    MagickCore::DestroyImageInfo(info);
    return whole;
}

namespace {

// Whether the JPEG decodes without corrupt data at an eighth of its size,
// which its reader does from every block's first coefficient alone.
bool reducedJpegWhole(const ReadSource& source, std::uint64_t columns, std::uint64_t rows)
{
    Magick::Image reduced;
    reduced.quiet(false);
    reduced.subImage(0);
    reduced.subRange(1);
    reduced.defineValue("jpeg", "size",
                        std::to_string(std::max<std::uint64_t>(1, columns / 8)) + "x" +
                            std::to_string(std::max<std::uint64_t>(1, rows / 8)));
    try {
        reduced.read(source.isCopy() ? source.copy : source.whole);
    } catch (const Magick::Warning& e) {
        return !isCorruptData(e);
    } catch (const Magick::Exception&) {
        return false;
    }
    return reduced.columns() > 0;
}

} // namespace

bool dataHoldsDeclaration(const ReadSource& source, const std::string& format, std::uint64_t columns,
                          std::uint64_t rows)
{
    FileReader file(source);
    const std::uint64_t bytes = sourceBytes(source);
    if (format == "PNG" || format == "ICO") {
        const ChunkFile chunks = chunkFileOf(file, bytes);
        return !chunks.isEmpty() && pngDataWhole(file, chunks);
    }
    if (format.compare(0, 3, "BMP") == 0) {
        return bmpRunsWhole(file);
    }
    if (format == "PSD" || format == "PSB") {
        return psdDataWhole(file, bytes);
    }
    if (format == "JPEG") {
        return reducedJpegWhole(source, columns, rows);
    }
    return streamedWhole(source, rows);
}

