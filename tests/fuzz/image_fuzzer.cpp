// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes to the image read every part of the program uses:
// written to a file and read by a reader process, uninstrumented and held
// to its limits by the kernel as the program's readers are, so that its
// refused allocations, its deaths and its time limit are met as a user
// meets them. The program's side (the pool, the image that crosses back)
// runs under the address checks; one operation and a write of a file
// follow. The first byte chooses: its low three bits the extension of the
// file (some formats are known by their extension only), the next two bits
// the format written. With its top bit set, the rest is what a reader
// hands back instead (a length of four bytes, the metadata, the pixels),
// taken by the program as a broken or hostile reader would hand it over.
// Whatever is read must be within the read limits and have pixels.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <unistd.h>

#include <wx/init.h>
#include <wx/log.h>

#include "main/image.h"
#include "main/platform.h"
#include "main/processor.h"
#include "main/reader_pool.h"
#include "main/reader_protocol.h"
#include "processors/brightness_contrast.h"

namespace {

const char* const extensions[] = {"png", "jpg", "gif", "tif", "bmp", "tga", "psd", "ico"};
const char* const writtenFormats[] = {"PNG", "JPEG", "TIFF", "GIF"};
constexpr uint8_t handedBack = 0x80;
// Of those, the ones whose pixels stand for 8-bit samples.
constexpr uint8_t asSamples = 0x40;

std::string folder;

void require(bool condition, const char* what)
{
    if (!condition) {
        fprintf(stderr, "fuzz property broken: %s\n", what);
        abort();
    }
}

bool writeAll(const std::string& path, const void* data, size_t size)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        return false;
    }
    const char* bytes = static_cast<const char*>(data);
    size_t written = 0;
    while (written < size) {
        const ssize_t n = ::write(fd, bytes + written, size - written);
        if (n <= 0) {
            break;
        }
        written += static_cast<size_t>(n);
    }
    return ::close(fd) == 0 && written == size;
}

// What a reader hands back for a small image, as a seed of the inputs with
// the top bit set.
std::string handedBackSeed(bool samples)
{
    Magick::Image image(Magick::Geometry(12, 8), Magick::Color("#336699"));
    image.comment("seed");
    image.modifyImage();
    MagickCore::Image* core = image.image();
    MagickCore::SetImageStorageClass(core, MagickCore::DirectClass);
    const std::string metadata = reader::encodeMetadata(core, reader::ImageFields());
    MagickCore::ExceptionInfo* exception = MagickCore::AcquireExceptionInfo();
    MagickCore::MagickSizeType length = 0;
    const void* pixels = MagickCore::GetPixelCachePixels(core, &length, exception);
    MagickCore::DestroyExceptionInfo(exception);
    const uint32_t metadataBytes = static_cast<uint32_t>(metadata.size());
    std::string seed(1, static_cast<char>(samples ? handedBack | asSamples : handedBack));
    seed.append(reinterpret_cast<const char*>(&metadataBytes), sizeof metadataBytes);
    seed += metadata;
    if (samples) {
        std::string bytes(12 * 8 * 3, '\0');
        toSamples(static_cast<const MagickCore::PixelPacket*>(pixels), 12 * 8,
                  reinterpret_cast<unsigned char*>(&bytes[0]));
        seed += bytes;
    } else {
        seed.append(static_cast<const char*>(pixels), static_cast<size_t>(length));
    }
    return seed;
}

void checkLoaded(Image& image, uint8_t choice)
{
    Magick::Image& pixels = image.magick();
    require(pixels.columns() > 0 && pixels.rows() > 0, "a loaded image without pixels");
    require(imageSizeRefusal(pixels.columns(), pixels.rows()).empty(), "a loaded image over the limits");
    BrightnessContrastProcessor tone;
    tone.brightness = 0.1;
    tone.contrast = 0.2;
    tone.run(&image);
    // Written as the program writes a file, its metadata included.
    const char* format = writtenFormats[(choice >> 3) & 3];
    const std::string output = folder + "/output." + format;
    Magick::Image written(image.magick());
    written.magick(format);
    try {
        writeImageFile(&image, written, output, nullptr, true);
    } catch (const std::exception&) {
        // A format that cannot hold this image is no finding.
    }
    unlink(output.c_str());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static wxInitializer initializer;
    wxLog::EnableLogging(false);
    if (!initializer.IsOk()) {
        return 1;
    }
    ensureMagickInitialized();
    if (const char* seed = std::getenv("QUORIN_WRITE_HANDED_BACK_SEED")) {
        const std::string bytes = handedBackSeed(false);
        const std::string samples = handedBackSeed(true);
        const std::string second = std::string(seed) + ".samples";
        std::exit(writeAll(seed, bytes.data(), bytes.size()) && writeAll(second, samples.data(), samples.size()) ? 0
                                                                                                                 : 1);
    }
    char pattern[] = "/tmp/quorin-image-fuzz.XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
        return 1;
    }
    folder = pattern;
    std::atexit([] { rmdir(folder.c_str()); });
    // The memory cap of the run: the readers refuse any image over this
    // area, so one input costs some tens of megabytes of pixels; and a
    // reader's time is cut short well within the fuzzer's own limit.
    Magick::ResourceLimits::area(4000000);
    ReaderLimits limits = ReaderPool::instance().limits();
    limits.seconds = 2;
    ReaderPool::instance().setLimits(limits);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) {
        return 0;
    }
    if ((data[0] & handedBack) != 0) {
        uint32_t metadataBytes = 0;
        if (size < 1 + sizeof metadataBytes) {
            return 0;
        }
        std::memcpy(&metadataBytes, data + 1, sizeof metadataBytes);
        const size_t rest = size - 1 - sizeof metadataBytes;
        const unsigned char* metadata = data + 1 + sizeof metadataBytes;
        const size_t metadataLength = std::min<size_t>(metadataBytes, rest);
        const bool samples = (data[0] & asSamples) != 0;
        reader::DecodedImage decoded =
            samples ? reader::decodeSamples(metadata, metadataLength, metadata + metadataLength, rest - metadataLength)
                    : reader::decodeImage(metadata, metadataLength, metadata + metadataLength, rest - metadataLength);
        if (decoded.error.empty()) {
            require(samples == (decoded.samples != nullptr), "samples where none were handed back, or none");
            if (samples) {
                // The pixels the program makes of them.
                fillFromSamples(decoded.image, *decoded.samples, {});
            }
            Image image(decoded.image);
            checkLoaded(image, data[0]);
        }
        return 0;
    }
    const std::string path = folder + "/input." + extensions[data[0] & 7];
    if (!writeAll(path, data + 1, size - 1)) {
        return 0;
    }
    {
        Image image(path);
        if (image.isLoaded()) {
            checkLoaded(image, data[0]);
        } else {
            require(!image.readFailureText().empty(), "a failed read without its reason");
        }
    }
    unlink(path.c_str());
    return 0;
}
