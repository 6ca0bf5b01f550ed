/*
 * On each axis, adds a scaled pixel offset and a share of the image's size: scale 0.5, posX 5,
 * posRelX -0.25 and width 10 give 3 - 3 = 0.
 */
#include "processors/support/overlay_offset.h"

#include <cmath>

OverlayOffset overlayOffset(int posX, int posY, double posRelX, double posRelY, double scale, long width,
                            long height)
{
    OverlayOffset offset{std::lround(scale * posX), std::lround(scale * posY)};
    if (posRelX != 0.0) {
        offset.x += std::lround(width * posRelX);
    }
    if (posRelY != 0.0) {
        offset.y += std::lround(height * posRelY);
    }
    return offset;
}
