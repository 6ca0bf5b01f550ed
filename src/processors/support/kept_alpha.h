// SPDX-License-Identifier: GPL-3.0-or-later
// The alpha of an image set aside while an operation works on its colours or
// lays copies of it over it, and given back afterwards, so that the operation
// never changes a pixel's alpha. While it is aside the image and every copy
// made from it are opaque, so a copy laid over the image weighs the same on
// every pixel and a mask's grey, not the image's alpha, becomes a copy's
// opacity.
#pragma once

#include <Magick++.h>

class KeptAlpha
{
public:
    // Takes the alpha of an image that has one, and leaves the image opaque.
    explicit KeptAlpha(Magick::Image& image);

    // The alpha taken back onto the image; an image that had none stays
    // without.
    void restore(Magick::Image& image) const;

private:
    bool m_kept;
    // White where opaque, without alpha of its own: what a CopyOpacity
    // composite reads as alpha.
    Magick::Image m_grey;
};
