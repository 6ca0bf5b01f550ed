// SPDX-License-Identifier: GPL-3.0-or-later
// The image library as the program and its reader processes set it up: its
// policy, the sizes an image may have and what reading one may take, and
// the working form every read image is brought into. Nothing here opens a
// window or a file of the user's: the reader program links only this of
// the engine (with the file checks and the messages it sends).
#pragma once

#include <cstdint>
#include <string>

#include <Magick++.h>

#include "main/reader_protocol.h"

// Initialises the library under the program's policy (its folder given);
// returns what is wrong with the policy, empty when it took effect.
std::string initializeMagickWithPolicy(const std::string& policyFolder);
// Whether the library has been initialised so, and with which folder's
// policy (which the reader processes take too).
bool isMagickInitialized();
std::string magickPolicyFolder();

// The library's message without the program-name prefix and the tail that
// tells where in the library it was raised (" @ error/file.c/Function/123").
std::string cleanMagickText(const std::string& text);

// The memory budget: bytes that the images of the runs under way may take
// together, half the machine's memory.
std::uint64_t memoryBudget();

// Bytes one image may take in the working form: half the budget, since a run
// holds it twice (the working image and the output's converted copy).
std::uint64_t imageMemoryBudget();

// Bytes of a columns x rows image in the working form.
std::uint64_t workingImageBytes(std::uint64_t columns, std::uint64_t rows);

// Bytes that reading a columns x rows image from a file holds at its peak.
// The library gives a grey or palette image (and CMYK) with a colour index
// beside its pixels, and converts it into the working form while it still
// holds it: such a read takes two images and an index at once.
std::uint64_t readPeakBytes(std::uint64_t columns, std::uint64_t rows, bool converted);

// Bytes that the library may hold at once while it reads a file of fileBytes
// that declares columns x rows: the peak of its pixels (readPeakBytes of a
// converted read, which also leaves room for a reader's own copy of them in
// the file's samples), four times the file's bytes for what they bring
// besides pixels (texts, profiles, tables), and 64 MiB of working room. The
// reader process of the read is held to it by the kernel (reader_pool.h).
std::uint64_t readMemoryLimit(std::uint64_t columns, std::uint64_t rows, std::uint64_t fileBytes);

// Whether an image of this size may be read: within the width, height and
// area limits that the library holds from the program's policy, and within
// the memory budget, its working form and the peak of its read (readBytes,
// 0 for an image made in memory).
bool imageSizeAdmitted(std::uint64_t columns, std::uint64_t rows, std::uint64_t readBytes = 0);

// Whether the library takes a text (property) of this name as an expression
// over the pixels, which it evaluates at every lookup instead of giving the
// stored value ("fx:..."). A writer that lists the texts looks each one up,
// and that lookup frees the very name it is looking up: a file's text chunk
// named so would have its expression run and end in a use after free.
bool isEvaluatedText(const char* name);
// Deletes every such text of the image: what a read brings is no
// expression of the file's.
void dropEvaluatedTexts(MagickCore::Image* image);

// Brings a read image into the working form (sRGB, no embedded ICC profile,
// its pixels at (0, 0)) and tells what the program keeps of it besides.
void prepareWorkingForm(Magick::Image& image, reader::ImageFields& fields);

// The size that the library's scale and thumbnail give an image of columns x
// rows for the geometry ("500x500>"), as an exact geometry ("WxH!"): an image
// decoded reduced is scaled to it, so that its result has the size the full
// image would have had.
Magick::Geometry scaledSize(std::uint64_t columns, std::uint64_t rows, const std::string& geometry);

// Whether a viewer turns or mirrors an image of this orientation to show
// it; "across": whether that swaps its width and height.
bool isTurnedOrientation(Magick::OrientationType orientation);
bool isAcrossOrientation(Magick::OrientationType orientation);

