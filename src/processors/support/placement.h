// SPDX-License-Identifier: GPL-3.0-or-later
// Where an overlay (a text, an image) sits on the image: an anchor on each
// axis and an offset from it.
#pragma once

// The fields of such an operation, named as its settings keys.
struct PlacementFields
{
    // Anchor codes: Left, Center or Right across, Top, Center or Bottom down.
    int refX = 2;
    int refY = 0;
    // Pixels of the full-size image.
    int posX = 0;
    int posY = 0;
    // Further offset as fractions of the image's width and height.
    double posRelX = 0.0;
    double posRelY = 0.0;
};

struct PlacementOffset
{
    long x;
    long y;
};

// The pixels times the preview scale, plus the fractions of the image as it
// is (which need no scaling), each rounded half away from zero. Negative
// fractions count, and move the overlay outward.
PlacementOffset placementOffset(const PlacementFields& fields, double scale, long width, long height);
