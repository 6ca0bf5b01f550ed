// The alpha of an image set aside while a colour change lays copies of it
// over it, and given back afterwards. While it is aside the image and every
// copy made from it are opaque, so a copy laid over the image weighs the
// same on every pixel and a mask's grey, not the image's alpha, becomes a
// copy's opacity.
#pragma once

#include <Magick++.h>

class KeptAlpha
{
public:
    // Makes the image opaque when it has alpha.
    explicit KeptAlpha(Magick::Image& image);
    KeptAlpha(const KeptAlpha&) = delete;
    KeptAlpha& operator=(const KeptAlpha&) = delete;

    // Every pixel takes its alpha from the image as it was.
    void restore();

private:
    Magick::Image& m_image;
    Magick::Image m_original;
    bool m_hadAlpha;
};
