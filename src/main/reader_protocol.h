// SPDX-License-Identifier: GPL-3.0-or-later
// What the program and its reader processes say to each other. Every image
// file the program did not write itself is decoded in a reader (the helper
// program quorin-reader): the program hands it the open file, the reader
// hands back the image it decoded, or why there is none. The messages go
// over a socket pair of packets, files and shared memory beside them; the
// image itself travels in shared memory, laid out as the library holds it,
// so that it is decoded once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <Magick++.h>

#include "main/samples.h"

namespace reader {

// The descriptor the reader finds its socket at.
constexpr int socketDescriptor = 3;

enum class Kind : std::uint32_t
{
    // Program to reader: the header of the file sent with it; the reader
    // answers with a Header first and waits for Go where its data is to be
    // checked.
    Ping = 1,
    // Program to reader: the image of the file sent with it; the reader
    // answers with a Header first and waits for Go.
    Read,
    // Program to reader: decode, now that the limits are set (or not).
    Go,
    // Program to reader: the result has been taken; its memory may be used again.
    Done,
    // Program to reader: give back the memory kept for reuse.
    Trim,
    // Reader to program: what the header declares.
    Header,
    // Reader to program: the end of a request.
    Result,
    // Reader to program: started, its door closed; it waits for requests.
    Ready,
    // Reader to program, after a Result sent with a memfd of its own: it
    // closed its descriptor of it (and maps none), so the program's look at
    // what it holds comes after.
    Released,
};

// What a reduced read makes of the image once it is in the working form,
// so that only a picture of the size wanted leaves the reader: the
// library's scale, thumbnail or resize to the size that the geometry gives
// the whole image.
enum class Reduction : std::uint32_t
{
    None,
    Scale,
    Thumbnail,
    Resize,
};

// What a test asks a reader to do instead of its work, to see it end as a
// broken decoder would.
enum class Fault : std::uint32_t
{
    None,
    Crash,
    Abort,
    Memory,
    Spin,
    Hang,
    // Tries to open the file named by the geometry field, and says how that went.
    OpenFile,
    // Tries to create a file in the folder named by the geometry field.
    WriteFile,
};

// Why a header is refused, in words the program puts together itself.
enum class Refusal : std::uint32_t
{
    None,
    // "Image too large (W x H)"
    TooLarge,
    // "File too small for an image of W x H"
    TooSmall,
    // "Format not supported (F)"
    Unsupported,
};

struct Request
{
    Kind kind = Kind::Ping;
    // The library's threads for the decode.
    std::uint32_t threads = 1;
    Reduction reduction = Reduction::None;
    // Whether the digest of the bytes read is wanted (for a file system
    // without birth times).
    std::uint32_t wantDigest = 0;
    Fault fault = Fault::None;
    // A reduced picture for a view: turned upright by its orientation, as a
    // viewer shows the file, and reduced to the size the upright image gives.
    std::uint32_t upright = 0;
    // What the reader may keep of its memory for the next read.
    std::uint64_t keepBytes = 0;
    // A reduced read: readers that can decode reduced stop at this size at
    // the least.
    std::uint64_t leastColumns = 0;
    std::uint64_t leastRows = 0;
    // The reduction's geometry ("500x500>"); a test fault's path.
    char geometry[256] = {};
    // The file name's extension, letters and digits only ("tga").
    char extension[16] = {};
    // The program's limits of an image's width, height and area.
    std::uint64_t widthLimit = 0;
    std::uint64_t heightLimit = 0;
    std::uint64_t areaLimit = 0;
    // The program takes an image of 8-bit samples (samples.h) where the one
    // read is exactly that.
    std::uint32_t samples = 0;
};

struct Go
{
    Kind kind = Kind::Go;
    // Zero: the read is not wanted after all (its memory was not admitted).
    std::uint32_t proceed = 1;
};

struct Header
{
    Kind kind = Kind::Header;
    std::uint32_t converted = 0;
    std::uint64_t columns = 0;
    std::uint64_t rows = 0;
    // What a layered file's reader holds for its layers besides the image.
    std::uint64_t layerBytes = 0;
    // Its data is checked before it is read (a ping waits for Go too).
    std::uint32_t dataCheck = 0;
};

enum class Status : std::uint32_t
{
    // An image follows.
    Loaded = 1,
    // The header only (a Ping), or a refusal.
    Pinged,
    // The read failed; the error text says how.
    Failed,
    // A test fault's report.
    Probed,
};

struct Result
{
    Kind kind = Kind::Result;
    Status status = Status::Failed;
    Refusal refusal = Refusal::None;
    std::uint32_t converted = 0;
    std::uint64_t columns = 0;
    std::uint64_t rows = 0;
    // Of a refusal: the size and the format it names.
    std::uint64_t refusedColumns = 0;
    std::uint64_t refusedRows = 0;
    char format[32] = {};
    char error[512] = {};
    // The bytes that were read, and their digest (contentDigest's form).
    std::uint64_t bytesRead = 0;
    std::uint64_t digest = 0;
    std::uint32_t digestTaken = 0;
    // The image crosses in the memory sent with the result (a memfd the
    // reader cannot shrink): its metadata at its offset (first, or after the
    // pixels where they were decoded in that memory), its pixels at theirs.
    std::uint64_t metadataBytes = 0;
    std::uint64_t metadataOffset = 0;
    std::uint64_t pixelOffset = 0;
    std::uint64_t pixelBytes = 0;
    // The pixels are 8-bit samples, not the library's.
    std::uint32_t samples = 0;
};

// Sends a message with a descriptor (-1 for none); false when the socket is
// gone.
bool sendMessage(int socket, const void* message, size_t bytes, int fd = -1);

// Receives one message of at most capacity bytes and a descriptor (set to -1
// when none came); the message's length, 0 when the peer is gone, -1 on
// error, -3 for a message that did not fit. Waits at most
// timeoutMilliseconds (-1: for ever), returning -2 when the time ran out.
long receiveMessage(int socket, void* message, size_t capacity, int* fd, int timeoutMilliseconds);

// What the program keeps of an image besides its pixels, as it crosses.
struct ImageFields
{
    int maxValue = 0;
    int density = 0;
    std::int32_t sourceColorspace = 0;
    std::uint32_t unusableProfileLeftOut = 0;
    std::uint64_t fileColumns = 0;
    std::uint64_t fileRows = 0;
    Magick::Blob iccProfile;
    // The names of the blocks of metadata the read left out.
    std::vector<std::string> leftOut;
};

// The layout of the pixels of an image in the library's memory: pixels,
// then a colour index beside each where the image has one.
std::uint64_t pixelCacheBytes(const MagickCore::Image* image);

// The image's metadata (attributes, colour map, texts, profiles) and the
// fields, as bytes.
std::string encodeMetadata(const MagickCore::Image* image, const ImageFields& fields);

// The image that the metadata and the pixels describe, or why they describe
// none: every length and value is checked, nothing the bytes say is parsed
// by the library, and the pixels are copied once into the image's own.
struct DecodedImage
{
    Magick::Image image;
    ImageFields fields;
    std::string error;
    // Of an image that crossed as samples: its pixels, and the image only
    // its attributes, texts and profiles (no pixels of its own).
    std::shared_ptr<Samples> samples;
};
// pixelCapacity, where not 0, says that pixels is a private mapping of that
// many bytes that the image takes over as its pixel cache (no copy); it is
// unmapped in any case when the image no longer needs it.
DecodedImage decodeImage(const unsigned char* metadata, size_t metadataBytes, const unsigned char* pixels,
                         size_t pixelBytes, size_t pixelCapacity = 0);
// The same of an image that crossed as samples, copied from the reader's;
// or, where capacity is not 0, taken over from a private mapping of that
// many bytes (unmapped in any case when no longer needed).
DecodedImage decodeSamples(const unsigned char* metadata, size_t metadataBytes, const unsigned char* samples,
                           size_t sampleBytes, size_t capacity = 0);

} // namespace reader
