// SPDX-License-Identifier: GPL-3.0-or-later
// The fill-holes in-painting module: fills the fully transparent pixels of
// each image of a list from the image's own known pixels, ring by ring, by
// copying from the best matching window elsewhere in the image. Driven like
// a command-line filter by a list of option texts (the usage text lists
// them).
#pragma once

#include <sys/types.h>

#include <Magick++/Include.h>

// The library's image-filter signature, the result of a call that ran.
const ssize_t FILLHOLES_DONE = 0x410;

// Fills the holes of every image of the list; the list head and each image
// are replaced by their results, the replaced images destroyed. Returns
// FILLHOLES_DONE, or -1 when an option is rejected (the message on the
// standard error stream, the usage text on the standard output, no image
// touched) or the list is not valid. An image's progress monitor is called
// before every row and pixel of every pass; when its last answer is "stop"
// the image stays exactly as it was.
ssize_t fillholes(MagickCore::Image** images, int argc, const char* const* argv,
                  MagickCore::ExceptionInfo* exception);
