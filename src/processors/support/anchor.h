// SPDX-License-Identifier: GPL-3.0-or-later
// Where an image or a piece of it sits on each axis: the codes the job
// panels write into the anchor fields of the operations.
#pragma once

#include <Magick++.h>

enum Anchor
{
    Top = 0,
    Bottom = 1,
    Left = 2,
    Right = 3,
    Center = 4,
};

// The library's gravity of a horizontal (Left, Center, Right) and a vertical
// (Top, Center, Bottom) anchor; any other code on either axis is the centre.
Magick::GravityType anchorGravity(int anchorX, int anchorY);
