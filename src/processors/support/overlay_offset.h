// Where an overlay (a text, an image) sits from its anchor: the offset in
// pixels at the preview's scale plus the offset in fractions of the image's
// size, each rounded to whole pixels, halves away from zero.
#pragma once

struct OverlayOffset
{
    long x;
    long y;
};

// Negative fractions count, and move the overlay outward.
OverlayOffset overlayOffset(int posX, int posY, double posRelX, double posRelY, double scale, long width,
                            long height);
