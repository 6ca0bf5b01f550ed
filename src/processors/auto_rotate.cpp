// SPDX-License-Identifier: GPL-3.0-or-later
#include "processors/auto_rotate.h"

#include <cmath>

#include <opencv2/imgproc.hpp>

#include "main/utils.h"
#include "processors/support/measured.h"

// Measures the tilt on a copy and turns only the original. The copy becomes a thin edge map, a
// Hough transform picks line segments from it, foldedLineAngle gives each segment's angle, and
// sharedTilt finds the value with the most agreement. The original is rotated only when such a
// tilt exists and reaches minDegrees in either direction; otherwise its pixels stay as they were.
void AutoRotateProcessor::process(Image* image)
{
    precondition(threshold >= 0 && threshold <= 1, "threshold >= 0 && threshold <= 1");
    setForwardMagickProgress(true);
    ProgressStage stage(m_progress, 0.0, "Rotate image automatically");
    Magick::Image& magick = image->magick();

    // The edge map of the lightness, smoothed first so that texture makes
    // no lines, and its edges thickened then thinned to one pixel.
    stage.next(0.05);
    // At the preview's scale, so that the run finds the tilt that its
    // preview finds: the edges of a larger image make other lines.
    Magick::Image work = measuredCopy(*this, magick);
    stage.next(0.1);
    work.kuwahara(3.0 * measureScale(), 1.0);
    checkAbort();
    stage.next(0.15);
    work.colorSpace(Magick::LabColorspace);
    // In Lab the first channel, addressed here as red, holds the lightness.
    work = work.separate(Magick::RedChannel);
    checkAbort();
    stage.next(0.2);
    work.autoLevel();
    checkAbort();
    const double half = (static_cast<double>(work.columns()) + static_cast<double>(work.rows())) * 0.5;
    // Lengths follow the mean side: a 1200 x 800 copy gives 1000, so a dilation radius of 5 here
    // and, at the default threshold, segments of at least 200 pixels with gaps up to 30.
    const int dilation = static_cast<int>(std::ceil(half * 0.005));
    stage.next(0.3);
    stage.update(1.0);
    stage.next(0.5);
    work.cannyEdge(0.0, 0.0, 0.1, 0.2);
    checkAbort();
    work.morphology(Magick::DilateMorphology, Magick::DiskKernel, std::to_string(dilation), 1);
    checkAbort();
    work.morphology(Magick::ThinningMorphology, Magick::DiskKernel, "1", -1);
    checkAbort();
    stage.update(1.0);

    stage.next(0.7);
    const cv::Mat colour = magickToCvMat(work);
    stage.update(0.25);
    cv::Mat edges;
    cv::cvtColor(colour, edges, cv::COLOR_BGR2GRAY);
    stage.update(0.5);
    std::vector<cv::Vec4i> segments;
    cv::HoughLinesP(edges, segments, 1, CV_PI / 180, 80, static_cast<double>(std::lround(half * threshold)),
                    static_cast<double>(std::lround(half * 0.03)));
    stage.update(1.0);

    stage.next(0.72);
    std::vector<double> angles;
    angles.reserve(segments.size());
    for (const cv::Vec4i& s : segments) {
        angles.push_back(foldedLineAngle(s[0], s[1], s[2], s[3]));
    }
    stage.next(0.73);
    double tilt = 0.0;
    const bool found = sharedTilt(angles, tilt);
    stage.update(1.0);

    if (found && std::fabs(tilt) >= minDegrees) {
        setVirtualPixelFill(image, nullptr);
        // Rows grow downward, so a positive tilt leans clockwise, as does a positive rotation; the
        // negated angle undoes it.
        const double angle = -tilt;
        stage.next(0.98, "Rotating " + toString(angle) + " degrees");
        magick.rotate(angle);
        checkAbort();
        stage.next(1.0);
        magick.repage();
    }
}

double foldedLineAngle(int x1, int y1, int x2, int y2)
{
    // A vertical segment divides by zero into an angle of 90.
    const double a = radiansToDegrees(std::atan(static_cast<double>(y2 - y1) / static_cast<double>(x2 - x1)));
    // A frame tilted by -2 degrees has sides at -2 and 88; both end up as -2 and support the same
    // tilt.
    if (a > 45) {
        return a - 90;
    }
    if (a < -45) {
        return a + 90;
    }
    return a;
}

bool sharedTilt(const std::vector<double>& angles, double& tilt)
{
    size_t bestCount = 0;
    for (size_t j = 0; j < angles.size(); ++j) {
        size_t count = 0;
        double sum = 0.0;
        for (size_t i = 0; i < angles.size(); ++i) {
            // For 2.0, 2.3, 2.4 and 10, the first angle has two neighbours and gives their mean,
            // 2.35; its own value is left out. Without any neighbours, tilt keeps the caller's
            // value.
            if (i != j && std::fabs(angles[i] - angles[j]) <= 0.5) {
                ++count;
                sum += angles[i];
            }
        }
        if (count > bestCount) {
            bestCount = count;
            tilt = sum / static_cast<double>(count);
        }
    }
    return bestCount > 0;
}
