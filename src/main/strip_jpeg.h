// SPDX-License-Identifier: GPL-3.0-or-later
// A baseline JPEG with optimised Huffman coding, byte for byte the file the
// JPEG library writes when asked to optimise, without the library's way of
// getting there: it keeps every coefficient of the image (two bytes each,
// 144 MB for a 24 MP photo, all of it fresh memory to clear) and counts the
// symbols in a loop of its own before it codes them, on one thread. Here
// bands of rows are coded at once on as many threads, each by the library
// with its standard tables; their symbols are counted, the library makes its
// optimal tables of the counts, and the symbols are coded again with them,
// the bands joined as if coded in one.
#pragma once

#include <csetjmp>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include <jpeglib.h>

namespace stripjpeg {

// The JPEG library's errors as a jump back to jump with their message; its
// warnings unheard.
struct ErrorExit
{
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// Sets the compression's errors to go to exit.
void setErrors(jpeg_compress_struct& jpeg, ErrorExit& exit);

// Row y of the image as 8-bit samples of the set-up's input components; a
// row made on the fly goes into scratch (a row's width of samples) and is
// what is returned.
using Rows = std::function<const JSAMPLE*(size_t y, JSAMPLE* scratch)>;

enum class Outcome
{
    Written,
    Aborted,
    // A set-up this does not code (progressive, restarts, arithmetic, not
    // three components in one scan): the caller has the library code it.
    Declined,
    Failed,
};

struct Coding
{
    JDIMENSION width = 0;
    JDIMENSION height = 0;
    // Settings of a compression whose defaults were set (the image's size,
    // input components and colour space are set before): tables, sampling,
    // transform. Called once for every band and once for the file.
    std::function<void(jpeg_compress_struct&)> setUp;
    // The markers after the file's first, written once it has started.
    std::function<void(jpeg_compress_struct&)> markers;
    Rows rows;
    // The threads that code the bands from the start; and, asked between
    // bands, another thread's core for as long as the token lives (none
    // where it is null): the bands go to the threads as they come free.
    unsigned threads = 1;
    std::function<std::shared_ptr<void>()> lend;
    std::function<bool()> aborted;
};

// Codes the image into file. A failure of the JPEG library is told in
// message (Failed); a failure to write is Failed with an empty message.
Outcome write(const Coding& coding, std::FILE* file, std::string& message);

} // namespace stripjpeg
