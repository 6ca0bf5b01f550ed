#include "support/hostile_files.h"

#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

#include <zlib.h>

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

std::string writeDecompressionBomb(const std::string& path, uint32_t columns, uint32_t rows)
{
    std::string header(13, '\0');
    writeNumber(header, 0, columns, 4, true);
    writeNumber(header, 4, rows, 4, true);
    header[8] = 1;  // one bit of grey per pixel

    z_stream zlib{};
    deflateInit(&zlib, Z_BEST_COMPRESSION);
    const std::string row(1 + (columns + 7) / 8, '\0');  // filter byte and pixels
    std::string compressed;
    char buffer[65536];
    for (uint32_t y = 0; y < rows; ++y) {
        zlib.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(row.data()));
        zlib.avail_in = static_cast<uInt>(row.size());
        const int flush = y + 1 == rows ? Z_FINISH : Z_NO_FLUSH;
        do {
            zlib.next_out = reinterpret_cast<Bytef*>(buffer);
            zlib.avail_out = sizeof buffer;
            deflate(&zlib, flush);
            compressed.append(buffer, sizeof buffer - zlib.avail_out);
        } while (zlib.avail_out == 0);
    }
    deflateEnd(&zlib);
    writeTextFile(path, std::string("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header) +
                            pngChunk("IDAT", compressed) + pngChunk("IEND", std::string()));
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
    writeTextFile(add("text.png", unreadable), "<svg xmlns='http://www.w3.org/2000/svg'/>\n");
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
