// SPDX-License-Identifier: GPL-3.0-or-later
#include "processors/support/margins.h"

#include <cmath>

namespace {

long share(double fraction, long size)
{
    return fraction > 0 ? std::lround(static_cast<double>(size) * fraction) : 0;
}

} // namespace

Margins sideMargins(const MarginFields& fields, double scale, long width, long height)
{
    // Rounding each term separately can differ from rounding the sum: 2.5 + 2.5 gives 3 + 3 = 6.
    return {std::lround(scale * fields.top) + share(fields.topRel, height),
            std::lround(scale * fields.bottom) + share(fields.bottomRel, height),
            std::lround(scale * fields.left) + share(fields.leftRel, width),
            std::lround(scale * fields.right) + share(fields.rightRel, width)};
}
