#include "processors/support/kept_alpha.h"

KeptAlpha::KeptAlpha(Magick::Image& image) : m_image(image), m_hadAlpha(image.matte())
{
    if (m_hadAlpha) {
        // The copy shares the pixels until the image changes them.
        m_original = image;
        m_image.matte(false);
    }
}

void KeptAlpha::restore()
{
    if (m_hadAlpha) {
        // From a source with alpha the library copies that alpha as it is.
        m_image.composite(m_original, 0, 0, Magick::CopyOpacityCompositeOp);
        m_original = Magick::Image();
    }
}
