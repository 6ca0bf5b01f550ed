// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes to the image read every part of the program uses,
// under the program's own policy, then runs one operation on what was read
// and writes it to memory. The first byte chooses: its low three bits the
// extension of the file the bytes are written to (some formats are known by
// their extension only), the next two bits the format written. Whatever is
// read must be within the read limits and have pixels.
#include <cstdint>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <unistd.h>

#include <wx/init.h>
#include <wx/log.h>

#include "main/image.h"
#include "main/platform.h"
#include "processors/brightness_contrast.h"

namespace {

const char* const extensions[] = {"png", "jpg", "gif", "tif", "bmp", "tga", "psd", "ico"};
const char* const writtenFormats[] = {"PNG", "JPEG", "TIFF", "GIF"};

std::string folder;

void require(bool condition, const char* what)
{
    if (!condition) {
        fprintf(stderr, "fuzz property broken: %s\n", what);
        abort();
    }
}

bool writeAll(const std::string& path, const uint8_t* data, size_t size)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        return false;
    }
    size_t written = 0;
    while (written < size) {
        const ssize_t n = ::write(fd, data + written, size - written);
        if (n <= 0) {
            break;
        }
        written += static_cast<size_t>(n);
    }
    return ::close(fd) == 0 && written == size;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static wxInitializer initializer;
    wxLog::EnableLogging(false);
    char pattern[] = "/tmp/quorin-image-fuzz.XXXXXX";
    if (!initializer.IsOk() || mkdtemp(pattern) == nullptr) {
        return 1;
    }
    folder = pattern;
    std::atexit([] { rmdir(folder.c_str()); });
    ensureMagickInitialized();
    // The memory cap of the run: the read refuses any image over this area,
    // as it refuses one over the policy's limits, so one input costs some
    // tens of megabytes of pixels.
    Magick::ResourceLimits::area(4000000);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) {
        return 0;
    }
    const std::string path = folder + "/input." + extensions[data[0] & 7];
    if (!writeAll(path, data + 1, size - 1)) {
        return 0;
    }
    {
        Image image(path);
        if (image.isLoaded()) {
            Magick::Image& pixels = image.magick();
            require(pixels.columns() > 0 && pixels.rows() > 0, "a loaded image without pixels");
            require(imageSizeRefusal(pixels.columns(), pixels.rows()).empty(), "a loaded image over the limits");
            BrightnessContrastProcessor tone;
            tone.brightness = 0.1;
            tone.contrast = 0.2;
            tone.run(&image);
            Magick::Blob blob;
            try {
                image.magick().write(&blob, writtenFormats[(data[0] >> 3) & 3]);
            } catch (const Magick::Exception&) {
                // A format that cannot hold this image is no finding.
            }
        } else {
            require(!image.readFailureText().empty(), "a failed read without its reason");
        }
    }
    unlink(path.c_str());
    return 0;
}
