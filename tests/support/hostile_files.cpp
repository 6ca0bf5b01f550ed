// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/hostile_files.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <zlib.h>

#include "main/image.h"
#include "main/reader_pool.h"
#include "support/fixtures.h"

namespace {

uint32_t readNumber(const std::string& bytes, size_t at, int size, bool bigEndian)
{
    uint32_t value = 0;
    for (int i = 0; i < size; ++i) {
        const uint32_t byte = static_cast<unsigned char>(bytes.at(at + (bigEndian ? i : size - 1 - i)));
        value = (value << 8) | byte;
    }
    return value;
}

void writeNumber(std::string& bytes, size_t at, uint32_t value, int size, bool bigEndian)
{
    for (int i = 0; i < size; ++i) {
        const int shift = 8 * (bigEndian ? size - 1 - i : i);
        bytes.at(at + i) = static_cast<char>((value >> shift) & 0xff);
    }
}

std::string bigEndian32(uint32_t value)
{
    std::string bytes(4, '\0');
    writeNumber(bytes, 0, value, 4, true);
    return bytes;
}

std::string pngChunk(const std::string& type, const std::string& data)
{
    const std::string body = type + data;
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()));
    return bigEndian32(static_cast<uint32_t>(data.size())) + body + bigEndian32(static_cast<uint32_t>(crc));
}

void patchPng(std::string& png, uint32_t columns, uint32_t rows)
{
    // IHDR is the first chunk: its data starts at 16, its CRC follows at 29.
    writeNumber(png, 16, columns, 4, true);
    writeNumber(png, 20, rows, 4, true);
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(png.data() + 12), 17);
    writeNumber(png, 29, static_cast<uint32_t>(crc), 4, true);
}

void patchJpeg(std::string& jpeg, uint32_t columns, uint32_t rows)
{
    for (size_t at = 2; at + 9 < jpeg.size();) {
        const unsigned marker = static_cast<unsigned char>(jpeg[at + 1]);
        if (marker >= 0xc0 && marker <= 0xc2) {
            writeNumber(jpeg, at + 5, rows, 2, true);
            writeNumber(jpeg, at + 7, columns, 2, true);
            return;
        }
        at += 2 + readNumber(jpeg, at + 2, 2, true);
    }
    throw std::runtime_error("no frame header in the JPEG");
}

void patchGif(std::string& gif, uint32_t columns, uint32_t rows)
{
    writeNumber(gif, 6, columns, 2, false);
    writeNumber(gif, 8, rows, 2, false);
    const unsigned flags = static_cast<unsigned char>(gif[10]);
    size_t at = 13 + ((flags & 0x80) != 0 ? 3u << ((flags & 7) + 1) : 0u);
    // Extensions are skipped block by block up to the image descriptor.
    while (gif.at(at) == 0x21) {
        at += 2;
        while (gif.at(at) != 0) {
            at += static_cast<unsigned char>(gif[at]) + 1u;
        }
        ++at;
    }
    writeNumber(gif, at + 5, columns, 2, false);
    writeNumber(gif, at + 7, rows, 2, false);
}

void patchTiff(std::string& tiff, uint32_t columns, uint32_t rows)
{
    const bool big = tiff.compare(0, 2, "MM") == 0;
    const size_t ifd = readNumber(tiff, 4, 4, big);
    const uint32_t count = readNumber(tiff, ifd, 2, big);
    for (uint32_t i = 0; i < count; ++i) {
        const size_t entry = ifd + 2 + 12 * i;
        const uint32_t tag = readNumber(tiff, entry, 2, big);
        if (tag == 256 || tag == 257) {
            // As a LONG, whatever type the writer chose.
            writeNumber(tiff, entry + 2, 4, 2, big);
            writeNumber(tiff, entry + 8, tag == 256 ? columns : rows, 4, big);
        }
    }
}

std::string smallFile(const std::string& format)
{
    Magick::Image image = gradientImage(64, 48);
    image.magick(format == "jpg" ? "JPEG" : format == "tif" ? "TIFF" : format == "gif" ? "GIF" : "PNG");
    if (format == "tif") {
        image.compressType(Magick::NoCompression);
    }
    Magick::Blob blob;
    image.write(&blob);
    return std::string(static_cast<const char*>(blob.data()), blob.length());
}

// Deflates what is added to it, as far as deflate goes: a zlib stream, or a
// raw one (no header or check sum) to be joined with other blocks.
class Deflater
{
public:
    explicit Deflater(bool raw = false)
    {
        deflateInit2(&m_zlib, Z_BEST_COMPRESSION, Z_DEFLATED, raw ? -15 : 15, 9, Z_DEFAULT_STRATEGY);
    }
    ~Deflater() { deflateEnd(&m_zlib); }
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;

    void add(const std::string& piece, uint64_t times = 1)
    {
        for (uint64_t i = 0; i < times; ++i) {
            run(piece, Z_NO_FLUSH);
        }
    }
    void fill(char byte, uint64_t count)
    {
        add(std::string(1 << 20, byte), count >> 20);
        add(std::string(count % (1 << 20), byte));
    }
    // The blocks so far, ended on a byte boundary.
    std::string flush()
    {
        run(std::string(), Z_SYNC_FLUSH);
        return m_out;
    }
    std::string finish()
    {
        run(std::string(), Z_FINISH);
        return m_out;
    }

private:
    void run(const std::string& piece, int flush)
    {
        m_zlib.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(piece.data()));
        m_zlib.avail_in = static_cast<uInt>(piece.size());
        char buffer[65536];
        do {
            m_zlib.next_out = reinterpret_cast<Bytef*>(buffer);
            m_zlib.avail_out = sizeof buffer;
            deflate(&m_zlib, flush);
            m_out.append(buffer, sizeof buffer - m_zlib.avail_out);
        } while (m_zlib.avail_out == 0);
    }

    z_stream m_zlib{};
    std::string m_out;
};

// A PNG whose rows are all the one given (its bytes after the filter byte).
std::string uniformPng(uint32_t columns, uint32_t rows, char bitDepth, char colourType, const std::string& row)
{
    std::string header(13, '\0');
    writeNumber(header, 0, columns, 4, true);
    writeNumber(header, 4, rows, 4, true);
    header[8] = bitDepth;
    header[9] = colourType;
    Deflater pixels;
    pixels.add('\0' + row, rows);
    return std::string("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header) + pngChunk("IDAT", pixels.finish()) +
           pngChunk("IEND", std::string());
}

// The bytes of writeMetadataBomb.
std::string metadataBomb(const std::string& chunk, uint64_t inflatedBytes)
{
    Deflater content;
    std::string head;
    if (chunk == "iCCP") {
        // A profile header that declares the whole length, with the D50
        // illuminant and no tags, so that the reader keeps it.
        std::string profile(132, '\0');
        writeNumber(profile, 0, static_cast<uint32_t>(inflatedBytes), 4, true);
        writeNumber(profile, 8, 0x02100000, 4, true);
        profile.replace(12, 12, "mntrRGB XYZ ");
        profile.replace(36, 4, "acsp");
        writeNumber(profile, 68, 0xf6d6, 4, true);
        writeNumber(profile, 72, 0x10000, 4, true);
        writeNumber(profile, 76, 0xd32d, 4, true);
        content.add(profile);
        content.fill('\0', inflatedBytes - profile.size());
        head = std::string("icc\0\0", 5);
    } else {
        content.fill('a', inflatedBytes);
        // An international text gives its compression flag and method, a
        // language and a translated keyword.
        head = chunk == "iTXt" ? std::string("Comment\0\1\0\0\0", 12) : std::string("Comment\0\0", 9);
    }
    const std::string png = smallFile("png");
    // After the signature and the header chunk, before the pixels.
    const size_t afterHeader = 8 + 12 + 13;
    return png.substr(0, afterHeader) + pngChunk(chunk, head + content.finish()) + png.substr(afterHeader);
}

} // namespace

std::string writeHugeDeclaration(const std::string& path, const std::string& format, uint32_t columns,
                                 uint32_t rows)
{
    std::string bytes = smallFile(format);
    if (format == "png") {
        patchPng(bytes, columns, rows);
    } else if (format == "jpg") {
        patchJpeg(bytes, columns, rows);
    } else if (format == "gif") {
        patchGif(bytes, columns, rows);
    } else {
        patchTiff(bytes, columns, rows);
    }
    writeTextFile(path, bytes);
    return path;
}

std::string writeDecompressionBomb(const std::string& path, uint32_t columns, uint32_t rows, bool cut)
{
    // One bit of grey per pixel.
    const std::string row((columns + 7) / 8, '\0');
    if (!cut) {
        writeTextFile(path, uniformPng(columns, rows, 1, 0, row));
        return path;
    }
    // Rows of noise do not compress: a few of them take more bytes than
    // the whole image would at the best compression.
    const std::string png = uniformPng(columns, 1, 1, 0, row);
    Deflater pixels;
    std::string noise = row;
    uint32_t state = 54321;
    for (int y = 0; y < 64; ++y) {
        for (char& byte : noise) {
            state = state * 1103515245u + 12345u;
            byte = static_cast<char>(state >> 24);
        }
        pixels.add('\0' + noise);
    }
    std::string header = png.substr(0, 33);
    patchPng(header, columns, rows);
    writeTextFile(path, header + pngChunk("IDAT", pixels.finish()));
    return path;
}

std::string writeFlatPng(const std::string& path, uint32_t columns, uint32_t rows)
{
    std::string row;
    for (uint32_t x = 0; x < columns; ++x) {
        row += "\x46\x82\xb4";
    }
    writeTextFile(path, uniformPng(columns, rows, 8, 2, row));
    return path;
}

std::string writeTextChunksPng(const std::string& path, const std::vector<std::pair<std::string, std::string>>& texts)
{
    const std::string png = smallFile("png");
    const size_t afterHeader = 8 + 12 + 13;
    std::string chunks;
    for (const auto& [keyword, text] : texts) {
        chunks += pngChunk("tEXt", keyword + std::string(1, '\0') + text);
    }
    writeTextFile(path, png.substr(0, afterHeader) + chunks + png.substr(afterHeader));
    return path;
}

std::string writeMetadataBomb(const std::string& path, const std::string& chunk, uint64_t inflatedBytes)
{
    writeTextFile(path, metadataBomb(chunk, inflatedBytes));
    return path;
}

std::string writeLateMetadataBomb(const std::string& path, uint64_t inflatedBytes)
{
    // First the letters deflated up to a byte boundary, then a stored block
    // of bytes that do not compress, sized so that the stream's first
    // 65536 bytes end with it at 131072 bytes of output.
    const uint64_t piece = 65536;
    const std::string header("\x78\xda", 2);
    std::string letters;
    uint64_t lettersOut = piece;
    for (;; ++lettersOut) {
        Deflater first(true);
        first.fill('a', lettersOut);
        letters = first.flush();
        const uint64_t stored = 2 * piece - lettersOut;
        if (header.size() + letters.size() + 5 + stored == piece) {
            break;
        }
        if (header.size() + letters.size() + 5 + stored < piece || stored == 0) {
            throw std::runtime_error("no layout of the stream ends its first piece with a full output");
        }
    }
    const uint64_t storedBytes = 2 * piece - lettersOut;
    std::string noise(storedBytes, '\0');
    uint32_t state = 12345;
    for (char& byte : noise) {
        state = state * 1103515245u + 12345u;
        byte = static_cast<char>(state >> 24);
    }
    std::string stored(1, '\0');
    stored += std::string{static_cast<char>(storedBytes & 0xff), static_cast<char>(storedBytes >> 8),
                          static_cast<char>(~storedBytes & 0xff), static_cast<char>((~storedBytes >> 8) & 0xff)};
    Deflater rest(true);
    rest.fill('a', inflatedBytes);
    // The stream's check sum over all it inflates to.
    uLong adler = adler32(0, Z_NULL, 0);
    const std::string letterPiece(1 << 20, 'a');
    const auto addLetters = [&](uint64_t count) {
        for (uint64_t done = 0; done < count; done += letterPiece.size()) {
            const uint64_t part = std::min<uint64_t>(letterPiece.size(), count - done);
            adler = adler32(adler, reinterpret_cast<const Bytef*>(letterPiece.data()), static_cast<uInt>(part));
        }
    };
    addLetters(lettersOut);
    adler = adler32(adler, reinterpret_cast<const Bytef*>(noise.data()), static_cast<uInt>(noise.size()));
    addLetters(inflatedBytes);
    const std::string stream =
        header + letters + stored + noise + rest.finish() + bigEndian32(static_cast<uint32_t>(adler));
    const std::string png = smallFile("png");
    const size_t afterHeader = 8 + 12 + 13;
    writeTextFile(path, png.substr(0, afterHeader) + pngChunk("zTXt", std::string("Comment\0\0", 9) + stream) +
                            png.substr(afterHeader));
    return path;
}

std::string writeIconOf(const std::string& path, const std::string& pngPath)
{
    const std::string png = readFile(pngPath);
    std::string icon("\0\0\1\0\1\0", 6);
    std::string entry(16, '\0');
    entry[0] = static_cast<char>(readNumber(png, 16, 4, true) & 0xff);
    entry[1] = static_cast<char>(readNumber(png, 20, 4, true) & 0xff);
    writeNumber(entry, 4, 1, 2, false);
    writeNumber(entry, 6, 32, 2, false);
    writeNumber(entry, 8, static_cast<uint32_t>(png.size()), 4, false);
    writeNumber(entry, 12, 22, 4, false);
    writeTextFile(path, icon + entry + png);
    return path;
}

std::string writeRunLengthBmp(const std::string& path, uint32_t columns, uint32_t rows, bool ended)
{
    const uint32_t colours = 256;
    const uint32_t pixelsAt = 14 + 40 + 4 * colours;
    std::string runs;
    for (int i = 0; i < 10; ++i) {
        runs += std::string{'\xff', static_cast<char>(i + 1)};
    }
    if (ended) {
        runs += std::string("\0\1", 2);
    }
    std::string bmp = "BM" + std::string(12 + 40, '\0');
    writeNumber(bmp, 2, static_cast<uint32_t>(pixelsAt + runs.size()), 4, false);
    writeNumber(bmp, 10, pixelsAt, 4, false);
    writeNumber(bmp, 14, 40, 4, false);
    writeNumber(bmp, 18, columns, 4, false);
    writeNumber(bmp, 22, rows, 4, false);
    writeNumber(bmp, 26, 1, 2, false);
    writeNumber(bmp, 28, 8, 2, false);
    // BI_RLE8.
    writeNumber(bmp, 30, 1, 4, false);
    writeNumber(bmp, 34, static_cast<uint32_t>(runs.size()), 4, false);
    writeNumber(bmp, 46, colours, 4, false);
    for (uint32_t i = 0; i < colours; ++i) {
        bmp += std::string{static_cast<char>(i), static_cast<char>(255 - i), static_cast<char>(i / 2), '\0'};
    }
    writeTextFile(path, bmp + runs);
    return path;
}

std::string writeRunLengthPsd(const std::string& path, uint32_t columns, uint32_t rows, bool whole)
{
    // Runs of 128 pixels of one grey, the last one shorter.
    std::string row;
    for (uint32_t left = columns; left > 0;) {
        const uint32_t run = whole ? std::min<uint32_t>(left, 128) : 128;
        row += run == 1 ? std::string(2, '\0') : std::string{static_cast<char>(257 - run), '\x60'};
        left = whole ? left - run : 0;
    }
    std::string psd = "8BPS" + std::string(22, '\0');
    writeNumber(psd, 4, 1, 2, true);
    writeNumber(psd, 12, 1, 2, true);
    writeNumber(psd, 14, rows, 4, true);
    writeNumber(psd, 18, columns, 4, true);
    writeNumber(psd, 22, 8, 2, true);
    // Grey, with no colour data, resources or layers.
    writeNumber(psd, 24, 1, 2, true);
    psd += std::string(12, '\0');
    psd += std::string("\0\1", 2);
    std::string counts(2 * size_t(rows), '\0');
    for (uint32_t y = 0; y < rows; ++y) {
        writeNumber(counts, 2 * y, static_cast<uint32_t>(row.size()), 2, true);
    }
    psd += counts;
    const uint32_t written = whole ? rows : std::min<uint32_t>(rows, 2000);
    for (uint32_t y = 0; y < written; ++y) {
        psd += row;
    }
    writeTextFile(path, psd);
    return path;
}

std::string writeFlatJpeg(const std::string& path, uint32_t columns, uint32_t rows, bool cut)
{
    const auto segment = [](unsigned marker, const std::string& data) {
        std::string bytes{'\xff', static_cast<char>(marker), '\0', '\0'};
        writeNumber(bytes, 2, static_cast<uint32_t>(data.size() + 2), 2, true);
        return bytes + data;
    };
    std::string frame("\x08\0\0\0\0\x01\x01\x11\0", 9);
    writeNumber(frame, 1, rows, 2, true);
    writeNumber(frame, 3, columns, 2, true);
    // Table class and index, sixteen counts of codes by length, the symbols:
    // a difference of 0 for the first coefficient, the end of the block for
    // the others, each a code of one bit.
    const std::string oneCode = std::string("\x01", 1) + std::string(15, '\0') + std::string(1, '\0');
    const uint64_t blocks = uint64_t((columns + 7) / 8) * ((rows + 7) / 8);
    const uint64_t kept = cut ? blocks * 6 / 10 : blocks;
    const std::string jpeg = std::string("\xff\xd8", 2) + segment(0xdb, std::string(1, '\0') + std::string(64, '\1')) +
                             segment(0xc0, frame) + segment(0xc4, std::string(1, '\0') + oneCode) +
                             segment(0xc4, std::string(1, '\x10') + oneCode) +
                             segment(0xda, std::string("\x01\x01\0\0\x3f\0", 6)) +
                             std::string(static_cast<size_t>((2 * kept + 7) / 8), '\0') +
                             (cut ? std::string() : std::string("\xff\xd9", 2));
    writeTextFile(path, jpeg);
    return path;
}

namespace {

std::string bigEndian16(uint32_t value)
{
    std::string bytes(2, '\0');
    writeNumber(bytes, 0, value, 2, true);
    return bytes;
}

// A little-endian TIFF of one directory: each field a tag, a type (3 short,
// 4 long) and its values, then the blocks of its pixels one after another.
// Values that do not fit in their entry follow the directory; the offsets of
// the pixel blocks (tags 273 and 324) are filled in from the blocks' sizes.
struct TiffField
{
    uint32_t tag;
    uint32_t type;
    std::vector<uint32_t> values;
};

std::string littleTiff(std::vector<TiffField> fields, const std::vector<std::string>& blocks)
{
    const size_t directory = 8;
    const size_t entries = fields.size();
    size_t extra = directory + 2 + 12 * entries + 4;
    std::vector<size_t> extraAt(entries, 0);
    for (size_t i = 0; i < entries; ++i) {
        const size_t bytes = fields[i].values.size() * (fields[i].type == 3 ? 2 : 4);
        if (bytes > 4) {
            extraAt[i] = extra;
            extra += bytes;
        }
    }
    uint64_t at = extra;
    for (TiffField& field : fields) {
        if (field.tag == 273 || field.tag == 324) {
            field.values.clear();
            for (const std::string& block : blocks) {
                field.values.push_back(static_cast<uint32_t>(at));
                at += block.size();
            }
        }
    }
    std::string tiff(extra, '\0');
    tiff.replace(0, 4, "II*\0", 4);
    writeNumber(tiff, 4, directory, 4, false);
    writeNumber(tiff, directory, static_cast<uint32_t>(entries), 2, false);
    for (size_t i = 0; i < entries; ++i) {
        const TiffField& field = fields[i];
        const size_t entry = directory + 2 + 12 * i;
        const int size = field.type == 3 ? 2 : 4;
        writeNumber(tiff, entry, field.tag, 2, false);
        writeNumber(tiff, entry + 2, field.type, 2, false);
        writeNumber(tiff, entry + 4, static_cast<uint32_t>(field.values.size()), 4, false);
        const size_t valuesAt = extraAt[i] != 0 ? extraAt[i] : entry + 8;
        if (extraAt[i] != 0) {
            writeNumber(tiff, entry + 8, static_cast<uint32_t>(extraAt[i]), 4, false);
        }
        for (size_t v = 0; v < field.values.size(); ++v) {
            writeNumber(tiff, valuesAt + size * v, field.values[v], size, false);
        }
    }
    for (const std::string& block : blocks) {
        tiff += block;
    }
    return tiff;
}

} // namespace

namespace {

// A channel of columns x rows of one value packed by runs of 128 bytes, the
// last one shorter: its compression, its rows' lengths, then the rows.
std::string packedPsdChannel(uint32_t columns, uint32_t rows, char value)
{
    std::string row;
    for (uint32_t left = columns; left > 0;) {
        const uint32_t run = std::min<uint32_t>(left, 128);
        row += run == 1 ? std::string{'\0', value} : std::string{static_cast<char>(257 - run), value};
        left -= run;
    }
    std::string channel = bigEndian16(1);
    for (uint32_t y = 0; y < rows; ++y) {
        channel += bigEndian16(static_cast<uint32_t>(row.size()));
    }
    channel.reserve(channel.size() + size_t(rows) * row.size());
    for (uint32_t y = 0; y < rows; ++y) {
        channel += row;
    }
    return channel;
}

// The header of a grey 8-bit PSD of columns x rows, no colour map, and its
// resources: the version resource, whose 0 for "has real merged data" tells
// its reader to build the picture from the layers.
std::string layeredPsdHeader(uint32_t columns, uint32_t rows)
{
    std::string psd = "8BPS" + std::string(22, '\0');
    writeNumber(psd, 4, 1, 2, true);
    writeNumber(psd, 12, 1, 2, true);
    writeNumber(psd, 14, rows, 4, true);
    writeNumber(psd, 18, columns, 4, true);
    writeNumber(psd, 22, 8, 2, true);
    writeNumber(psd, 24, 1, 2, true);
    psd += bigEndian32(0);
    const std::string version = std::string("8BIM\x04\x21\0\0", 8) + bigEndian32(5) + bigEndian32(1) +
                                std::string(2, '\0');
    psd += bigEndian32(static_cast<uint32_t>(version.size())) + version;
    return psd;
}

} // namespace

std::string writeLayeredPsd(const std::string& path, uint32_t layerColumns, uint32_t layerRows,
                            uint32_t maskColumns, uint32_t maskRows, bool whole, uint32_t canvasColumns,
                            uint32_t canvasRows, bool packed)
{
    std::string psd = layeredPsdHeader(canvasColumns, canvasRows);

    // The channels in file order, each with its pixel count: grey, then the mask.
    std::vector<std::pair<uint32_t, uint64_t>> channels{{0, uint64_t(layerColumns) * layerRows}};
    if (maskColumns > 0) {
        channels.emplace_back(0xfffe, uint64_t(maskColumns) * maskRows);
    }
    std::vector<std::string> packedChannels;
    if (packed) {
        packedChannels.push_back(packedPsdChannel(layerColumns, layerRows, '\x80'));
        if (maskColumns > 0) {
            packedChannels.push_back(packedPsdChannel(maskColumns, maskRows, '\xff'));
        }
    }
    std::string record = bigEndian32(0) + bigEndian32(0) + bigEndian32(layerRows) + bigEndian32(layerColumns) +
                         bigEndian16(static_cast<uint32_t>(channels.size()));
    for (size_t c = 0; c < channels.size(); ++c) {
        const uint64_t bytes = packed ? packedChannels[c].size() : 2 + channels[c].second;
        record += bigEndian16(channels[c].first) + bigEndian32(static_cast<uint32_t>(bytes));
    }
    record += std::string("8BIMnorm\xff\0\0\0", 12);
    std::string extra = bigEndian32(0);
    if (maskColumns > 0) {
        // Its place, its default colour and flags, padding.
        extra = bigEndian32(20) + bigEndian32(0) + bigEndian32(0) + bigEndian32(maskRows) + bigEndian32(maskColumns) +
                std::string(4, '\0');
    }
    // No blending ranges; an empty name padded to four bytes.
    extra += bigEndian32(0) + std::string(4, '\0');
    record += bigEndian32(static_cast<uint32_t>(extra.size())) + extra;

    uint64_t largest = 0;
    for (const auto& channel : channels) {
        largest = std::max(largest, channel.second);
    }
    std::string data;
    bool cut = false;
    for (const std::string& channel : packedChannels) {
        data += channel;
    }
    for (const auto& channel : packed ? decltype(channels)() : channels) {
        data += bigEndian16(0);
        if (!whole && channel.second == largest) {
            data += std::string(channel.first == 0 ? layerColumns : maskColumns, '\x80');
            cut = true;
            break;
        }
        data += std::string(static_cast<size_t>(channel.second), channel.first == 0 ? '\x80' : '\xff');
    }
    const std::string layers = bigEndian16(1) + record + data;
    const std::string section = bigEndian32(static_cast<uint32_t>(layers.size())) + layers + bigEndian32(0);
    psd += bigEndian32(static_cast<uint32_t>(section.size())) + section;
    if (!cut) {
        psd += packed ? packedPsdChannel(canvasColumns, canvasRows, '\x40')
                      : bigEndian16(0) + std::string(size_t(canvasColumns) * canvasRows, '\x40');
    } else {
        // The file ends inside the channel: what the sections declare is not there.
        psd.resize(psd.size() - 4);
    }
    writeTextFile(path, psd);
    return path;
}

std::string writeStoredTiff(const std::string& path, uint32_t columns, uint32_t rows, uint32_t tileColumns,
                            uint32_t tileRows, uint32_t stripRows, bool whole)
{
    const bool tiled = tileColumns > 0;
    std::vector<uint64_t> blocks;
    if (tiled) {
        const uint64_t count = uint64_t((columns + tileColumns - 1) / tileColumns) * ((rows + tileRows - 1) / tileRows);
        blocks.assign(count, uint64_t(tileColumns) * tileRows * 6);
    } else {
        for (uint32_t y = 0; y < rows; y += stripRows) {
            blocks.push_back(uint64_t(columns) * std::min(stripRows, rows - y) * 6);
        }
    }
    std::vector<uint32_t> counts;
    std::vector<std::string> pixels;
    for (uint64_t bytes : blocks) {
        counts.push_back(static_cast<uint32_t>(std::min<uint64_t>(bytes, UINT32_MAX)));
        pixels.emplace_back(static_cast<size_t>(whole ? bytes : std::min<uint64_t>(bytes, 64)), '\x60');
    }
    std::vector<TiffField> fields{{256, 4, {columns}}, {257, 4, {rows}}, {258, 3, {16, 16, 16}}, {259, 3, {1}},
                                  {262, 3, {2}}};
    if (!tiled) {
        fields.push_back({273, 4, counts});
    }
    fields.push_back({277, 3, {3}});
    if (!tiled) {
        fields.push_back({278, 4, {stripRows}});
        fields.push_back({279, 4, counts});
    }
    fields.push_back({284, 3, {1}});
    if (tiled) {
        fields.push_back({322, 4, {tileColumns}});
        fields.push_back({323, 4, {tileRows}});
        fields.push_back({324, 4, counts});
        fields.push_back({325, 4, counts});
    }
    writeTextFile(path, littleTiff(fields, pixels));
    return path;
}

std::string writeBlankFaxTiff(const std::string& path, uint32_t columns, uint32_t rows)
{
    // Each row the same as the one above, white: one vertical code (a bit
    // of 1); then the end of the page, two end-of-line codes.
    std::string data(rows / 8, '\xff');
    const uint32_t left = rows % 8;
    std::string end;
    uint64_t bits = left;
    uint64_t code = (1u << left) - 1;
    for (int i = 0; i < 2; ++i) {
        code = (code << 12) | 1;
        bits += 12;
    }
    code <<= (8 - bits % 8) % 8;
    bits += (8 - bits % 8) % 8;
    for (uint64_t at = bits; at > 0; at -= 8) {
        data += static_cast<char>((code >> (at - 8)) & 0xff);
    }
    const std::vector<TiffField> fields{{256, 4, {columns}}, {257, 4, {rows}}, {258, 3, {1}},    {259, 3, {4}},
                                        {262, 3, {0}},       {273, 4, {0}},    {277, 3, {1}},    {278, 4, {rows}},
                                        {279, 4, {static_cast<uint32_t>(data.size())}}};
    writeTextFile(path, littleTiff(fields, {data}));
    return path;
}

std::string writeFlatGif(const std::string& path, uint32_t columns, uint32_t rows)
{
    // Two colours, codes from three bits: 4 clears the table, 5 ends.
    std::string codes;
    uint64_t bits = 0;
    int used = 0;
    int width = 3;
    const auto emit = [&](uint32_t code) {
        bits |= uint64_t(code) << used;
        used += width;
        while (used >= 8) {
            codes += static_cast<char>(bits & 0xff);
            bits >>= 8;
            used -= 8;
        }
    };
    emit(4);
    uint32_t next = 6;
    for (uint64_t left = uint64_t(columns) * rows; left > 0;) {
        // The longest string of the table is next - 6 + 1 pixels long.
        const uint64_t run = std::min<uint64_t>(left, next == 6 ? 1 : next - 6 + 1);
        emit(run == 1 ? 0 : static_cast<uint32_t>(run + 6 - 2));
        left -= run;
        if (next == 4096) {
            emit(4);
            width = 3;
            next = 6;
            continue;
        }
        // The reader widens its codes once its table holds 2^width entries,
        // one code after the coder has added the last of them.
        ++next;
        if (next == (1u << width) + 1 && width < 12) {
            ++width;
        }
    }
    emit(5);
    if (used > 0) {
        codes += static_cast<char>(bits & 0xff);
    }
    std::string gif = "GIF89a" + std::string(7, '\0');
    writeNumber(gif, 6, columns, 2, false);
    writeNumber(gif, 8, rows, 2, false);
    gif[10] = '\x80';
    gif += std::string("\x46\x82\xb4\0\0\0", 6) + "," + std::string(8, '\0') + std::string("\0\x02", 2);
    writeNumber(gif, 19 + 5, columns, 2, false);
    writeNumber(gif, 19 + 7, rows, 2, false);
    for (size_t at = 0; at < codes.size(); at += 255) {
        const std::string block = codes.substr(at, 255);
        gif += static_cast<char>(block.size()) + block;
    }
    gif += std::string("\0;", 2);
    writeTextFile(path, gif);
    return path;
}

std::string writeCutProgressiveJpeg(const std::string& path, uint32_t columns, uint32_t rows, size_t scanBytes,
                                    size_t padBytes)
{
    const auto segment = [](unsigned marker, const std::string& data) {
        return std::string{'\xff', static_cast<char>(marker)} + bigEndian16(static_cast<uint32_t>(data.size() + 2)) +
               data;
    };
    std::string jpeg("\xff\xd8", 2);
    for (size_t left = padBytes; left > 4;) {
        const size_t piece = std::min<size_t>(left - 4, 65533);
        jpeg += segment(0xfe, std::string(piece, 'c'));
        left -= piece + 4;
    }
    std::string frame = std::string(1, '\x08') + bigEndian16(rows) + bigEndian16(columns) + std::string(1, '\x03');
    for (char component = 1; component <= 3; ++component) {
        frame += std::string{component, '\x11', '\0'};
    }
    // One code of a bit for a difference of 0 in the first coefficient.
    const std::string oneCode = std::string("\0\x01", 2) + std::string(15, '\0') + std::string(1, '\0');
    jpeg += segment(0xdb, std::string(1, '\0') + std::string(64, '\1')) + segment(0xc2, frame) +
            segment(0xc4, oneCode) + segment(0xda, std::string("\x03\x01\0\x02\0\x03\0\0\0\0", 10)) +
            std::string(scanBytes, '\0');
    writeTextFile(path, jpeg);
    return path;
}

std::string writeManyChannelJpeg2000(const std::string& path, uint32_t components)
{
    const auto segment = [](unsigned marker, const std::string& data) {
        return std::string{'\xff', static_cast<char>(marker)} + bigEndian16(static_cast<uint32_t>(data.size() + 2)) +
               data;
    };
    const uint32_t side = 16;
    // The image and tile grid, then each channel: 8 bits, not subsampled.
    std::string size = bigEndian16(0) + bigEndian32(side) + bigEndian32(side) + bigEndian32(0) + bigEndian32(0) +
                       bigEndian32(1) + bigEndian32(1) + bigEndian32(0) + bigEndian32(0) + bigEndian16(components);
    for (uint32_t c = 0; c < components; ++c) {
        size += std::string("\x07\x01\x01", 3);
    }
    // One layer, no transform of the channels, no wavelet levels, blocks of
    // 64 x 64, reversible; no quantisation.
    std::string stream = std::string("\xff\x4f", 2) + segment(0x51, size) +
                         segment(0x52, std::string("\0\0\0\x01\0\0\x04\x04\0\x01", 10)) +
                         segment(0x5c, std::string("\x40\x40", 2));
    for (uint32_t tile = 0; tile < side * side; ++tile) {
        // The tile's part: its number, its length (this header alone), the
        // first of one part; then its data begins, and ends at once.
        stream += std::string("\xff\x90", 2) + bigEndian16(10) + bigEndian16(tile) + bigEndian32(14) +
                  std::string("\0\x01\xff\x93", 4);
    }
    writeTextFile(path, stream + std::string("\xff\xd9", 2));
    return path;
}

std::string xmpPacket(size_t bytes)
{
    return "<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d'?><x:xmpmeta xmlns:x='adobe:ns:meta/'>"
           "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'><rdf:Description rdf:about='' "
           "xmlns:dc='http://purl.org/dc/elements/1.1/'><dc:description><rdf:Alt><rdf:li xml:lang='x-default'>" +
           std::string(bytes, 'd') +
           "</rdf:li></rdf:Alt></dc:description></rdf:Description></rdf:RDF></x:xmpmeta><?xpacket end='w'?>";
}

std::string writeJbigTiff(const std::string& path, uint32_t declared)
{
    // The strip: JBIG's header of one plane, declared x declared pixels in
    // stripes of 128 rows, then a few bytes of data.
    std::string strip = std::string("\0\0\x01\0", 4) + bigEndian32(declared) + bigEndian32(declared) +
                        bigEndian32(128) + std::string("\0\0\0\0", 4) + std::string(12, '\x55');
    const struct
    {
        uint32_t tag;
        uint32_t type;
        uint32_t value;
    } entries[] = {{256, 3, 16},  {257, 3, 16}, {258, 3, 1}, {259, 3, 34661}, {262, 3, 0},
                   {273, 4, 0},   {277, 3, 1},  {278, 3, 16}, {279, 4, static_cast<uint32_t>(strip.size())}};
    const size_t count = sizeof entries / sizeof entries[0];
    const uint32_t stripAt = static_cast<uint32_t>(8 + 2 + 12 * count + 4);
    std::string tiff("II*\0", 4);
    tiff += std::string(4, '\0');
    writeNumber(tiff, 4, 8, 4, false);
    std::string ifd(2, '\0');
    writeNumber(ifd, 0, static_cast<uint32_t>(count), 2, false);
    for (const auto& entry : entries) {
        std::string field(12, '\0');
        writeNumber(field, 0, entry.tag, 2, false);
        writeNumber(field, 2, entry.type, 2, false);
        writeNumber(field, 4, 1, 4, false);
        writeNumber(field, 8, entry.tag == 273 ? stripAt : entry.value, entry.type == 3 ? 2 : 4, false);
        ifd += field;
    }
    ifd += std::string(4, '\0');
    writeTextFile(path, tiff + ifd + strip);
    return path;
}

std::string writeEmptyLayersPsd(const std::string& path, uint32_t side, uint32_t layers)
{
    std::string psd = layeredPsdHeader(side, side);
    // Each layer over the whole canvas, its grey channel an empty zlib stream.
    const std::string empty("\0\x02\x78\x9c\x03\0\0\0\0\x01", 10);
    std::string records;
    std::string data;
    for (uint32_t layer = 0; layer < layers; ++layer) {
        records += bigEndian32(0) + bigEndian32(0) + bigEndian32(side) + bigEndian32(side) + bigEndian16(1) +
                   bigEndian16(0) + bigEndian32(static_cast<uint32_t>(empty.size())) +
                   std::string("8BIMnorm\xff\0\0\0", 12) + bigEndian32(12) + bigEndian32(0) + bigEndian32(0) +
                   std::string(4, '\0');
        data += empty;
    }
    const std::string info = bigEndian16(layers) + records + data;
    const std::string section = bigEndian32(static_cast<uint32_t>(info.size())) + info + bigEndian32(0);
    psd += bigEndian32(static_cast<uint32_t>(section.size())) + section;
    psd += bigEndian16(2) + std::string("\x78\x9c\x03\0\0\0\0\x01", 8);
    writeTextFile(path, psd);
    return path;
}

std::string writeRefinementSpamJpeg(const std::string& path, uint32_t side, size_t repeats)
{
    Magick::Image flat(Magick::Geometry(side, side), Magick::Color("gray50"));
    flat.interlaceType(Magick::PlaneInterlace);
    flat.quality(75);
    Magick::Blob blob;
    flat.magick("JPEG");
    flat.write(&blob);
    const std::string jpeg(static_cast<const char*>(blob.data()), blob.length());
    // The last scan of the encoder's progression refines the coefficients:
    // its header and coded data, repeated before the end.
    size_t last = std::string::npos;
    for (size_t at = 2; at + 4 <= jpeg.size() && jpeg[at] == '\xff';) {
        const unsigned marker = static_cast<unsigned char>(jpeg[at + 1]);
        const size_t length = (static_cast<unsigned char>(jpeg[at + 2]) << 8) | static_cast<unsigned char>(jpeg[at + 3]);
        if (marker != 0xda) {
            at += 2 + length;
            continue;
        }
        last = at;
        at += 2 + length;
        while (at + 1 < jpeg.size() && !(jpeg[at] == '\xff' && jpeg[at + 1] != '\0' &&
                                          (static_cast<unsigned char>(jpeg[at + 1]) < 0xd0 ||
                                           static_cast<unsigned char>(jpeg[at + 1]) > 0xd7))) {
            ++at;
        }
    }
    const size_t end = jpeg.size() - 2;
    const std::string scan = jpeg.substr(last, end - last);
    std::string spam = jpeg.substr(0, end);
    spam.reserve(spam.size() + scan.size() * repeats + 2);
    for (size_t i = 0; i < repeats; ++i) {
        spam += scan;
    }
    writeTextFile(path, spam + std::string("\xff\xd9", 2));
    return path;
}

std::string writeFlatJpeg2000(const std::string& path, uint32_t side)
{
    const auto segment = [](unsigned marker, const std::string& data) {
        return std::string{'\xff', static_cast<char>(marker)} + bigEndian16(static_cast<uint32_t>(data.size() + 2)) +
               data;
    };
    // One grey channel of 8 bits in one tile; five wavelet levels, one
    // layer, blocks of 64 x 64, reversible; every packet empty, which
    // decodes to the middle grey.
    const std::string size = bigEndian16(0) + bigEndian32(side) + bigEndian32(side) + bigEndian32(0) + bigEndian32(0) +
                             bigEndian32(side) + bigEndian32(side) + bigEndian32(0) + bigEndian32(0) + bigEndian16(1) +
                             std::string("\x07\x01\x01", 3);
    std::string quantisation(1, '\x40');
    for (int band = 0; band < 16; ++band) {
        quantisation += '\x48';
    }
    const std::string packets(6, '\0');
    const std::string header = segment(0x51, size) + segment(0x52, std::string("\0\0\0\x01\0\x05\x04\x04\0\x01", 10)) +
                               segment(0x5c, quantisation);
    const uint32_t part = static_cast<uint32_t>(12 + 2 + packets.size());
    const std::string tile = std::string("\xff\x90", 2) + bigEndian16(10) + bigEndian16(0) + bigEndian32(part) +
                             std::string("\0\x01", 2) + std::string("\xff\x93", 2) + packets;
    writeTextFile(path, std::string("\xff\x4f", 2) + header + tile + std::string("\xff\xd9", 2));
    return path;
}

std::string writeXmpFile(const std::string& path, const std::string& format, const std::string& xmp)
{
    if (format != "jpg") {
        Magick::Image image = gradientImage(64, 48);
        if (format != "png") {
            // Photoshop's resources hold the packet too (resource 0x0424).
            std::string resources("8BIM\x04\x24\0\0\0\0\0\0", 12);
            writeNumber(resources, 8, static_cast<uint32_t>(xmp.size()), 4, true);
            resources += xmp + std::string(xmp.size() & 1, '\0');
            image.profile("8BIM", Magick::Blob(resources.data(), resources.size()));
        }
        if (format != "psd") {
            image.profile("XMP", Magick::Blob(xmp.data(), xmp.size()));
        }
        image.write(path);
        return path;
    }
    const std::string guid = "0123456789ABCDEF0123456789ABCDEF";
    const auto segment = [](const std::string& data) {
        std::string bytes("\xff\xe1\0\0", 4);
        writeNumber(bytes, 2, static_cast<uint32_t>(data.size() + 2), 2, true);
        return bytes + data;
    };
    const std::string main = "<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d'?><x:xmpmeta xmlns:x='adobe:ns:meta/'>"
                             "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'><rdf:Description "
                             "rdf:about='' xmlns:xmpNote='http://ns.adobe.com/xmp/note/' xmpNote:HasExtendedXMP='" +
                             guid + "'/></rdf:RDF></x:xmpmeta><?xpacket end='w'?>";
    std::string segments = segment(std::string("http://ns.adobe.com/xap/1.0/\0", 29) + main);
    const std::string extension = std::string("http://ns.adobe.com/xmp/extension/\0", 35) + guid;
    // Each segment as long as a segment goes: 65533 bytes after its length.
    const size_t piece = 65533 - extension.size() - 8;
    for (size_t at = 0; at < xmp.size(); at += piece) {
        std::string place(8, '\0');
        writeNumber(place, 0, static_cast<uint32_t>(xmp.size()), 4, true);
        writeNumber(place, 4, static_cast<uint32_t>(at), 4, true);
        segments += segment(extension + place + xmp.substr(at, piece));
    }
    const std::string jpeg = smallFile("jpg");
    writeTextFile(path, jpeg.substr(0, 2) + segments + jpeg.substr(2));
    return path;
}

std::vector<HostileFile> writeHostileFiles(const std::string& folder)
{
    const std::string unreadable = "Error: Unable to read image";
    std::vector<HostileFile> files;
    const auto add = [&](const std::string& name, const std::string& text, bool isFile = true) {
        files.push_back({folder + "/" + name, text, isFile});
        return folder + "/" + name;
    };

    // Declared sizes beyond the policy's width, height or area. Where the
    // library's reader refuses the header itself, the file is unreadable.
    struct Huge
    {
        const char* format;
        uint32_t columns;
        uint32_t rows;
        bool sizeKnown;
    };
    const Huge huge[] = {
        {"png", 100000, 100000, false}, {"png", 70000, 8, false},    {"png", 40000, 40000, true},
        {"gif", 65535, 65535, false},   {"gif", 40000, 30000, true}, {"tif", 100000, 100000, true},
        {"tif", 40000, 40000, true},    {"jpg", 65500, 65500, true}, {"jpg", 40000, 30000, true},
    };
    for (const Huge& h : huge) {
        const std::string name =
            "huge-" + std::to_string(h.columns) + "x" + std::to_string(h.rows) + "." + h.format;
        const std::string text = h.sizeKnown ? "Error: Image too large (" + std::to_string(h.columns) + " x " +
                                                   std::to_string(h.rows) + ")"
                                             : unreadable;
        writeHugeDeclaration(add(name, text), h.format, h.columns, h.rows);
    }

    // Sizes within the limits that the file's few bytes cannot hold at the
    // best compression of its format, and large sizes whose data is broken
    // where the floor of the format cannot tell: run-length codes that skip
    // pixels, rows packed too short, a bomb cut halfway, the same bomb as an
    // icon's entry, a GIF whose codes end early. Their readers build the
    // whole image before they fail. The read of 12000 x 12000 takes 4.8 GiB
    // at the most (grey or a palette, 36 bytes a pixel), which the memory
    // budget admits on a machine of 20 GiB or more, so that each is refused
    // for its data.
    const std::string unfilled = "Error: File too small for an image of 12000 x 12000";
    for (const std::string format : {"png", "gif", "tif", "jpg"}) {
        writeHugeDeclaration(add("unfilled-12000." + format, unfilled), format, 12000, 12000);
    }
    writeRunLengthBmp(add("runs-cut-12000.bmp", unfilled), 12000, 12000, false);
    writeRunLengthPsd(add("rows-short-12000.psd", unfilled), 12000, 12000, false);
    writeDecompressionBomb(add("bomb-cut-12000.png", unfilled), 12000, 12000, true);
    writeIconOf(add("bomb-cut-12000.ico", unfilled), folder + "/bomb-cut-12000.png");
    // Its reader holds its pixels untouched while it streams them, which
    // the address checks shadow: a smaller one serves.
    const std::string gif = folder + "/codes-cut-8000.gif";
    writeFlatGif(gif, 8000, 8000);
    writeTextFile(add("codes-cut-8000.gif", "Error: File too small for an image of 8000 x 8000"),
                  readFile(gif).substr(0, readFile(gif).size() / 2));

    // Structures of a small image that declare far more than it: a layer
    // and a layer's mask of 16000 x 16000 on a canvas of 64 x 64, a tile of
    // 32768 x 16384 and a strip of 65535 rows of a 16 x 16 TIFF, each cut
    // short, which their readers filled in full first; a progressive JPEG
    // padded with comments whose coded data is a sliver of its blocks.
    const std::string layered = "Error: File too small for an image of 64 x 48";
    writeLayeredPsd(add("layer-16000.psd", layered), 16000, 16000, 0, 0, false);
    writeLayeredPsd(add("mask-16000.psd", layered), 16, 16, 16000, 16000, false);
    writeStoredTiff(add("tile-32768.tif", unreadable), 16, 16, 32768, 16384, 0, false);
    writeStoredTiff(add("strip-65535.tif", unreadable), 16, 16, 0, 0, 65535, false);
    writeCutProgressiveJpeg(add("progressive-12000.jpg", unfilled), 12000, 12000, 4096, 300 << 10);

    // Files whose first bytes choose readers of formats that no photographer
    // opens here, refused by the name of the format they chose; some hold an
    // image those readers would take.
    const struct
    {
        const char* name;
        std::string content;
        const char* format;
    } otherReaders[] = {
        {"pixmap.tga", "P6 2 1 255\n\xff\0\0\0\xff\0", "PPM"},
        {"enumeration.png", "# ImageMagick pixel enumeration: 1,1,255,srgb\n0,0: (255,0,0)\n", "TXT"},
        {"native.jpg", "id=ImageMagick\nclass=DirectClass columns=1 rows=1 depth=8\n\f\n:\x1a\xff\0\0", "MIFF"},
        {"bitmap.gif", "#define a_width 8\n#define a_height 1\nstatic char a_bits[] = {0xff};\n", "XBM"},
        {"pixmap.tif", "/* XPM */\nstatic char *a[] = {\"1 1 1 1\", \"a c red\", \"a\"};\n", "XPM"},
        {"radiance.bmp", "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 1 +X 1\n\x80\x80\x80\x81", "HDR"},
    };
    for (const auto& other : otherReaders) {
        writeTextFile(add(std::string("reader-") + other.name,
                          std::string("Error: Format not supported (") + other.format + ")"),
                      other.content);
    }

    // A compressed comment beyond the metadata budget, cut short inside it.
    const std::string bomb = metadataBomb("zTXt", 64 << 20);
    writeTextFile(add("cut-comment.png", unreadable), bomb.substr(0, bomb.size() / 2));

    // A comment whose chunk declares nearly 2 GiB in a file of a few hundred
    // bytes: the reader would take the declared length before finding the
    // file's end. The pixels lie inside what it declares.
    for (const std::string type : {"tEXt", "zTXt"}) {
        const std::string png = smallFile("png");
        const size_t afterHeader = 8 + 12 + 13;
        writeTextFile(add("declared-" + type + ".png", unreadable),
                      png.substr(0, afterHeader) + bigEndian32(0x7f000001) + type + std::string("Comment\0\0", 9) +
                          png.substr(afterHeader));
    }

    // Each format cut short: after its signature, and at a quarter, half
    // and three quarters of the file.
    for (const std::string format : {"png", "gif", "tif", "jpg"}) {
        const std::string whole = smallFile(format);
        for (const size_t cut : {size_t(8), whole.size() / 4, whole.size() / 2, whole.size() * 3 / 4}) {
            writeTextFile(add("cut-" + std::to_string(cut) + "." + format, unreadable), whole.substr(0, cut));
        }
        writeTextFile(add("empty." + format, unreadable), std::string());
    }

    writeTextFile(add("text.jpg", unreadable), "this is not a picture\n");
    writeTextFile(add("text.png", "Error: Format not supported (SVG)"), "<svg xmlns='http://www.w3.org/2000/svg'/>\n");
    if (mkfifo(add("pipe.jpg", unreadable, false).c_str(), 0600) != 0 ||
        symlink("loop-b.jpg", add("loop-a.jpg", unreadable, false).c_str()) != 0 ||
        symlink("loop-a.jpg", add("loop-b.jpg", unreadable, false).c_str()) != 0 ||
        mkdir(add("folder.jpg", unreadable, false).c_str(), 0700) != 0) {
        throw std::runtime_error("cannot make the special files in " + folder);
    }
    return files;
}

GrowingFile::GrowingFile(const std::string& path, size_t maxBytes) : m_path(path)
{
    const std::string jpeg = smallFile("jpg");
    writeTextFile(path, jpeg.substr(0, jpeg.size() / 2));
    m_writer = std::thread([this, maxBytes, size = jpeg.size() / 2]() mutable {
        const int fd = ::open(m_path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
        const std::string piece(4096, '\0');
        while (fd >= 0 && !m_stop && size < maxBytes) {
            if (::write(fd, piece.data(), piece.size()) <= 0) {
                break;
            }
            size += piece.size();
            // The growth a copy over a slow link shows.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (fd >= 0) {
            ::close(fd);
        }
    });
}

GrowingFile::~GrowingFile()
{
    m_stop = true;
    m_writer.join();
}

ChildCost costInChild(const std::function<std::string()>& work, int deadlineSeconds)
{
    ChildCost cost;
    int ends[2];
    if (pipe(ends) != 0) {
        return cost;
    }
    cost.sharedKb = residentKilobytes();
    std::fflush(stdout);
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        close(ends[0]);
        std::string text = work();
        // Its readers end, so that their peaks are known.
        ReaderPool::instance().retireIdle();
        // (Their usage as children would also count what the process
        // they were started from held before it started them.)
        rusage own{};
        getrusage(RUSAGE_SELF, &own);
        text = std::to_string(own.ru_maxrss) + " " + std::to_string(ReaderPool::largestPeakKb()) + "\n" + text;
        const bool sent = write(ends[1], text.data(), text.size()) == static_cast<ssize_t>(text.size());
        _exit(sent ? 0 : 1);
    }
    close(ends[1]);
    if (child < 0) {
        close(ends[0]);
        return cost;
    }
    const auto deadline = start + std::chrono::seconds(deadlineSeconds);
    bool ended = false;
    while (!ended) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd reading{ends[0], POLLIN, 0};
        if (left.count() <= 0 || poll(&reading, 1, static_cast<int>(left.count())) <= 0) {
            kill(child, SIGKILL);
            break;
        }
        char buffer[4096];
        const ssize_t got = read(ends[0], buffer, sizeof buffer);
        if (got > 0) {
            cost.text.append(buffer, static_cast<size_t>(got));
        }
        ended = got <= 0;
    }
    close(ends[0]);
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    cost.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    cost.finished = ended && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    // The child's own peak and its readers', which the usage of the child
    // as a whole takes the larger of.
    cost.peakKb = usage.ru_maxrss;
    const size_t line = cost.text.find('\n');
    if (line != std::string::npos) {
        char* rest = nullptr;
        cost.peakKb = std::strtol(cost.text.c_str(), &rest, 10);
        cost.readersPeakKb = std::strtol(rest, nullptr, 10);
        cost.text.erase(0, line + 1);
    }
    return cost;
}
