// SPDX-License-Identifier: GPL-3.0-or-later
// What a reader does with a file: its header, checked before any pixel is
// read, and its image, decoded, brought into the working form and reduced to
// the size wanted. Runs only in a reader process, under its limits.
#pragma once

#include <memory>

#include "main/samples.h"

#include <cstdint>
#include <string>

#include <Magick++.h>

#include "main/read_limits.h"
#include "main/reader_protocol.h"

struct FileHeader
{
    std::uint64_t columns = 0;
    std::uint64_t rows = 0;
    // Whether the reader gives it in another form than full colour in sRGB,
    // which the read converts while it holds both.
    bool converted = false;
    // What a layered file's reader holds for its layers besides the image.
    std::uint64_t layerBytes = 0;
    // Whether its data is to be checked before it is read (needsDataCheck).
    bool dataCheck = false;
    // The format it was read as ("JPEG").
    std::string coder;
    reader::Refusal refusal = reader::Refusal::None;
    std::uint64_t refusedColumns = 0;
    std::uint64_t refusedRows = 0;
    // The format a refusal names.
    std::string format;
    // Why the header could not be read; empty when it was.
    std::string error;
};

// The name the library knows the source by ("file.tga"; the file's own
// never reaches a reader), from the extension of the file's name: without
// it where the name would refuse a file whose content is of a format the
// program reads (a TIFF named .nef), so that the content decides.
std::string decodeName(const ReadSource& source, const std::string& extension);

// The header of the source. A size beyond the limits or the memory budget,
// one the file's bytes cannot hold, and a format the program does not read
// are refused here, before any pixel is read.
FileHeader readHeader(const ReadSource& source);

struct DecodedFile
{
    Magick::Image image;
    reader::ImageFields fields;
    // A header that understated the image: the size refused.
    reader::Refusal refusal = reader::Refusal::None;
    std::uint64_t refusedColumns = 0;
    std::uint64_t refusedRows = 0;
    // Why there is no image; empty when there is one.
    std::string error;
    // Of a JPEG read for samples: its pixels, the image its header alone.
    std::unique_ptr<Samples> samples;
};

// The image of the source, whose header was read and admitted.
DecodedFile decodeFile(const ReadSource& source, const FileHeader& header, const reader::Request& request);
