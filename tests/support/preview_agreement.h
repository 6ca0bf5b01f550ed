// SPDX-License-Identifier: GPL-3.0-or-later
// A job list's preview beside what its run makes of the same file, on a
// photo large enough that the preview is reduced as a camera's photo is: the
// run's result brought to the preview's size, for the tests that hold the
// two to agreeing.
#pragma once

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <Magick++.h>
#include <gtest/gtest.h>

#include "main/processor_manager.h"
#include "support/fixtures.h"
#include "support/random_seed.h"

// A print of a fractal texture, turned a little, as it lies on a scanner.
inline Magick::Image plasmaPrint(size_t width, size_t height, double degrees, const Magick::Color& bed)
{
    Magick::Image print;
    print.size(Magick::Geometry(width, height));
    print.read("plasma:fractal");
    print.backgroundColor(bed);
    print.rotate(degrees);
    print.repage();
    return print;
}

// A flatbed scan of two prints, a little apart on the light bed, the right
// one lower; both in proportion to the scan, and the same on every call.
inline Magick::Image twoPrintScan(size_t width, size_t height)
{
    const FixedRandomSeed seed;
    const Magick::Color bed(QuantumRange * 0.95, QuantumRange * 0.94, QuantumRange * 0.92);
    Magick::Image scan(Magick::Geometry(width, height), bed);
    const double w = static_cast<double>(width);
    const double h = static_cast<double>(height);
    scan.composite(plasmaPrint(static_cast<size_t>(w * 0.4), static_cast<size_t>(h * 0.55), 2.0, bed),
                   static_cast<ssize_t>(w * 0.06), static_cast<ssize_t>(h * 0.1), Magick::OverCompositeOp);
    scan.composite(plasmaPrint(static_cast<size_t>(w * 0.38), static_cast<size_t>(h * 0.6), -3.0, bed),
                   static_cast<ssize_t>(w * 0.52), static_cast<ssize_t>(h * 0.3), Magick::OverCompositeOp);
    return scan;
}

// A photo three times the size of the test photo, so that the preview is
// reduced to a quarter or less as a camera's photo is, its negative, and a
// scan of two prints of as many pixels.
struct AgreementPhotos
{
    TempDir dir;
    std::string photo = dir.file("photo.png");
    std::string negative = dir.file("negative.png");
    std::string scan = dir.file("scan.png");

    AgreementPhotos()
    {
        twoPrintScan(2400, 1800).write(scan);
        Magick::Image image(testPhotoPath("motorcycle_left.png"));
        image.resize(Magick::Geometry(image.columns() * 3, image.rows() * 3));
        image.write(photo);
        image.negate();
        image.write(negative);
    }
};

inline const AgreementPhotos& agreementPhotos()
{
    static const AgreementPhotos photos;
    return photos;
}

// An image of the run's brought to the preview's size.
struct AtPreviewSize
{
    // Each pixel the mean of the run's pixels it covers, as the preview's
    // own reduction makes it.
    Magick::Image averaged;
    // Each pixel the one of the run's at its place.
    Magick::Image sampled;
    // The run's size at the preview's scale.
    double width = 0.0;
    double height = 0.0;
};

inline AtPreviewSize atPreviewSize(const Magick::Image& image, const Magick::Image& shown, double scale)
{
    Magick::Geometry size(shown.columns(), shown.rows());
    size.aspect(true);
    AtPreviewSize result{image, image, image.columns() * scale, image.rows() * scale};
    result.averaged.scale(size);
    result.sampled.sample(size);
    return result;
}

// A piece of the preview beside the run's: the whole image, or one of those
// that a job cut out of it.
struct PreviewPiece
{
    Magick::Image shown;
    AtPreviewSize run;
};

struct PreviewAndRun
{
    // The file reduced, as the preview starts from it.
    Magick::Image input;
    // Each piece the preview shows beside the run's piece at its place in
    // the order; the two must make as many.
    std::vector<PreviewPiece> pieces;
    double scale = 1.0;
};

// The preview of the jobs over the file, and the run's result; the run must
// end without an error. A job that cuts pieces out leaves the image they came
// from as it was, and the jobs after it work on the pieces: those are what
// the two must agree on.
inline PreviewAndRun previewAndRun(const std::string& path, const std::vector<Processor*>& jobs)
{
    ProcessorManager previewed(path);
    ProcessorManager run(path);
    previewed.addProcessors(jobs);
    run.addProcessors(jobs);
    PreviewAndRun result;
    Image* shown = nullptr;
    EXPECT_TRUE(previewed.stepResult(&shown, -1, true));
    EXPECT_LT(previewed.previewScale(), 0.25);
    Image* written = nullptr;
    EXPECT_TRUE(run.result(&written, true));
    EXPECT_EQ(run.lastError(), "");
    Image* input = nullptr;
    if (shown != nullptr && written != nullptr && previewed.preview(&input, false)) {
        result.input = input->magick();
        result.scale = previewed.previewScale();
        const std::vector<Image*> shownPieces = shown->leaves();
        const std::vector<Image*> writtenPieces = written->leaves();
        EXPECT_EQ(writtenPieces.size(), shownPieces.size()) << "the run and the preview cut different pieces";
        for (size_t i = 0; i < std::min(shownPieces.size(), writtenPieces.size()); ++i) {
            const Magick::Image& piece = shownPieces[i]->magick();
            result.pieces.push_back({piece, atPreviewSize(writtenPieces[i]->magick(), piece, result.scale)});
        }
    }
    return result;
}

// How many of the preview's pixels the run's size, at the preview's scale,
// is away from the preview's, in the farther direction.
inline double sizeDeparture(const AtPreviewSize& run, const Magick::Image& shown)
{
    return std::max(std::fabs(run.width - static_cast<double>(shown.columns())),
                    std::fabs(run.height - static_cast<double>(shown.rows())));
}
