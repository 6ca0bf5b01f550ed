// SPDX-License-Identifier: GPL-3.0-or-later
#include "processors/support/anchor.h"

// Translates the two anchor codes into a column and a row of a gravity table: Right with Bottom
// gives column 2 of row 2, SouthEast.
Magick::GravityType anchorGravity(int anchorX, int anchorY)
{
    static const Magick::GravityType rows[3][3] = {
        {Magick::NorthWestGravity, Magick::NorthGravity, Magick::NorthEastGravity},
        {Magick::WestGravity, Magick::CenterGravity, Magick::EastGravity},
        {Magick::SouthWestGravity, Magick::SouthGravity, Magick::SouthEastGravity},
    };
    int column = -1;
    switch (anchorX) {
    case Left: column = 0; break;
    case Center: column = 1; break;
    case Right: column = 2; break;
    // Leaving here keeps the -1 in column from ever being used as an index.
    default: return Magick::CenterGravity;
    }
    switch (anchorY) {
    case Top: return rows[0][column];
    case Center: return rows[1][column];
    case Bottom: return rows[2][column];
    default: return Magick::CenterGravity;
    }
}
