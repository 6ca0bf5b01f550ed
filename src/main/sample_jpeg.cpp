// SPDX-License-Identifier: GPL-3.0-or-later
#include "main/sample_jpeg.h"

#include <algorithm>
#include <atomic>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include <jpeglib.h>

#include "main/batch_scheduler.h"
#include "main/image.h"
#include "main/point_pass.h"
#include "main/strip_jpeg.h"

namespace {

// Where each coefficient of a table in a file's zigzag order stands in the
// table the JPEG library is handed.
constexpr int naturalOrder[64] = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,
                                  12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28,
                                  35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
                                  58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

// The most threads a photo's bands are coded on: beyond them, the bands'
// joining (on one thread) is what the file waits for.
constexpr unsigned bandThreads = 6;

struct Marker
{
    int code;
    std::string payload;
};

struct Component
{
    int id;
    int horizontal;
    int vertical;
    int table;
};

// What the library's writer wrote besides the coded data.
struct Layout
{
    std::vector<Marker> markers;
    unsigned int tables[NUM_QUANT_TBLS][64] = {};
    bool hasTable[NUM_QUANT_TBLS] = {};
    std::vector<Component> components;
    bool progressive = false;
    unsigned int restartInterval = 0;
};

// The markers, tables and frame of a file the library wrote; false for one
// this cannot write the same way (lossless, arithmetic coding, 12 bits).
bool readLayout(const unsigned char* data, size_t length, Layout& layout)
{
    if (length < 4 || data[0] != 0xFF || data[1] != 0xD8) {
        return false;
    }
    size_t at = 2;
    while (at + 4 <= length) {
        if (data[at] != 0xFF) {
            return false;
        }
        const int code = data[at + 1];
        const size_t size = static_cast<size_t>(data[at + 2]) << 8 | data[at + 3];
        if (size < 2 || at + 2 + size > length) {
            return false;
        }
        const unsigned char* body = data + at + 4;
        const size_t bytes = size - 2;
        if (code == 0xDA) {
            return !layout.components.empty();
        }
        if ((code >= 0xE0 && code <= 0xEF) || code == 0xFE) {
            layout.markers.push_back({code, std::string(reinterpret_cast<const char*>(body), bytes)});
        } else if (code == 0xDB) {
            for (size_t p = 0; p < bytes;) {
                const int precision = body[p] >> 4;
                const int id = body[p] & 15;
                const size_t entry = precision == 0 ? 1 : 2;
                if (id >= NUM_QUANT_TBLS || precision > 1 || p + 1 + 64 * entry > bytes) {
                    return false;
                }
                for (int k = 0; k < 64; ++k) {
                    const unsigned char* v = body + p + 1 + k * entry;
                    layout.tables[id][naturalOrder[k]] = entry == 1 ? v[0] : (static_cast<unsigned int>(v[0]) << 8 | v[1]);
                }
                layout.hasTable[id] = true;
                p += 1 + 64 * entry;
            }
        } else if (code == 0xC0 || code == 0xC1 || code == 0xC2) {
            if (bytes < 6 || body[0] != 8) {
                return false;
            }
            const size_t count = body[5];
            if (bytes < 6 + 3 * count) {
                return false;
            }
            for (size_t c = 0; c < count; ++c) {
                const unsigned char* f = body + 6 + 3 * c;
                layout.components.push_back({f[0], f[1] >> 4, f[1] & 15, f[2]});
            }
            layout.progressive = code == 0xC2;
        } else if (code == 0xDD) {
            if (bytes < 2) {
                return false;
            }
            layout.restartInterval = static_cast<unsigned int>(body[0]) << 8 | body[1];
        } else if (code != 0xC4) {
            // Any other frame (lossless, arithmetic, hierarchical) or table.
            return false;
        }
        at += 2 + size;
    }
    return false;
}

// The library's JPEG writer's file of one coloured pixel of the header.
bool surrogateLayout(const Magick::Image& header, Layout& layout)
{
    MagickCore::ExceptionInfo* exception = MagickCore::AcquireExceptionInfo();
    MagickCore::Image* one = pixelImageOf(header.constImage(), 1, 1);
    bool read = false;
    if (one != nullptr) {
        one->page = MagickCore::RectangleInfo{1, 1, 0, 0};
        MagickCore::PixelPacket* pixel = MagickCore::QueueAuthenticPixels(one, 0, 0, 1, 1, exception);
        if (pixel != nullptr) {
            // Not grey, so that the writer writes colour, as it does for the
            // image (which the caller checked).
            pixel->red = QuantumRange;
            pixel->green = 0;
            pixel->blue = 0;
            pixel->opacity = 0;
            MagickCore::SyncAuthenticPixels(one, exception);
            std::strncpy(one->magick, "JPEG", MaxTextExtent - 1);
            MagickCore::ImageInfo* info = MagickCore::CloneImageInfo(header.constImageInfo());
            std::strncpy(info->magick, "JPEG", MaxTextExtent - 1);
            size_t length = 0;
            void* blob = MagickCore::ImageToBlob(info, one, &length, exception);
            if (blob != nullptr) {
                read = readLayout(static_cast<const unsigned char*>(blob), length, layout);
                MagickCore::RelinquishMagickMemory(blob);
            }
            MagickCore::DestroyImageInfo(info);
        }
        MagickCore::DestroyImage(one);
    }
    MagickCore::DestroyExceptionInfo(exception);
    return read;
}

// Whether every pixel is grey, as the library's writer tells (it then
// writes one component); stops at the first that is not.
bool allGrey(const Samples& samples)
{
    for (size_t y = 0; y < samples.rows(); ++y) {
        const unsigned char* p = samples.row(y);
        for (size_t x = 0; x < samples.columns(); ++x, p += 3) {
            if (p[0] != p[1] || p[1] != p[2]) {
                return false;
            }
        }
    }
    return true;
}

// What maps of each value alike make of the 256 values: the pixels
// (v, v, v) through the maps themselves, and the sample the writer takes of
// each. False where a map is not of each value alike.
bool mapTable(const std::vector<PixelMap>& maps, Magick::PixelPacket (&table)[256], unsigned char (&written)[256])
{
    if (!std::all_of(maps.begin(), maps.end(), [](const PixelMap& map) { return bool(map.channel()); })) {
        return false;
    }
    unsigned char values[256 * 3];
    for (int v = 0; v < 256; ++v) {
        values[3 * v] = values[3 * v + 1] = values[3 * v + 2] = static_cast<unsigned char>(v);
    }
    fromSamples(values, 256, table);
    mapRun(table, 256, maps);
    for (int v = 0; v < 256; ++v) {
        written[v] = MagickCore::ScaleQuantumToChar(table[v].red);
    }
    return true;
}

// Whether every pixel the table makes of the samples is grey to the writer;
// stops at the first that is not.
bool allGrey(const Samples& samples, const Magick::PixelPacket (&table)[256])
{
    for (size_t y = 0; y < samples.rows(); ++y) {
        const unsigned char* p = samples.row(y);
        for (size_t x = 0; x < samples.columns(); ++x, p += 3) {
            Magick::PixelPacket pixel;
            pixel.red = table[p[0]].red;
            pixel.green = table[p[1]].green;
            pixel.blue = table[p[2]].blue;
            if (MagickCore::IsPixelGray(&pixel) == MagickCore::MagickFalse) {
                return false;
            }
        }
    }
    return true;
}

// The samples the writer would take of the pixels the maps make of them, in
// bands on the library's threads; grey tells whether every pixel the maps
// made is grey to the writer.
std::unique_ptr<Samples> mappedSamples(const Samples& in, const std::vector<PixelMap>& maps, bool& grey)
{
    auto out = std::make_unique<Samples>(in.columns(), in.rows());
    if (!out->ok()) {
        throw Magick::ErrorResourceLimit("memory allocation failed");
    }
    const size_t columns = in.columns();
    const size_t rows = in.rows();
    const size_t threads = std::max<size_t>(1, std::min<size_t>(magickThreads(), rows / 16));
    const size_t share = (rows + threads - 1) / threads;
    std::vector<char> colour(threads, 0);
    const auto band = [&](size_t t) {
        std::vector<Magick::PixelPacket> run(columns);
        bool coloured = false;
        for (size_t y = std::min(rows, t * share); y < std::min(rows, (t + 1) * share); ++y) {
            unsigned char* q = out->row(y);
            fromSamples(in.row(y), columns, run.data());
            mapRun(run.data(), columns, maps);
            for (const Magick::PixelPacket& pixel : run) {
                coloured = coloured || MagickCore::IsPixelGray(&pixel) == MagickCore::MagickFalse;
                *q++ = MagickCore::ScaleQuantumToChar(pixel.red);
                *q++ = MagickCore::ScaleQuantumToChar(pixel.green);
                *q++ = MagickCore::ScaleQuantumToChar(pixel.blue);
            }
        }
        colour[t] = coloured ? 1 : 0;
    };
    std::vector<std::thread> others;
    for (size_t t = 1; t < threads; ++t) {
        others.emplace_back(band, t);
    }
    band(0);
    for (std::thread& other : others) {
        other.join();
    }
    grey = std::find(colour.begin(), colour.end(), 1) == colour.end();
    return out;
}

// The library writer's transform: its option, else the fast one for a
// quality of 90 and below, the JPEG library's own above.
J_DCT_METHOD dctMethodOf(const Magick::Image& header)
{
    const size_t quality = header.constImage()->quality != 0 ? header.constImage()->quality : 92;
    const char* option = MagickCore::GetImageOption(header.constImageInfo(), "jpeg:dct-method");
    const std::string name = option != nullptr ? option : "";
    if (name == "fastest") {
        return JDCT_FASTEST;
    }
    if (name == "float") {
        return JDCT_FLOAT;
    }
    if (name == "ifast" || (name.empty() && quality <= 90)) {
        return JDCT_IFAST;
    }
    return JDCT_ISLOW;
}

// Whether the library's writer would optimise the coding: by its option,
// else where its memory limit allows the image's samples.
bool optimisesCoding(const Magick::Image& header)
{
    const char* option = MagickCore::GetImageOption(header.constImageInfo(), "jpeg:optimize-coding");
    if (option != nullptr) {
        return MagickCore::IsStringTrue(option) != MagickCore::MagickFalse;
    }
    const MagickCore::MagickSizeType length = static_cast<MagickCore::MagickSizeType>(3) * header.columns() * header.rows();
    if (length != static_cast<MagickCore::MagickSizeType>(static_cast<size_t>(length))) {
        return false;
    }
    if (MagickCore::AcquireMagickResource(MagickCore::MemoryResource, length) == MagickCore::MagickFalse) {
        return false;
    }
    MagickCore::RelinquishMagickResource(MagickCore::MemoryResource, length);
    return true;
}

struct FileCloser
{
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// The settings of a compression whose defaults were set that the layout and
// the header's settings make.
void configure(jpeg_compress_struct& jpeg, const Magick::Image& header, const Layout& layout)
{
    // The writer's own header, as it wrote it, is among its markers.
    jpeg.write_JFIF_header = FALSE;
    jpeg.write_Adobe_marker = FALSE;
    jpeg.dct_method = dctMethodOf(header);
    for (int id = 0; id < NUM_QUANT_TBLS; ++id) {
        if (layout.hasTable[id]) {
            jpeg_add_quant_table(&jpeg, id, layout.tables[id], 100, FALSE);
        }
    }
    for (size_t c = 0; c < 3; ++c) {
        jpeg_component_info& component = jpeg.comp_info[c];
        component.component_id = layout.components[c].id;
        component.h_samp_factor = layout.components[c].horizontal;
        component.v_samp_factor = layout.components[c].vertical;
        component.quant_tbl_no = layout.components[c].table;
    }
}

void writeMarkers(jpeg_compress_struct& jpeg, const Layout& layout)
{
    for (const Marker& marker : layout.markers) {
        jpeg_write_marker(&jpeg, marker.code, reinterpret_cast<const JOCTET*>(marker.payload.data()),
                          static_cast<unsigned int>(marker.payload.size()));
    }
}

// Codes the samples into the file as the layout and the header's settings
// say, optimised or not; false when aborted() stopped it. A failure of the
// JPEG library is told in message, with true.
bool encode(const Samples& samples, const unsigned char* table, const Magick::Image& header, const Layout& layout,
            bool optimised, std::FILE* file, const std::function<bool()>& aborted, std::string& message)
{
    // Rows through the table, a band at a time.
    std::vector<JSAMPLE> band(table != nullptr ? 16 * samples.columns() * 3 : 0);
    jpeg_compress_struct jpeg{};
    stripjpeg::ErrorExit exit{};
    stripjpeg::setErrors(jpeg, exit);
    if (setjmp(exit.jump) != 0) {
        jpeg_destroy_compress(&jpeg);
        message = exit.message;
        return true;
    }
    jpeg_create_compress(&jpeg);
    jpeg_stdio_dest(&jpeg, file);
    jpeg.image_width = static_cast<JDIMENSION>(samples.columns());
    jpeg.image_height = static_cast<JDIMENSION>(samples.rows());
    jpeg.input_components = 3;
    jpeg.in_color_space = JCS_RGB;
    jpeg_set_defaults(&jpeg);
    configure(jpeg, header, layout);
    jpeg.optimize_coding = optimised ? TRUE : FALSE;
    if (layout.progressive) {
        jpeg_simple_progression(&jpeg);
    }
    jpeg.restart_interval = layout.restartInterval;
    jpeg_start_compress(&jpeg, TRUE);
    writeMarkers(jpeg, layout);
    const size_t bandRows = 16;
    for (size_t y = 0; y < samples.rows(); y += bandRows) {
        if (aborted && aborted()) {
            jpeg_destroy_compress(&jpeg);
            return false;
        }
        const size_t rows = std::min(bandRows, samples.rows() - y);
        JSAMPROW rowPointers[bandRows];
        for (size_t r = 0; r < rows; ++r) {
            if (table == nullptr) {
                rowPointers[r] = const_cast<JSAMPLE*>(samples.row(y + r));
                continue;
            }
            JSAMPLE* out = band.data() + r * samples.columns() * 3;
            const unsigned char* in = samples.row(y + r);
            for (size_t i = 0; i < samples.columns() * 3; ++i) {
                out[i] = table[in[i]];
            }
            rowPointers[r] = out;
        }
        JDIMENSION written = 0;
        while (written < rows) {
            written += jpeg_write_scanlines(&jpeg, rowPointers + written, static_cast<JDIMENSION>(rows - written));
        }
    }
    jpeg_finish_compress(&jpeg);
    jpeg_destroy_compress(&jpeg);
    return true;
}

} // namespace

bool writeSamplesAsJpeg(const Image& source, const Magick::Image& header, const std::string& path,
                        const std::function<bool()>& aborted, bool* stopped)
{
    *stopped = false;
    const MagickCore::Image* core = header.constImage();
    const MagickCore::ImageInfo* info = header.constImageInfo();
    const std::vector<PixelMap>& maps = source.sampleMaps();
    // What the writer does otherwise: a size to keep within, lossless
    // coding, another colour space, grey.
    if (core->colorspace != MagickCore::sRGBColorspace || core->matte != MagickCore::MagickFalse ||
        core->columns != source.samples().columns() || core->rows != source.samples().rows() ||
        MagickCore::GetImageOption(info, "jpeg:extent") != nullptr ||
        info->compression == MagickCore::LosslessJPEGCompression || core->quality > 100 ||
        core->type == MagickCore::BilevelType || core->type == MagickCore::GrayscaleType ||
        core->type == MagickCore::GrayscaleMatteType) {
        return false;
    }
    bool grey = false;
    std::unique_ptr<Samples> mapped;
    Magick::PixelPacket table[256];
    unsigned char written[256];
    const bool tabled = !maps.empty() && mapTable(maps, table, written);
    if (maps.empty()) {
        grey = allGrey(source.samples());
    } else if (tabled) {
        grey = allGrey(source.samples(), table);
    } else {
        mapped = mappedSamples(source.samples(), maps, grey);
    }
    if (grey && info->type != MagickCore::TrueColorType) {
        return false;
    }
    const Samples& samples = mapped ? *mapped : source.samples();
    Layout layout;
    if (!surrogateLayout(header, layout) || layout.components.size() != 3) {
        return false;
    }
    for (const Component& component : layout.components) {
        if (component.table >= NUM_QUANT_TBLS || !layout.hasTable[component.table]) {
            return false;
        }
    }

    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
    if (!file) {
        throw Magick::ErrorFileOpen("Unable to write file: " + path);
    }
    std::string message;
    const unsigned char* bytes = tabled ? written : nullptr;
    const bool optimised = optimisesCoding(header);
    stripjpeg::Outcome outcome = stripjpeg::Outcome::Declined;
    // In bands, on the library's threads and the cores of the run that are
    // idle now or come free while they are coded.
    const unsigned own = magickThreads();
    const LentCores lent(own < bandThreads ? bandThreads - own : 0);
    const unsigned threads = own + lent.count();
    if (optimised && !layout.progressive && layout.restartInterval == 0) {
        stripjpeg::Coding coding;
        coding.width = static_cast<JDIMENSION>(samples.columns());
        coding.height = static_cast<JDIMENSION>(samples.rows());
        coding.setUp = [&](jpeg_compress_struct& jpeg) { configure(jpeg, header, layout); };
        coding.markers = [&](jpeg_compress_struct& jpeg) { writeMarkers(jpeg, layout); };
        const size_t width = samples.columns() * 3;
        coding.rows = [&samples, bytes, width](size_t y, JSAMPLE* scratch) -> const JSAMPLE* {
            const unsigned char* in = samples.row(y);
            if (bytes == nullptr) {
                return in;
            }
            // Held in locals: a store of a byte may alias what the captures hold.
            const unsigned char* const to = bytes;
            const size_t count = width;
            for (size_t i = 0; i < count; ++i) {
                scratch[i] = to[in[i]];
            }
            return scratch;
        };
        coding.threads = threads;
        std::atomic<unsigned> helping{threads};
        coding.lend = [&helping]() -> std::shared_ptr<void> {
            if (helping >= bandThreads) {
                return nullptr;
            }
            auto core = std::make_shared<LentCores>(1);
            if (core->count() == 0) {
                return nullptr;
            }
            ++helping;
            return core;
        };
        coding.aborted = aborted;
        outcome = stripjpeg::write(coding, file.get(), message);
        if (outcome == stripjpeg::Outcome::Aborted) {
            *stopped = true;
            return false;
        }
        if (outcome == stripjpeg::Outcome::Failed && message.empty()) {
            throw Magick::ErrorFileOpen("Unable to write file: " + path);
        }
    }
    if (outcome == stripjpeg::Outcome::Declined &&
        !encode(samples, bytes, header, layout, optimised, file.get(), aborted, message)) {
        *stopped = true;
        return false;
    }
    if (!message.empty()) {
        throw Magick::ErrorCoder("Unable to write JPEG: " + message);
    }
    if (std::fflush(file.get()) != 0 || std::ferror(file.get()) != 0) {
        throw Magick::ErrorFileOpen("Unable to write file: " + path);
    }
    return true;
}
