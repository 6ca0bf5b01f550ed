// SPDX-License-Identifier: GPL-3.0-or-later
// The preview renders an operation on the reduced image, the run renders it
// at full size: brought to the preview's size, what the run writes is what
// the preview showed, for every operation, on a photo.
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "support/operation_table.h"
#include "support/pixel_test_support.h"
#include "support/preview_agreement.h"
#include "support/random_seed.h"

namespace {

// What a preview shows of the run's result.
enum class Shows
{
    // Its pixels: averaged to the preview's size, their mean colour
    // difference from the preview is within the bound (of 255).
    Pixels,
    // Its grain, made per pixel of the image it is given: a pixel of the
    // preview shows what a pixel of the result shows, so the means and
    // spreads of the channels agree within 3 (of 255) with those of the
    // result's pixels taken one at each of the preview's; the picture under
    // the grain, where it averages out (both reduced sixteen-fold), is within
    // the bound.
    Grain,
    // Where its strokes are: a preview keeps their thickness in pixels, so
    // they cover more of its picture than of the larger one, and only their
    // places agree: reduced eight-fold, the grey levels of the two correlate
    // at least as the bound says.
    Strokes,
};

struct Agreement
{
    Shows shows = Shows::Pixels;
    double bound = 3.0;
    // The preview's pixels by which the run's size, at the preview's scale,
    // may differ from the preview's.
    double sizeSlack = 2.0;
    // Whether the photo as it was may pass too: in the exact rows, many of
    // whose settings leave this photo as it is, and in oil paint's (below).
    // Every other row must tell a run that left the photo alone.
    bool unchangedPasses = false;
};

const Agreement exactAgreement{Shows::Pixels, 3.0, 2.0, true};

// Within 3 of 255 a preview shows the run. A real departure (a measure that
// finds other levels, another tilt) is many times more.
//
// The rows where a preview cannot show the run pixel for pixel, with what was
// measured on the photo (right result / the photo unchanged / a result made
// with other settings): noise agrees in its channels' spreads to 0.1 (intensity
// 0.5 is 20 off, the photo 37) and in the picture to 6 (flat: 46); charcoal's
// strokes correlate 0.83 (the photo 0.16, upside down 0.03, flat 0) and
// thickness 1, 6 or 13 correlate as well (0.83, 0.84, 0.86): which one the
// run used, no comparison of the two pictures tells. Emboss departs by 24.6
// (the photo 30.0, radius 2 30.2, radius 4.4 33.2). Oil paint's strokes of 3
// pixels barely show in the run's result at a quarter of its size: it departs
// by 13.6, the photo by 14.1, radius 1, 6 or 13 by 14.0, 12.0, 9.0, so that
// the row only holds the picture (flat or upside down: over 50). Posterize's
// steps fall elsewhere on averaged pixels (4.6; the photo 16.8, 6 levels
// 20.9). A turn, a skew or a crop places the picture to within a pixel of
// the reduced image, which on a detailed photo is a few levels (a canvas 12
// pixels wide is 3 in the preview); the inner trim's rectangle may differ
// by a few rows and columns of the reduced image (18.3, the photo 19.4: its
// size tells them apart).
const std::map<std::string, Agreement>& inherentDepartures()
{
    static const std::map<std::string, Agreement> rows = {
        {"noise", {Shows::Grain, 12.0}},
        {"charcoal", {Shows::Strokes, 0.7}},
        {"emboss", {Shows::Pixels, 27.0}},
        {"oil_paint", {Shows::Pixels, 18.0, 2.0, true}},
        {"posterize", {Shows::Pixels, 6.0}},
        {"rotate", {Shows::Pixels, 5.0}},
        {"auto_rotate", {Shows::Pixels, 7.0}},
        {"skew", {Shows::Pixels, 7.0}},
        {"aspect_crop", {Shows::Pixels, 7.0}},
        {"canvas", {Shows::Pixels, 8.0}},
        {"auto_trim_inner", {Shows::Pixels, 20.0, 4.0}},
    };
    return rows;
}

Magick::Image reducedBy(Magick::Image image, size_t factor)
{
    Magick::Geometry size(std::max<size_t>(1, image.columns() / factor), std::max<size_t>(1, image.rows() / factor));
    size.aspect(true);
    image.scale(size);
    return image;
}

// Mean and spread of each colour channel, clamped to its range, of 255.
std::vector<std::pair<double, double>> channelSpreads(const Magick::Image& image)
{
    const std::vector<UnitColour> pixels = pixelsOf(image);
    std::vector<std::pair<double, double>> spreads;
    for (int c = 0; c < 3; ++c) {
        double sum = 0.0;
        double squares = 0.0;
        for (const UnitColour& pixel : pixels) {
            const double value = std::min(1.0, std::max(0.0, pixel[c])) * 255.0;
            sum += value;
            squares += value * value;
        }
        const double mean = sum / static_cast<double>(pixels.size());
        spreads.push_back({mean, std::sqrt(std::max(0.0, squares / static_cast<double>(pixels.size()) - mean * mean))});
    }
    return spreads;
}

// The correlation of the grey levels of two images of one size; 0 where
// either is flat.
double greyCorrelation(const Magick::Image& a, const Magick::Image& b)
{
    const std::vector<UnitColour> pa = pixelsOf(a);
    const std::vector<UnitColour> pb = pixelsOf(b);
    if (pa.size() != pb.size() || pa.empty()) {
        return 0.0;
    }
    const auto grey = [](const UnitColour& p) { return (p[0] + p[1] + p[2]) / 3.0; };
    double meanA = 0.0;
    double meanB = 0.0;
    for (size_t i = 0; i < pa.size(); ++i) {
        meanA += grey(pa[i]);
        meanB += grey(pb[i]);
    }
    meanA /= static_cast<double>(pa.size());
    meanB /= static_cast<double>(pb.size());
    double ab = 0.0;
    double aa = 0.0;
    double bb = 0.0;
    for (size_t i = 0; i < pa.size(); ++i) {
        ab += (grey(pa[i]) - meanA) * (grey(pb[i]) - meanB);
        aa += (grey(pa[i]) - meanA) * (grey(pa[i]) - meanA);
        bb += (grey(pb[i]) - meanB) * (grey(pb[i]) - meanB);
    }
    return aa > 0.0 && bb > 0.0 ? ab / std::sqrt(aa * bb) : 0.0;
}

// What of the run's result departs from the preview, as the row compares
// them; empty when it agrees.
std::string departure(const Agreement& row, const Magick::Image& shown, const AtPreviewSize& run)
{
    std::ostringstream why;
    const double size = sizeDeparture(run, shown);
    if (size > row.sizeSlack) {
        why << "its size is " << size << " of the preview's pixels off; ";
    }
    if (row.shows == Shows::Pixels) {
        const double difference = meanColourDifference(run.averaged, shown);
        if (difference > row.bound) {
            why << "its mean colour difference is " << difference << "; ";
        }
    } else if (row.shows == Shows::Grain) {
        const auto expected = channelSpreads(shown);
        const auto made = channelSpreads(run.sampled);
        for (size_t c = 0; c < 3; ++c) {
            if (std::fabs(made[c].first - expected[c].first) > 3.0 ||
                std::fabs(made[c].second - expected[c].second) > 3.0) {
                why << "channel " << c << " has mean " << made[c].first << " and spread " << made[c].second
                    << " for the preview's " << expected[c].first << " and " << expected[c].second << "; ";
            }
        }
        const double difference = meanColourDifference(reducedBy(run.averaged, 16), reducedBy(shown, 16));
        if (difference > row.bound) {
            why << "its picture's mean colour difference is " << difference << "; ";
        }
    } else {
        const double correlation = greyCorrelation(reducedBy(run.averaged, 8), reducedBy(shown, 8));
        if (correlation < row.bound) {
            why << "its strokes correlate " << correlation << "; ";
        }
    }
    return why.str();
}

// Results that a wrong run would make, each of which the row must tell from
// the right one: the result's mean colour all over, the result upside down
// and, where the row says so, the photo (reduced as the preview's input)
// unchanged.
std::vector<std::pair<std::string, AtPreviewSize>> wrongResults(const Agreement& row, const PreviewPiece& both,
                                                                const Magick::Image& input)
{
    double mean[3] = {0.0, 0.0, 0.0};
    const std::vector<UnitColour> pixels = pixelsOf(both.run.averaged);
    for (const UnitColour& pixel : pixels) {
        for (int c = 0; c < 3; ++c) {
            mean[c] += std::min(1.0, std::max(0.0, pixel[c])) / static_cast<double>(pixels.size());
        }
    }
    AtPreviewSize flat = both.run;
    flat.averaged = Magick::Image(Magick::Geometry(both.shown.columns(), both.shown.rows()),
                                  Magick::Color(mean[0] * QuantumRange, mean[1] * QuantumRange, mean[2] * QuantumRange));
    flat.sampled = flat.averaged;
    AtPreviewSize upsideDown = both.run;
    upsideDown.averaged.flip();
    upsideDown.sampled.flip();
    std::vector<std::pair<std::string, AtPreviewSize>> wrong = {{"a flat image", flat},
                                                                {"the result upside down", upsideDown}};
    if (!row.unchangedPasses) {
        wrong.push_back({"the photo unchanged", atPreviewSize(input, both.shown, 1.0)});
    }
    return wrong;
}

class PreviewAgreement : public testing::TestWithParam<OperationCase>
{
protected:
    FixedRandomSeed m_seed;
};

} // namespace

TEST_P(PreviewAgreement, TheRunWritesWhatThePreviewShows)
{
    // The preview of auto orient leaves out its costly detection of faces
    // and skies on purpose: it shows the picture as the camera turned it.
    if (std::string(GetParam().name) == "auto_orient") {
        GTEST_SKIP() << "the preview does not detect what the picture shows";
    }
    TempDir dir;
    std::unique_ptr<Processor> job(GetParam().make(dir.path()));
    const auto inherent = inherentDepartures().find(GetParam().name);
    const Agreement& row = inherent != inherentDepartures().end() ? inherent->second : exactAgreement;
    // A negative is what fix negative is for; the others take the photo.
    const bool negative = std::string(GetParam().name) == "fix_negative";
    // A copy, which the file operations may move or delete.
    const std::string input = dir.file("input.png");
    const AgreementPhotos& photos = agreementPhotos();
    ASSERT_TRUE(std::filesystem::copy_file(negative ? photos.negative : photos.photo, input));
    const PreviewAndRun both = previewAndRun(input, {job.get()});
    ASSERT_FALSE(both.pieces.empty());
    for (size_t i = 0; i < both.pieces.size(); ++i) {
        SCOPED_TRACE("piece " + std::to_string(i));
        const PreviewPiece& piece = both.pieces[i];
        EXPECT_EQ(departure(row, piece.shown, piece.run), "");

        // A bound that these pass could not fail. A preview of a few pixels
        // (resize's is one) is its own flat and upside-down picture: there
        // the size tells.
        if (piece.shown.columns() * piece.shown.rows() < 64) {
            continue;
        }
        for (const auto& wrong : wrongResults(row, piece, both.input)) {
            EXPECT_NE(departure(row, piece.shown, wrong.second), "") << wrong.first << " passes as the run's result";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Operations, PreviewAgreement, testing::ValuesIn(everyOperation()),
                         [](const testing::TestParamInfo<OperationCase>& info) { return std::string(info.param.name); });
