// SPDX-License-Identifier: GPL-3.0-or-later
// A colour JPEG's pixels as 8-bit samples, decoded by the JPEG library as
// the image library's reader has it decode them (the library's defaults):
// the same samples that reader gives, without the sixteen bytes a pixel of
// its pixels.
#pragma once

#include <cstddef>
#include <memory>

#include "main/samples.h"

// Null where the data are not a whole, sound 8-bit JPEG of three components
// of that size (the image library's own read then decodes it, as for any
// other file, and says what is wrong with it).
std::unique_ptr<Samples> decodeJpegSamples(const unsigned char* data, std::size_t length, std::size_t columns,
                                           std::size_t rows);
