// An image's alpha set aside while a colour operation treats the image as
// opaque, and given back when it is done. A layer laid over a half-transparent
// pixel would otherwise change the pixel's alpha and the weight of the blend.
#pragma once

#include <vector>

#include <Magick++.h>

class KeptAlpha
{
public:
    // Takes the image's alpha, if it has any, and leaves the image opaque.
    explicit KeptAlpha(Magick::Image& image);

    // The image, of its size when the alpha was taken, gets its own alpha
    // back; an image that had none ends without.
    void restore(Magick::Image& image) const;

private:
    bool m_hadAlpha = false;
    std::vector<Magick::Quantum> m_opacity;
};
