// SPDX-License-Identifier: GPL-3.0-or-later
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "main/processor_manager.h"
#include "processors/auto_multi_crop.h"
#include "processors/auto_trim.h"
#include "processors/output.h"
#include "support/crop_search.h"
#include "support/fixtures.h"
#include "support/preview_agreement.h"

namespace {

// A photo's rectangle in pixels of the sheet at factor 1. photo() scales the width and height and
// twoPhotoScan() the position, both by the same factor, so one constant serves for sheets of
// different sizes.
struct Placed
{
    int left;
    int top;
    int width;
    int height;
};

// Two real photos laid on a white sheet: the coffee at the left, the cat
// lower at the right, both scaled with the sheet.
const Placed coffeePlace = {50, 75, 200, 150};
// The coffee ends before column 250 and row 225, so 100 white columns lie between the photos
// although rows 200 to 224 hold parts of both. Even with 20 pixels of border around each, the two
// rectangles stay apart and inside the 600 x 450 sheet.
const Placed catPlace = {350, 200, 150, 175};

// Loads a test photo and stretches it to the size of its place times the factor; the position is
// left to the caller.
Magick::Image photo(const char* name, const Placed& place, double factor)
{
    Magick::Image image(testPhotoPath(name));
    // The casts cut fractions off: at factor 0.5 the cat's height of 175 becomes 87, not 87.5.
    Magick::Geometry size(static_cast<size_t>(place.width * factor), static_cast<size_t>(place.height * factor));
    // Makes the resize take width and height as they are. Without it the photo would keep its own
    // proportions and could be smaller than its place, and the expected edges would be wrong.
    size.aspect(true);
    image.resize(size);
    return image;
}

// At factor 1 the sheet is 600 x 450. Positions are cut to whole pixels like the sizes, so the
// coffee's top of 75 lands on row 37 at factor 0.5.
Magick::Image twoPhotoScan(double factor = 1.0)
{
    Magick::Image scan(Magick::Geometry(static_cast<size_t>(600 * factor), static_cast<size_t>(450 * factor)), white);
    scan.composite(photo("coffee.png", coffeePlace, factor), static_cast<ssize_t>(coffeePlace.left * factor),
                   static_cast<ssize_t>(coffeePlace.top * factor), Magick::OverCompositeOp);
    scan.composite(photo("chelsea.png", catPlace, factor), static_cast<ssize_t>(catPlace.left * factor),
                   static_cast<ssize_t>(catPlace.top * factor), Magick::OverCompositeOp);
    return scan;
}

// Looks up where the child lies in the scan and compares that with the place widened by grow on
// each side. With 20 the coffee's (50, 75, 200, 150) becomes (30, 55, 240, 190): the corner moves
// by one border, the size grows by two.
void expectAt(const Magick::Image& scan, Image* child, const Placed& place, int grow, double tolerance)
{
    expectPlaceNear(placeOf(scan, child->magick()), place.left - grow, place.top - grow, place.width + 2 * grow,
                    place.height + 2 * grow, tolerance);
}

// A mask from rows of text: '#' is content.
Magick::Image maskOf(const std::vector<std::string>& rows)
{
    // The width comes from the first row, so there must be at least one row, and a longer row
    // below it would write outside the mask.
    Magick::Image mask(Magick::Geometry(rows[0].size(), rows.size()), black);
    for (size_t y = 0; y < rows.size(); ++y) {
        for (size_t x = 0; x < rows[y].size(); ++x) {
            if (rows[y][x] == '#') {
                mask.pixelColor(x, y, white);
            }
        }
    }
    return mask;
}

// Turns the areas into one string in list order, so a single comparison checks the corners, the
// number of areas and their order. Each area ends with a space, which the expected strings must
// have too.
std::string boxesOf(const std::vector<ContentArea>& areas)
{
    std::string text;
    for (const ContentArea& a : areas) {
        // The corners are inclusive: an area that fills a mask 6 wide and 10 high reads
        // (0,0)-(5,9).
        text += "(" + std::to_string(a.x0) + "," + std::to_string(a.y0) + ")-(" + std::to_string(a.x1) + "," +
                std::to_string(a.y1) + ") ";
    }
    return text;
}

} // namespace

TEST(AutoMultiCrop, TwoPhotosOnAWhiteSheetBecomeTwoChildrenAtTheirFullSizePlaces)
{
    const Magick::Image scan = twoPhotoScan();
    for (const int keepBorder : {0, 20}) {
        for (const bool given : {false, true}) {
            Image image(scan);
            AutoMultiCropProcessor crop;
            crop.keepBorder = keepBorder;
            crop.matchColorEnabled = given;
            crop.run(&image);
            ASSERT_EQ(crop.errorText(), "");
            // Stops the test on a wrong count, since the children are read by index below.
            ASSERT_EQ(image.children().size(), 2u) << keepBorder << given;
            // The scan itself is not changed; the left photo comes first.
            EXPECT_EQ(maxChannelDifference(image.magick(), scan), 0.0);
            // Found on a copy reduced by 2: edges within a reduced pixel and
            // the smoothing's spread.
            expectAt(scan, image.children()[0], coffeePlace, keepBorder, 4);
            expectAt(scan, image.children()[1], catPlace, keepBorder, 4);
        }
    }
}

TEST(AutoMultiCrop, ChildrenKeepTheProfilesAndColourSpaceOfTheScan)
{
    Magick::Image scan = twoPhotoScan();
    scan.colorSpace(Magick::CMYKColorspace);
    scan.iccColorProfile(minimalIccProfile());
    Image image(scan);
    // These two checks secure the premise: if the image had taken over no profile, the comparison
    // of lengths below would hold with 0 on both sides.
    ASSERT_EQ(image.sourceColorspace(), Magick::CMYKColorspace);
    ASSERT_GT(image.iccProfile().length(), 0u);
    AutoMultiCropProcessor crop;
    crop.run(&image);
    ASSERT_EQ(image.children().size(), 2u);
    for (Image* child : image.children()) {
        EXPECT_EQ(child->sourceColorspace(), Magick::CMYKColorspace);
        EXPECT_EQ(child->iccProfile().length(), image.iccProfile().length());
        EXPECT_EQ(child->density, image.density);
    }
}

TEST(AutoMultiCrop, BlankScansAndSpecksGiveNoChildrenAndNoError)
{
    // The specks are 11 x 9 and 7 x 13 pixels, as the corners of a drawn rectangle belong to it.
    // They must be drawn before the array below is built, because it holds copies.
    Magick::Image specks(Magick::Geometry(400, 300), white);
    specks.fillColor(black);
    specks.draw(Magick::DrawableRectangle(50, 50, 60, 58));
    specks.draw(Magick::DrawableRectangle(300, 200, 306, 212));
    const Magick::Image images[] = {Magick::Image(Magick::Geometry(400, 300), white),
                                    Magick::Image(Magick::Geometry(400, 300), black), specks};
    for (const Magick::Image& source : images) {
        for (const bool given : {false, true}) {
            Image image(source);
            AutoMultiCropProcessor crop;
            crop.matchColorEnabled = given;
            crop.run(&image);
            EXPECT_EQ(crop.errorText(), "") << given;
            EXPECT_TRUE(image.children().empty()) << given;
            EXPECT_EQ(maxChannelDifference(image.magick(), source), 0.0) << given;
        }
    }
}

TEST(AutoMultiCrop, ConnectedContentIsOneAreaWhateverItsShape)
{
    // The lower run of column 3 joins the area of the island that starts in
    // column 2 with the frame, whose upper run there goes on to the right.
    const Magick::Image mask = maskOf({
        "######",
        "######",
        "#.....",
        "#.##..",
        "#.###.",
        "#.###.",
        "#..#..",
        "#..#..",
        "#####.",
        "#####.",
    });
    Progress progress;
    // The island touches the frame no sooner than row 8, so a scan from the top meets two separate
    // pieces that have to be merged into one box.
    EXPECT_EQ(boxesOf(labelContentAreas(mask, &progress)), "(0,0)-(5,9) ");
}

TEST(AutoMultiCrop, AreasInsideAnotherOrTooSmallAreDropped)
{
    const Magick::Image mask = maskOf({
        "#######.....",
        "#.....#.....",
        "#.##..#...##",
        "#.##..#...##",
        "#.....#.....",
        "#######.....",
        "............",
        "#...........",
    });
    Progress progress;
    const std::vector<ContentArea> areas = labelContentAreas(mask, &progress);
    // The areas are listed by left edge, then by top edge. The flags below are matched by index,
    // so the order has to hold before they mean anything.
    ASSERT_EQ(boxesOf(areas), "(0,0)-(6,5) (0,7)-(0,7) (2,2)-(3,3) (10,2)-(11,3) ");
    // The island inside the frame goes; so does the single pixel, whose
    // extents multiply to 0, and with a larger minimum the small block.
    EXPECT_EQ(keptContentAreas(areas, 0, &progress), (std::vector<bool>{true, true, false, true}));
    // An area stays when (x1 - x0) * (y1 - y0) reaches the minimum. The single pixel gives 0,
    // which passes 0 and fails 1; the 2 x 2 block gives 1, which passes 1 and fails 2; the frame
    // gives 6 * 5 = 30. The island is dropped at each minimum because it lies inside the frame.
    EXPECT_EQ(keptContentAreas(areas, 1, &progress), (std::vector<bool>{true, false, false, true}));
    EXPECT_EQ(keptContentAreas(areas, 2, &progress), (std::vector<bool>{true, false, false, false}));
}

TEST(AutoMultiCrop, EachPhotoIsWrittenAsItsOwnFileAndLosesItsBorderByAutoTrim)
{
    TempDir folder;
    const std::string input = folder.file("scan.png");
    Magick::Image(twoPhotoScan()).write(input);
    // Read back from the file, so that the written photos are looked up in the same pixels the
    // manager loads.
    const Magick::Image scan(input);

    AutoMultiCropProcessor crop;
    crop.keepBorder = 20;
    AutoTrimProcessor trim;
    OutputProcessor output;
    output.type = 3;
    output.folder = folder.path();
    // The processors are declared before the manager that is given their addresses, so they are
    // destroyed after it.
    ProcessorManager manager(input);
    // The crop has to come first: the trim then works on each child and takes off the 20 pixels of
    // border the crop left around it.
    manager.addProcessors({&crop, &trim, &output});
    manager.process();
    ASSERT_EQ(manager.lastError(), "");

    const std::string first = folder.file("scan-processed-000.png");
    const std::string second = folder.file("scan-processed-001.png");
    // The list must hold exactly these two names in this order, so no further file is reported for
    // the whole scan.
    EXPECT_EQ(manager.uniqueOutputFiles(), (std::vector<std::string>{first, second}));
    const Placed places[] = {coffeePlace, catPlace};
    const std::string files[] = {first, second};
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(fileExists(files[i]));
        const Magick::Image written(files[i]);
        // The trim leaves a pixel or two of the smoothed edge at most.
        expectPlaceNear(placeOf(scan, written), places[i].left, places[i].top, places[i].width, places[i].height,
                        3);
    }
}

TEST(AutoMultiCrop, PreviewCutsThePlacesTheRunCuts)
{
    const Magick::Image scan = twoPhotoScan(2.0);
    AutoMultiCropProcessor crop;
    // Counted in pixels of the full scan. The preview has to scale it to 40 * 0.25 = 10 of its own
    // pixels, or its places would be far outside the tolerance of 7 below.
    crop.keepBorder = 40;
    // Cloned before the run, so the preview starts from the settings and not from anything a run
    // might leave in the processor.
    std::unique_ptr<Processor> clone(crop.clone());
    Image full(scan);
    crop.run(&full);

    const double scale = 0.25;
    // Drawn anew at 300 x 225 instead of being reduced, which keeps the photos' edges sharp.
    // Cutting fractions off moves an edge by up to half a preview pixel, which is 2 pixels of the
    // full scan.
    const Magick::Image reduced = twoPhotoScan(2.0 * scale);
    Image preview(reduced);
    clone->runPreview(&preview, scale);
    ASSERT_EQ(full.children().size(), 2u);
    ASSERT_EQ(preview.children().size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        const CropPlace small = placeOf(reduced, preview.children()[i]->magick());
        // The run finds the edges on a copy reduced by 3, the preview on
        // itself: within a pixel of either.
        expectPlaceNear(placeOf(scan, full.children()[i]->magick()), small.left / scale, small.top / scale,
                        small.width / scale, small.height / scale, 1 / scale + 3);
    }
}

TEST(AutoMultiCrop, PreviewOfATwoPrintScanCutsWhereTheRunCuts)
{
    struct Case
    {
        // Size and border are in pixels of the full scan.
        size_t width;
        size_t height;
        int keepBorder;
    };
    // Previews reduced by 1.4 to 8: the run's reduced copy has larger pixels
    // than the preview, smaller ones, and the preview's reduced by 8 / 5.
    const Case cases[] = {{700, 500, 0}, {1600, 1200, 0}, {2400, 1800, 25}, {1800, 2400, 10}, {4000, 3000, 30}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " border " +
                     std::to_string(c.keepBorder));
        TempDir folder;
        const std::string input = folder.file("scan.png");
        twoPrintScan(c.width, c.height).write(input);
        const Magick::Image scan(input);
        AutoMultiCropProcessor crop;
        crop.keepBorder = c.keepBorder;
        ProcessorManager previewed(input);
        ProcessorManager run(input);
        // Both managers get the same file and the same processor; one is asked for preview
        // results, the other for the full result.
        previewed.addProcessors({&crop});
        run.addProcessors({&crop});
        Image* shown = nullptr;
        ASSERT_TRUE(previewed.stepResult(&shown, -1, true));
        Image* written = nullptr;
        ASSERT_TRUE(run.result(&written, true));
        Image* reduced = nullptr;
        // The image the shown children were cut from, needed to find their places at the preview's
        // size.
        ASSERT_TRUE(previewed.preview(&reduced, false));
        ASSERT_EQ(written->children().size(), 2u);
        ASSERT_EQ(shown->children().size(), 2u);
        // Preview pixels for each pixel of the scan, so dividing by it brings a preview place to
        // full size. For a preview reduced by 8 it is 0.125, and the tolerance becomes 8 + 4 = 12.
        const double scale = previewed.previewScale();
        // The run cuts at the pixels of its copy reduced by 2 to 4, the
        // preview at its own: each edge within one of either of the other.
        const double tolerance = 1.0 / scale + 4.0;
        for (size_t i = 0; i < 2; ++i) {
            const CropPlace small = placeOf(reduced->magick(), shown->children()[i]->magick());
            expectPlaceNear(placeOf(scan, written->children()[i]->magick()), small.left / scale, small.top / scale,
                            small.width / scale, small.height / scale, tolerance);
        }
    }
}
