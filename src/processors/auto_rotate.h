// SPDX-License-Identifier: GPL-3.0-or-later
// Automatic straightening: finds the straight lines of an edge map, takes
// the tilt most of them share and turns the image back by it when it is
// large enough.
#pragma once

#include <vector>

#include "main/processor.h"

class AutoRotateProcessor : public Operation<AutoRotateProcessor>
{
public:
    // Shortest line that counts, as a fraction of the mean side length.
    double threshold = 0.2;
    // Smallest tilt, in degrees, that is corrected.
    double minDegrees = 1.0;

    double weight() const override { return 3.0; }
    void process(Image* image) override;
};

// The angle in degrees of the segment from (x1, y1) to (x2, y2), folded into
// -45..45 so that near-vertical lines count like near-horizontal ones.
double foldedLineAngle(int x1, int y1, int x2, int y2);

// The tilt in degrees shared by most of the line angles (each within
// -45..45): the mean of the other angles within half a degree of the one
// with the most such neighbours, the first on a tie. False when no two
// angles lie that close.
bool sharedTilt(const std::vector<double>& angles, double& tilt);
