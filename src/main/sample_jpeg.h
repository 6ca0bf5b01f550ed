// SPDX-License-Identifier: GPL-3.0-or-later
// A JPEG file written straight from an image held as 8-bit samples, row by
// row through the maps of its point jobs, never as the library's pixels
// (sixteen bytes a pixel, which a photo's write must otherwise fill, walk
// and convert): the file is the library's JPEG writer's, byte for byte.
// What that writer takes from the image and its settings beyond the pixels
// (markers, tables, sampling, progression) is taken from what it writes of
// a one-pixel image with the same attributes, settings and metadata; the
// rest (which transform and coding) follows its rules.
#pragma once

#include <functional>
#include <string>

#include <Magick++.h>

class Image;

// Writes the pixels of source (held as samples) as header, a copy of its
// header with every setting of the write, would be written in JPEG to path.
// False, with nothing written, where the library would write them in some
// other way than this can (all grey, another colour space, a size to keep
// within); the caller then writes the library's pixels. Throws when the file
// cannot be written; stops, with false and aborted set, once aborted()
// says so.
bool writeSamplesAsJpeg(const Image& source, const Magick::Image& header, const std::string& path,
                        const std::function<bool()>& aborted, bool* stopped);
