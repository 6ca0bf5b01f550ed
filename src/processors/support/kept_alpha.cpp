#include "processors/support/kept_alpha.h"

KeptAlpha::KeptAlpha(Magick::Image& image)
{
    m_hadAlpha = image.matte();
    if (!m_hadAlpha) {
        return;
    }
    const size_t columns = image.columns();
    const size_t rows = image.rows();
    m_opacity.resize(columns * rows);
    const Magick::PixelPacket* pixels = image.getConstPixels(0, 0, columns, rows);
    for (size_t i = 0; i < m_opacity.size(); ++i) {
        m_opacity[i] = pixels[i].opacity;
    }
    image.matte(false);
}

void KeptAlpha::restore(Magick::Image& image) const
{
    if (!m_hadAlpha) {
        if (image.matte()) {
            image.matte(false);
        }
        return;
    }
    image.matte(true);
    Magick::Pixels view(image);
    Magick::PixelPacket* pixels = view.get(0, 0, image.columns(), image.rows());
    for (size_t i = 0; i < m_opacity.size(); ++i) {
        pixels[i].opacity = m_opacity[i];
    }
    view.sync();
}
