// SPDX-License-Identifier: GPL-3.0-or-later
// The margins an operation adds or cuts on the four sides of an image.
#pragma once

// The fields of such an operation, named as its settings keys.
struct MarginFields
{
    // Pixels of the full-size image.
    int top = 0;
    int bottom = 0;
    int left = 0;
    int right = 0;
    // Fractions of the height (top, bottom) or the width (left, right);
    // only those above 0 count.
    double topRel = 0.0;
    double bottomRel = 0.0;
    double leftRel = 0.0;
    double rightRel = 0.0;
};

struct Margins
{
    long top;
    long bottom;
    long left;
    long right;
};

// The pixel amounts times the preview scale, each plus its fraction of the
// image as it is (which needs no scaling); each term rounded half away from
// zero.
Margins sideMargins(const MarginFields& fields, double scale, long width, long height);
