// SPDX-License-Identifier: GPL-3.0-or-later
// What the read of an image file may cost besides its pixels, and whether
// the file can hold the pixels it declares: cheap checks made on the file's
// header before the library reads it, and the trim of what a read brought.
// They run in the reader process (src/reader), whose limits the kernel holds.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <Magick++.h>

// Bytes of texts, comments and profiles that one image may bring: a photo's
// colour profile, EXIF and XMP blocks take well under it.
constexpr std::uint64_t imageMetadataBudget = std::uint64_t(8) << 20;

// A file as the library is to read it: through its descriptor (a ping
// takes only what it needs), or whole, as its bytes were read (a read then
// decodes what was read, however the file changes meanwhile); or a copy in
// memory without the blocks left out, when the file is made of PNG chunks
// (a PNG, or an icon whose entry is one) whose texts and profiles bring more
// than the budget.
struct ReadSource
{
    int fd = -1;
    // Whether the file was read whole, into whole.
    bool held = false;
    Magick::Blob whole;
    Magick::Blob copy;
    // The format the copy is read as where its first bytes do not tell it
    // (an icon); empty otherwise.
    std::string format;
    // The names of the blocks left out ("comment", "icc").
    std::vector<std::string> leftOut;
    // A name with the file's extension ("file.tga"), by which the library
    // knows the formats whose first bytes do not tell them; the file's own
    // name never reaches a reader.
    std::string name;

    bool isCopy() const { return copy.length() > 0; }
};
ReadSource readSourceOf(int fd);
ReadSource readSourceOf(const Magick::Blob& whole);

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
// Whether leaveOutMetadata would leave anything out.
bool leavesOutMetadata(Magick::Image& image);

// What the status of a read that left blocks out says, "metadata over 8 MiB
// left out: comment, icc"; empty when none was.
std::string metadataNote(const std::vector<std::string>& leftOut);

// Whether the source's bytes can hold the pixels that its header, pinged
// into the image, declares at the best compression of its format, and a
// layered PSD's channels the pixels of their layers: a cheap look at the
// header and the layer records, never a walk over the pixel data (the
// reader's own limits bound what a broken file costs beyond that).
bool holdsDeclaredSize(const ReadSource& source, const Magick::Image& pinged);

// Whether a declaration is checked against the file's data before it is
// read: one whose working form passes half a gigabyte, in a file
// compressed beyond what photos are. Its reader builds the whole image
// first, so that a broken file would cost as much as a whole one before it
// fails; the JPEG 2000 reader measures each tile's part against the file's
// bytes itself.
bool needsDataCheck(std::uint64_t columns, std::uint64_t rows, std::uint64_t fileBytes, const std::string& format);

// Whether the data of the source, held whole, gives every row of the
// columns x rows its header declares in the format: a walk over it where
// the format is known here (a PNG's or icon's compressed rows, a BMP's runs,
// a PSD's packed rows or layer channels, a JPEG decoded at an eighth of its
// size from its blocks' first coefficients), else the library's own reader
// handing over the rows one by one instead of keeping the image.
bool dataHoldsDeclaration(const ReadSource& source, const std::string& format, std::uint64_t columns,
                          std::uint64_t rows);

// The library's own reader of the source handing over the rows of its
// first frame one by one: whether it gives them all without corrupt data.
bool streamedWhole(const ReadSource& source, std::uint64_t rows);

// Whether the library's exception, or one nested in it, tells of corrupt data.
bool isCorruptData(const Magick::Exception& e);
