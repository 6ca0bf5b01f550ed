// SPDX-License-Identifier: GPL-3.0-or-later
#include "reader/jpeg_samples.h"

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace {

// Decodes a JPEG held in memory straight into Samples, row by row, and gives the whole image or
// null. A fatal library error jumps through leave back to the setjmp in decodeInto; a warning only
// sets a flag through note, which ends the row loop and fails the decode.
struct Errors
{
    // Must stay first: the callbacks cast the library's pointer to it back to Errors.
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    // A warning (corrupt data the library would have told of).
    bool warned = false;
};

void leave(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<Errors*>(info->err)->jump, 1);
}

void note(j_common_ptr info, int level)
{
    // Negative levels are warnings; the others are trace messages, dropped here.
    if (level < 0) {
        reinterpret_cast<Errors*>(info->err)->warned = true;
    }
}

// Decodes into the samples; false where it did not decode them all, soundly.
bool decodeInto(Samples& samples, const unsigned char* data, std::size_t length)
{
    jpeg_decompress_struct jpeg{};
    Errors errors;
    jpeg.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = leave;
    errors.manager.emit_message = note;
    // Set before jpeg_create_decompress, which can already fail; the zeroed struct can be
    // destroyed even then.
    if (setjmp(errors.jump) != 0) {
        jpeg_destroy_decompress(&jpeg);
        return false;
    }
    jpeg_create_decompress(&jpeg);
    jpeg_mem_src(&jpeg, data, static_cast<unsigned long>(length));
    jpeg_read_header(&jpeg, TRUE);
    if (jpeg.num_components != 3 || jpeg.data_precision != 8 || jpeg.out_color_space != JCS_RGB) {
        jpeg_destroy_decompress(&jpeg);
        return false;
    }
    jpeg_start_decompress(&jpeg);
    // Rows are written straight into the samples, so another size would not fit them.
    if (jpeg.output_width != samples.columns() || jpeg.output_height != samples.rows() ||
        jpeg.output_components != 3) {
        jpeg_destroy_decompress(&jpeg);
        return false;
    }
    while (jpeg.output_scanline < jpeg.output_height && !errors.warned) {
        JSAMPROW row = samples.row(jpeg.output_scanline);
        if (jpeg_read_scanlines(&jpeg, &row, 1) != 1) {
            errors.warned = true;
        }
    }
    // Finishing with rows unread is itself a fatal error. Finishing can still warn, so the flag is
    // returned only afterwards.
    if (!errors.warned) {
        jpeg_finish_decompress(&jpeg);
    }
    jpeg_destroy_decompress(&jpeg);
    return !errors.warned;
}

} // namespace

std::unique_ptr<Samples> decodeJpegSamples(const unsigned char* data, std::size_t length, std::size_t columns,
                                           std::size_t rows)
{
    // Decoded into the memory they cross in.
    std::unique_ptr<Samples> samples = Samples::shareable(columns, rows);
    if (!samples->ok() || length == 0 || !decodeInto(*samples, data, length)) {
        return nullptr;
    }
    return samples;
}
