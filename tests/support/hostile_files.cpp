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

std::string xmpPacket(size_t bytes)
{
    return "<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d'?><x:xmpmeta xmlns:x='adobe:ns:meta/'>"
           "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'><rdf:Description rdf:about='' "
           "xmlns:dc='http://purl.org/dc/elements/1.1/'><dc:description><rdf:Alt><rdf:li xml:lang='x-default'>" +
           std::string(bytes, 'd') +
           "</rdf:li></rdf:Alt></dc:description></rdf:Description></rdf:RDF></x:xmpmeta><?xpacket end='w'?>";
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
    // best compression of its format. On a machine whose memory budget is
    // smaller the size is refused first (a GIF, read as a palette, sooner).
    for (const std::string format : {"png", "gif", "tif", "jpg"}) {
        const uint32_t side = 12000;
        const std::string size = std::to_string(side) + " x " + std::to_string(side);
        const std::string text = imageSizeRefusal(side, side, readPeakBytes(side, side, format == "gif")).empty()
                                     ? "Error: File too small for an image of " + size
                                     : "Error: Image too large (" + size + ")";
        writeHugeDeclaration(add("unfilled-" + std::to_string(side) + "." + format, text), format, side, side);
    }

    // Large sizes whose data is broken where the floor of the format cannot
    // tell: run-length codes that skip pixels, rows packed too short, a
    // bomb cut halfway, and the same bomb as an icon's entry. Their readers
    // build the whole image before they fail; each is grey or a palette.
    const auto tooSmall = [](uint32_t columns, uint32_t rows) {
        const std::string size = std::to_string(columns) + " x " + std::to_string(rows);
        return imageSizeRefusal(columns, rows, readPeakBytes(columns, rows, true)).empty() ? "Error: File too small for an image of " + size
                                                       : "Error: Image too large (" + size + ")";
    };
    writeRunLengthBmp(add("runs-cut-18000.bmp", tooSmall(18000, 18000)), 18000, 18000, false);
    writeRunLengthPsd(add("rows-short-18000.psd", tooSmall(18000, 18000)), 18000, 18000, false);
    writeDecompressionBomb(add("bomb-cut-15000.png", tooSmall(15000, 15000)), 15000, 15000, true);
    writeIconOf(add("bomb-cut-15000.ico", tooSmall(15000, 15000)), folder + "/bomb-cut-15000.png");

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
        const std::string text = work();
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
    cost.peakKb = usage.ru_maxrss;
    cost.finished = ended && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return cost;
}
