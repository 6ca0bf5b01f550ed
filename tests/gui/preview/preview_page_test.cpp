// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <wx/stattext.h>

#include "gui/preview/PreviewerModeSelector.h"
#include "gui/preview/PreviewerPage.h"
#include "main/platform.h"
#include "support/fixtures.h"
#include "support/gui_wait.h"

namespace {

// The caller owns the returned image and has to delete it, which the tests leave to unique_ptr.
Image* solidImage(const char* colour, size_t width = 120, size_t height = 90)
{
    return new Image(Magick::Image(Magick::Geometry(width, height), Magick::Color(colour)));
}

// Walks the window tree depth first, so labels come in the order of the children. IsShown looks at
// the text's own flag and not at its parents', and the children of a hidden window are visited as
// well.
void collectLabels(wxWindow* window, std::vector<wxString>& labels)
{
    for (wxWindow* child : window->GetChildren()) {
        if (wxStaticText* text = dynamic_cast<wxStaticText*>(child)) {
            if (text->IsShown()) {
                labels.push_back(text->GetLabel());
            }
        }
        collectLabels(child, labels);
    }
}

std::vector<wxString> labelsOf(wxWindow* window)
{
    std::vector<wxString> labels;
    collectLabels(window, labels);
    return labels;
}

// Puts a page into a frame and supplies one red and one blue image, so that a screenshot tells by
// colour alone where the before and after images were drawn. The page keeps copies; the originals
// belong to the fixture.
struct PageFixture : public testing::Test
{
    TestFrame frame;
    PreviewerPage* page = nullptr;
    std::unique_ptr<Image> red{solidImage("red")};
    std::unique_ptr<Image> blue{solidImage("blue")};

    void SetUp() override
    {
        page = new PreviewerPage(frame.frame(), wxID_ANY);
        // White has high values in all three channels, so the background counts as neither red nor
        // blue in spreadOf.
        page->SetBackgroundColour(*wxWHITE);
        frame.fill(page);
    }
    // The selector's parent is asked because IsShown on the selector itself would stay true when
    // only its parent is hidden.
    bool selectorShown() const { return page->getModeSelector()->GetParent()->IsShown(); }
};

// Where the red and blue pixels of the page lie on screen.
struct ColourSpread
{
    long redCount = 0, blueCount = 0;
    // Sums of the coordinates while the pixels are scanned, then divided by the counts to give the
    // centre of each colour.
    double redX = 0, redY = 0, blueX = 0, blueY = 0;
};

ColourSpread spreadOf(const wxImage& shot)
{
    ColourSpread s;
    for (int y = 0; y < shot.GetHeight(); ++y) {
        for (int x = 0; x < shot.GetWidth(); ++x) {
            const int r = shot.GetRed(x, y), g = shot.GetGreen(x, y), b = shot.GetBlue(x, y);
            // The limits tolerate small colour shifts on screen but reject white, grey and purple
            // blends.
            if (r > 200 && g < 60 && b < 60) {
                ++s.redCount;
                s.redX += x;
                s.redY += y;
            } else if (b > 200 && r < 60 && g < 60) {
                ++s.blueCount;
                s.blueX += x;
                s.blueY += y;
            }
        }
    }
    // Without a pixel of the colour the centre stays at 0, 0 and the division by zero is avoided;
    // callers look at the count to tell the cases apart.
    if (s.redCount > 0) {
        s.redX /= s.redCount;
        s.redY /= s.redCount;
    }
    if (s.blueCount > 0) {
        s.blueX /= s.blueCount;
        s.blueY /= s.blueCount;
    }
    return s;
}

} // namespace

TEST_F(PageFixture, NewPageIsEmptyInAfterModeWithSelectorAndAnimationHidden)
{
    EXPECT_EQ(page->getState(), PreviewerPage::StateEmpty);
    EXPECT_EQ(page->getMode(), 2);
    EXPECT_FALSE(selectorShown());
    EXPECT_FALSE(page->getLoadingAnimation()->IsShown());
}

TEST_F(PageFixture, WaitingSetterShowsOnlyOnceBothImagesAreThere)
{
    page->showMessage("Loading...\n");
    // With true as second argument the image is only stored while its partner is missing, so the
    // message stays on screen.
    page->setBeforeImage(red.get(), true);
    EXPECT_EQ(page->getState(), PreviewerPage::StateMessage);
    ASSERT_NE(page->getBeforeImage(), nullptr);
    EXPECT_NE(page->getBeforeImage(), red.get()) << "the page keeps its own copy";
    page->setAfterImage(blue.get(), true);
    EXPECT_EQ(page->getState(), PreviewerPage::StateImages);
    EXPECT_TRUE(selectorShown());
}

TEST_F(PageFixture, BeforeImageAloneShowsAtOnceWithAnEmptyAfterHalf)
{
    page->getModeSelector()->setMode(3);
    page->setBeforeImage(red.get(), false);
    EXPECT_EQ(page->getState(), PreviewerPage::StateImages);
    const ColourSpread s = spreadOf(grabWindow(page));
    EXPECT_GT(s.redCount, 1000);
    EXPECT_EQ(s.blueCount, 0);
    // The red centre lies left of the page's middle, so the right half is kept free although there
    // is no after image yet.
    EXPECT_LT(s.redX, page->GetSize().x / 2.0);
}

TEST_F(PageFixture, MessageKeepsTheStoredImages)
{
    page->setImages(red.get(), blue.get());
    page->showMessage("No image selected\n");
    EXPECT_EQ(page->getState(), PreviewerPage::StateMessage);
    EXPECT_FALSE(selectorShown());
    ASSERT_NE(page->getBeforeImage(), nullptr);
    // Reads a pixel of the stored copy, to show that the message replaced only the display and not
    // the image data.
    EXPECT_EQ(page->getBeforeImage()->magick().pixelColor(0, 0), Magick::Color("red"));
    const std::vector<wxString> labels = labelsOf(page);
    EXPECT_NE(std::find(labels.begin(), labels.end(), "No image selected\n"), labels.end());
}

TEST(PreviewerPageOverlap, CutsLeaveOutTheMiddleAndKeepAtLeastOneLine)
{
    struct Case
    {
        int width;
        // Both cuts have the same width. At 500 columns they are 0 to 248 and 251 to 499, leaving
        // out two; at 501 they are 0 to 249 and 251 to 500, leaving out one. A single column goes
        // to both.
        int beforeFirst, beforeLast, afterFirst, afterLast;
    };
    const Case cases[] = {{500, 0, 248, 251, 499}, {501, 0, 249, 251, 500}, {1, 0, 0, 0, 0}};
    for (const Case& c : cases) {
        // Each column carries its index in red (low byte) and green (high byte).
        wxImage image(c.width, 3);
        for (int x = 0; x < c.width; ++x) {
            for (int y = 0; y < 3; ++y) {
                // One byte cannot hold indexes up to 500, so two channels share them: column 300
                // is stored as 44 and 1, and read back as 44 + 256 * 1.
                image.SetRGB(x, y, static_cast<unsigned char>(x & 0xff), static_cast<unsigned char>(x >> 8), 0);
            }
        }
        auto column = [](const wxImage& part, int x) { return part.GetRed(x, 0) + 256 * part.GetGreen(x, 0); };
        const wxImage before = overlapCut(image, 4, true);
        const wxImage after = overlapCut(image, 4, false);
        EXPECT_EQ(column(before, 0), c.beforeFirst) << c.width;
        EXPECT_EQ(column(before, before.GetWidth() - 1), c.beforeLast) << c.width;
        EXPECT_EQ(column(after, 0), c.afterFirst) << c.width;
        EXPECT_EQ(column(after, after.GetWidth() - 1), c.afterLast) << c.width;

        const wxImage rotated = image.Rotate90();
        // Mode 6 cuts rows the way mode 4 cuts columns, so on the turned image the heights must
        // equal the widths found above.
        EXPECT_EQ(overlapCut(rotated, 6, true).GetHeight(), before.GetWidth()) << c.width;
        EXPECT_EQ(overlapCut(rotated, 6, false).GetHeight(), after.GetWidth()) << c.width;
        // Mode 3 shows the images side by side without overlap, so nothing is cut off.
        EXPECT_EQ(overlapCut(image, 3, true).GetWidth(), c.width);
    }
}

TEST_F(PageFixture, EveryModeDrawsItsLayoutOnScreen)
{
    page->setImages(red.get(), blue.get());
    std::map<int, ColourSpread> spread;
    for (int mode = 1; mode <= 6; ++mode) {
        page->getModeSelector()->setMode(mode);
        // The arguments are the page's own stored copies, so showImages has to cope with being
        // handed images it already holds.
        page->showImages(page->getBeforeImage(), page->getAfterImage());
        spread[mode] = spreadOf(grabWindow(page));
    }
    // Each image is drawn at its own size (never enlarged): 120 x 90 pixels.
    const long whole = 120 * 90;
    // The tolerance is five per cent, 540 of 10800 pixels.
    EXPECT_NEAR(spread[1].redCount, whole, whole / 20);
    EXPECT_EQ(spread[1].blueCount, 0);
    EXPECT_NEAR(spread[2].blueCount, whole, whole / 20);
    EXPECT_EQ(spread[2].redCount, 0);
    for (int mode : {3, 4}) {
        EXPECT_LT(spread[mode].redX + 10, spread[mode].blueX) << "before left of after, mode " << mode;
        EXPECT_NEAR(spread[mode].redY, spread[mode].blueY, 2.0) << mode;
    }
    for (int mode : {5, 6}) {
        EXPECT_LT(spread[mode].redY + 10, spread[mode].blueY) << "before above after, mode " << mode;
        EXPECT_NEAR(spread[mode].redX, spread[mode].blueX, 2.0) << mode;
    }
    for (int mode : {3, 5}) {
        EXPECT_NEAR(spread[mode].redCount, whole, whole / 20) << mode;
        EXPECT_NEAR(spread[mode].blueCount, whole, whole / 20) << mode;
    }
    for (int mode : {4, 6}) {
        // The cuts leave out the two middle lines of a 120 x 90 image, so each half has slightly
        // less than 5400 pixels, well within the tolerance.
        EXPECT_NEAR(spread[mode].redCount, whole / 2, whole / 20) << "overlap halves, mode " << mode;
        EXPECT_NEAR(spread[mode].blueCount, whole / 2, whole / 20) << mode;
    }
    // The overlap halves meet at the 1 px gap: one picture split by a line.
    EXPECT_NEAR(spread[4].blueX - spread[4].redX, 60.0, 3.0);
    // Each half is 44 rows high and the gap is 1 px, so the centres lie 45 rows apart; across the
    // width it is 59 + 1 = 60.
    EXPECT_NEAR(spread[6].blueY - spread[6].redY, 45.0, 3.0);
}

TEST_F(PageFixture, SwitchingTheModeRebuildsFromTheStoredCopies)
{
    page->setImages(red.get(), blue.get());
    // With the originals deleted before the switch, the new layout can be built only from the
    // page's copies.
    red.reset();
    blue.reset();
    // No showImages call follows, unlike after setMode in the test of all modes: the selection
    // itself has to make the page rebuild while events are pumped.
    page->getModeSelector()->selectMode(1);
    pumpEvents();
    EXPECT_EQ(page->getState(), PreviewerPage::StateImages);
    const std::vector<wxString> labels = labelsOf(page);
    EXPECT_NE(std::find(labels.begin(), labels.end(), "Before"), labels.end());
    EXPECT_EQ(std::find(labels.begin(), labels.end(), "After"), labels.end()) << "mode 1 keeps only its caption";
    const ColourSpread s = spreadOf(grabWindow(page));
    EXPECT_GT(s.redCount, 1000);
    EXPECT_EQ(s.blueCount, 0);
}

TEST_F(PageFixture, ResultGridIsCaptionedByInputNameAndLeafIndex)
{
    TempDir dir;
    Magick::Image file = gradientImage(30, 20);
    file.write(dir.file("photo.png"));
    // Loaded from disk so that the root has a file name, from which the captions of its leaves are
    // formed.
    Image root(dir.file("photo.png"));
    for (const char* colour : {"red", "green", "blue"}) {
        std::unique_ptr<Image> child(solidImage(colour, 30, 20));
        // The child is deleted at the end of each pass, before leaves() is read, so the root
        // cannot rely on this pointer.
        root.addChild(child.get());
    }
    page->setResultImages(root.leaves());
    EXPECT_EQ(page->getState(), PreviewerPage::StateResultImages);
    EXPECT_FALSE(selectorShown());
    EXPECT_EQ(page->getResultImages().size(), 3u);
    std::vector<wxString> labels = labelsOf(page);
    // Sorted because the labels come in window order, which the test does not want to depend on.
    std::sort(labels.begin(), labels.end());
    EXPECT_EQ(labels, std::vector<wxString>({"photo.png (0)", "photo.png (1)", "photo.png (2)"}));

    std::vector<Image*> single = {&root};
    page->setResultImages(single);
    // A lone result is captioned by the name alone; the index appears when there are several.
    EXPECT_EQ(labelsOf(page), std::vector<wxString>({"photo.png"}));

    // An empty list still switches to the result state and removes the earlier grid, captions
    // included.
    page->setResultImages({});
    EXPECT_EQ(page->getState(), PreviewerPage::StateResultImages);
    EXPECT_TRUE(labelsOf(page).empty());
    EXPECT_TRUE(page->getResultImages().empty());
}

TEST_F(PageFixture, LoadingAnimationStaysInTheTopRightCorner)
{
    page->showLoading(true);
    EXPECT_TRUE(page->getLoadingAnimation()->IsShown());
    EXPECT_TRUE(page->getLoadingAnimation()->isPlaying());
    frame.frame()->SetSize(640, 480);
    // The resize takes effect through events, so the animation's new place can be read only after
    // they are handled.
    pumpEvents();
    const wxRect rect = page->getLoadingAnimation()->GetRect();
    // wxRect::GetRight gives the last column inside the rectangle, x + width - 1, so one is added
    // to compare it with the page's width.
    EXPECT_EQ(rect.GetRight() + 1, page->GetClientSize().x);
    EXPECT_EQ(rect.y, 0);
    // A control shrunk to nothing could also sit in the corner, so the width is checked as well.
    EXPECT_GT(rect.width, 0);
    page->showLoading(false);
    EXPECT_FALSE(page->getLoadingAnimation()->IsShown());
    EXPECT_FALSE(page->getLoadingAnimation()->isPlaying());
}
