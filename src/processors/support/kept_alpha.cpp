// SPDX-License-Identifier: GPL-3.0-or-later
#include "processors/support/kept_alpha.h"

KeptAlpha::KeptAlpha(Magick::Image& image) : m_kept(image.matte())
{
    if (!m_kept) {
        return;
    }
    // The separated channel holds opacity (0 where opaque); negated, alpha.
    m_grey = image.separate(Magick::OpacityChannel);
    m_grey.negate();
    // A source with alpha would hand over its own alpha channel instead of
    // its grey.
    m_grey.matte(false);
    image.matte(false);
}

void KeptAlpha::restore(Magick::Image& image) const
{
    if (!m_kept) {
        return;
    }
    image.matte(true);
    image.composite(m_grey, 0, 0, Magick::CopyOpacityCompositeOp);
}
