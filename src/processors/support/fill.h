// SPDX-License-Identifier: GPL-3.0-or-later
// The fill of area an operation uncovers, for the life of the object: the
// image's virtual-pixel method and background colour come back at its end,
// so that later operations (a blur at the edges) never see the fill.
#pragma once

#include <Magick++.h>

#include "main/image.h"

class ScopedVirtualPixelFill
{
public:
    // Without a colour: transparent for an image with alpha, white otherwise.
    explicit ScopedVirtualPixelFill(Image* image, const Magick::Color* colour = nullptr);
    ~ScopedVirtualPixelFill();
    ScopedVirtualPixelFill(const ScopedVirtualPixelFill&) = delete;
    ScopedVirtualPixelFill& operator=(const ScopedVirtualPixelFill&) = delete;

private:
    Image* m_image;
    Magick::VirtualPixelMethod m_method;
    Magick::Color m_background;
};
