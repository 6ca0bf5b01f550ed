// SPDX-License-Identifier: GPL-3.0-or-later
#include "main/samples.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// The library's value of an 8-bit sample (its private scale, in HDRI a
// float): 257 for each step, so that 255 is its range.
Magick::Quantum quantumOf(unsigned char sample)
{
    return static_cast<Magick::Quantum>(257.0 * sample);
}

// An opaque pixel's opacity.
constexpr Magick::Quantum opaque = 0;

} // namespace

Samples::Samples(std::size_t columns, std::size_t rows) : m_columns(columns), m_rows(rows)
{
    // The library's heap: its large blocks are used again from image to image.
    m_bytes = static_cast<unsigned char*>(MagickCore::AcquireQuantumMemory(columns * rows, 3));
}

Samples::Samples(std::size_t columns, std::size_t rows, unsigned char* mapping, std::size_t capacity)
    : m_columns(columns), m_rows(rows), m_bytes(mapping), m_mapped(capacity)
{
}

std::unique_ptr<Samples> Samples::shareable(std::size_t columns, std::size_t rows)
{
    const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    const std::size_t capacity = (columns * rows * 3 + page - 1) / page * page;
    const int fd = memfd_create("quorin-samples", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    void* mapping = MAP_FAILED;
    if (fd >= 0 && ftruncate(fd, static_cast<off_t>(capacity)) == 0) {
        mapping = mmap(nullptr, capacity, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    }
    if (mapping == MAP_FAILED) {
        if (fd >= 0) {
            close(fd);
        }
        return std::make_unique<Samples>(columns, rows);
    }
    auto samples = std::make_unique<Samples>(columns, rows, static_cast<unsigned char*>(mapping), capacity);
    samples->m_fd = fd;
    // The library's pixels, five times larger, gain nothing so: eight
    // decodes at once are then bound by the memory's speed.
    samples->m_toucher = std::make_unique<PageToucher>(samples->m_bytes, capacity);
    return samples;
}

int Samples::handOver(std::uint64_t& capacity)
{
    if (m_fd < 0 || fcntl(m_fd, F_ADD_SEALS, F_SEAL_SHRINK) != 0) {
        return -1;
    }
    m_toucher.reset();
    munmap(m_bytes, m_mapped);
    capacity = m_mapped;
    const int fd = m_fd;
    m_fd = -1;
    m_bytes = nullptr;
    m_mapped = 0;
    return fd;
}

Samples::~Samples()
{
    m_toucher.reset();
    if (m_mapped > 0) {
        munmap(m_bytes, m_mapped);
    } else {
        MagickCore::RelinquishMagickMemory(m_bytes);
    }
    if (m_fd >= 0) {
        close(m_fd);
    }
}

bool toSamples(const MagickCore::PixelPacket* pixels, std::size_t count, unsigned char* samples)
{
    // Without a branch a value: the sample nearest to it, which must give
    // it back exactly (a NaN and anything outside the range never does).
    const auto sample = [](float value, bool& off) {
        const float clamped = value >= 0.0f ? (value <= 65535.0f ? value : 65535.0f) : 0.0f;
        const int nearest = static_cast<int>(clamped * (1.0f / 257.0f) + 0.5f);
        off |= quantumOf(static_cast<unsigned char>(nearest)) != value;
        return static_cast<unsigned char>(nearest);
    };
    bool off = false;
    for (std::size_t i = 0; i < count; ++i) {
        const MagickCore::PixelPacket& p = pixels[i];
        off |= p.opacity != opaque;
        samples[3 * i] = sample(p.red, off);
        samples[3 * i + 1] = sample(p.green, off);
        samples[3 * i + 2] = sample(p.blue, off);
    }
    return !off;
}

void fromSamples(const unsigned char* samples, std::size_t count, MagickCore::PixelPacket* pixels)
{
    for (std::size_t i = 0; i < count; ++i, samples += 3) {
        pixels[i].red = quantumOf(samples[0]);
        pixels[i].green = quantumOf(samples[1]);
        pixels[i].blue = quantumOf(samples[2]);
        pixels[i].opacity = opaque;
    }
}

MagickCore::Image* pixelImageOf(const MagickCore::Image* header, std::size_t columns, std::size_t rows)
{
    MagickCore::ExceptionInfo* exception = MagickCore::AcquireExceptionInfo();
    // A copy that shares the header's cache: the first access of an image
    // whose cache is shared gives it a cache of its own, opened for what it
    // is then (no longer a header, of its size).
    MagickCore::Image* image = MagickCore::CloneImage(header, 0, 0, MagickCore::MagickTrue, exception);
    MagickCore::DestroyExceptionInfo(exception);
    if (image != nullptr) {
        image->ping = MagickCore::MagickFalse;
        image->storage_class = MagickCore::DirectClass;
        image->columns = columns;
        image->rows = rows;
    }
    return image;
}
