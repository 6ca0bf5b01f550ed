// SPDX-License-Identifier: GPL-3.0-or-later
#include "processors/support/placement.h"

#include <cmath>

// The anchor codes are not read here, so the result counts from whichever anchor applies. Scale
// 0.5, posX 101, posRelX -0.1 and width 500 give 51 - 50 = 1.
PlacementOffset placementOffset(const PlacementFields& fields, double scale, long width, long height)
{
    PlacementOffset offset{std::lround(scale * fields.posX), std::lround(scale * fields.posY)};
    if (fields.posRelX != 0.0) {
        offset.x += std::lround(width * fields.posRelX);
    }
    if (fields.posRelY != 0.0) {
        offset.y += std::lround(height * fields.posRelY);
    }
    return offset;
}
