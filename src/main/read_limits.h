// SPDX-License-Identifier: GPL-3.0-or-later
// What the read of an image file may cost besides its pixels, and whether
// the file can hold the pixels it declares: checks made on the file's own
// structure before the library reads it, and the trim of what a read brought.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <Magick++.h>

// Bytes of texts, comments and profiles that one image may bring: a photo's
// colour profile, EXIF and XMP blocks take well under it.
constexpr std::uint64_t imageMetadataBudget = std::uint64_t(8) << 20;

// A file as the library is to read it: the path itself, or a copy in memory
// without the blocks left out, when the file is made of PNG chunks (a PNG,
// or an icon whose entry is one) whose texts and profiles bring more than
// the budget.
struct ReadSource
{
    std::string path;
    Magick::Blob copy;
    // The format the copy is read as where its first bytes do not tell it
    // (an icon); empty otherwise.
    std::string format;
    // The names of the blocks left out ("comment", "icc").
    std::vector<std::string> leftOut;

    bool isCopy() const { return copy.length() > 0; }
};
ReadSource readSourceOf(const std::string& path);

// The bytes the library reads from the source.
std::uint64_t sourceBytes(const ReadSource& source);

// Bytes that the reader of a PSD holds for its layers and their masks
// besides the image: each one's pixels (with their colour index) within the
// canvas, each channel's samples there, and the channel's bytes as the file
// stores them (never a layer's size beyond the canvas); 0 for another file,
// or a PSD of more layers than a picture needs.
std::uint64_t psdLayerReadBytes(const ReadSource& source);

// Leaves out of a read image the largest of its profiles and texts until
// the rest fit the budget; returns the names of those left out.
std::vector<std::string> leaveOutMetadata(Magick::Image& image);

// What the status of a read that left blocks out says, "metadata over 8 MiB
// left out: comment, icc"; empty when none was.
std::string metadataNote(const std::vector<std::string>& leftOut);

// Empty when the source's bytes can hold the pixels that its header, pinged
// into the image, declares at the best compression of its format, and, where
// the declaration is large and compressed beyond what photos are, a walk
// over the file's data (or a reduced decode) shows it whole; otherwise the
// refusal, "File too small for an image of W x H".
std::string implausibleSizeRefusal(const ReadSource& source, const Magick::Image& pinged);

// Whether the library's exception, or one nested in it, tells of corrupt data.
bool isCorruptData(const Magick::Exception& e);
