// SPDX-License-Identifier: GPL-3.0-or-later
// Automatic orientation: turns an image upright by a quarter turn, half turn
// or none, first by the orientation its camera recorded, then, when asked,
// by faces, bodies or a bright border (the sky) found on a reduced grey copy.
#pragma once

#include <opencv2/core.hpp>

#include "main/processor.h"

class AutoOrientProcessor : public Operation<AutoOrientProcessor>
{
public:
    bool useExifProfile = true;
    bool detectFaces = false;
    bool detectBodies = false;
    bool detectSkies = false;

    double weight() const override { return 5.0; }
    void process(Image* image) override;

    // Fills the process-wide classifier list once; a missing or altered
    // cascade file leaves its classifier out, logged once, and never ends
    // the program.
    static void loadClassifiers();

private:
    // True when a face or body was found; the angle is the clockwise turn
    // that puts it upright.
    bool detectObjects(const cv::Mat& grey, Progress* step, int& angle);
    // The turn that brings the brightest border third to the top.
    bool detectSky(const cv::Mat& grey, Progress* step, int& angle);
};
