// SPDX-License-Identifier: GPL-3.0-or-later
// A library call that replaces the image, undone when it fails: the library
// leaves an empty image behind, which later jobs and the output would take.
#pragma once

#include <Magick++.h>

template <class Call>
void unchangedOnFailure(Magick::Image& image, Call call)
{
    // A second handle on the same pixels, so keeping it costs no copy.
    const Magick::Image before = image;
    try {
        call();
    } catch (const Magick::Exception&) {
        image = before;
        throw;
    }
}
