// SPDX-License-Identifier: GPL-3.0-or-later
#include "processors/support/fill.h"

#include <exception>

#include "main/processor.h"

// Method and background are saved in the initialiser list, before the body changes them. Only the
// pointer is kept, so the image must outlive this object.
ScopedVirtualPixelFill::ScopedVirtualPixelFill(Image* image, const Magick::Color* colour)
    : m_image(image),
      m_method(image->magick().virtualPixelMethod()),
      m_background(image->magick().backgroundColor())
{
    setVirtualPixelFill(image, colour);
}

ScopedVirtualPixelFill::~ScopedVirtualPixelFill()
{
    // Also while an exception unwinds, which nothing may leave.
    try {
        // Fetched again here, so the settings go to whatever magick() returns at the end.
        Magick::Image& magick = m_image->magick();
        magick.virtualPixelMethod(m_method);
        magick.backgroundColor(m_background);
    } catch (const std::exception&) {
    }
}
