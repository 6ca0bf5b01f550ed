// An image's alpha kept aside while an operation works on its colours, and
// put back afterwards, so that the operation never changes a pixel's alpha.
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
