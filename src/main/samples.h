// SPDX-License-Identifier: GPL-3.0-or-later
// An image of 8-bit samples: red, green and blue bytes of each pixel, row by
// row. A photo decoded from 8-bit data is exactly this: its pixels in the
// library's working form are each sample times 257. Held so, it takes three
// bytes a pixel instead of the library's sixteen, and the jobs that map
// each pixel by itself and a JPEG write can run over it row by row.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include <Magick++.h>

#include "main/page_toucher.h"

class Samples
{
public:
    // In the library's heap.
    Samples(std::size_t columns, std::size_t rows);
    // In a mapping of capacity bytes that the samples take over (unmapped
    // when they go).
    Samples(std::size_t columns, std::size_t rows, unsigned char* mapping, std::size_t capacity);
    // In a memfd of their own, to be handed to another process (handOver);
    // in the heap where the system gives no memfd.
    static std::unique_ptr<Samples> shareable(std::size_t columns, std::size_t rows);
    ~Samples();

    // The memfd the samples are in (the caller closes it), sealed against
    // shrinking, with nothing of it mapped here any longer; capacity is the
    // length the samples take of it, in whole pages. -1 for samples in the
    // heap, which stay.
    int handOver(std::uint64_t& capacity);
    Samples(const Samples&) = delete;
    Samples& operator=(const Samples&) = delete;

    // False when the memory could not be had.
    bool ok() const { return m_bytes != nullptr; }
    std::size_t columns() const { return m_columns; }
    std::size_t rows() const { return m_rows; }
    std::size_t size() const { return m_columns * m_rows * 3; }
    unsigned char* row(std::size_t y) { return m_bytes + y * m_columns * 3; }
    const unsigned char* row(std::size_t y) const { return m_bytes + y * m_columns * 3; }

private:
    std::size_t m_columns;
    std::size_t m_rows;
    unsigned char* m_bytes = nullptr;
    // Of a mapping: its length, and the memfd where it is one's.
    std::size_t m_mapped = 0;
    int m_fd = -1;
    // A memfd's first touches, taken ahead of the decoder.
    std::unique_ptr<PageToucher> m_toucher;
};

// A copy of an image that has no pixels of its own (an image held as
// samples stands for its attributes so), of the size given, whose pixels
// are to be made: its first access to them must queue them (they hold
// nothing yet). Null when there is no memory for it.
MagickCore::Image* pixelImageOf(const MagickCore::Image* header, std::size_t columns, std::size_t rows);

// The pixels' samples where each of red, green and blue is one of 8 bits
// and the pixel is opaque; false as soon as one is not.
bool toSamples(const MagickCore::PixelPacket* pixels, std::size_t count, unsigned char* samples);

// The library's pixels of samples.
void fromSamples(const unsigned char* samples, std::size_t count, MagickCore::PixelPacket* pixels);
