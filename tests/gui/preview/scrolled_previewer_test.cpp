// SPDX-License-Identifier: GPL-3.0-or-later
#include <cmath>
#include <limits>

#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/settings.h>

#include "gui/preview/PreviewerModeSelector.h"
#include "gui/preview/ScrolledImagePreviewer.h"
#include "support/gui_wait.h"

namespace {

wxImage solid(int width, int height, unsigned char r, unsigned char g, unsigned char b)
{
    wxImage image(width, height);
    image.SetRGB(wxRect(0, 0, width, height), r, g, b);
    return image;
}

// Pixels that tell where they lie (up to 1024 x 1024): red and green the
// coordinates modulo 256, blue their high parts, plus a tag in blue's top bit.
wxImage coordinates(int width, int height, bool tagged)
{
    wxImage image(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // For example (700, 300) gives red 188, green 44 and blue 2 x 4 + 1 = 9, or 137 when
            // tagged. Below 1024 the high parts reach 15 at most, so they never touch the tag's
            // bit.
            image.SetRGB(x, y, static_cast<unsigned char>(x % 256), static_cast<unsigned char>(y % 256),
                         static_cast<unsigned char>((x / 256) * 4 + y / 256 + (tagged ? 128 : 0)));
        }
    }
    return image;
}

struct Where
{
    int x;
    int y;
    bool tagged;
};

// Reverses coordinates(): blue 9 splits into 9 / 4 = 2 and 9 % 4 = 1, so red 188 and green 44
// become 700 and 300. This works only on pixels copied unchanged; a blended pixel gives a
// meaningless place.
Where whereFrom(const wxImage& shown, int x, int y)
{
    const int high = shown.GetBlue(x, y) & 127;
    return {shown.GetRed(x, y) + 256 * (high / 4), shown.GetGreen(x, y) + 256 * (high % 4),
            (shown.GetBlue(x, y) & 128) != 0};
}

bool isColour(const wxImage& image, int x, int y, unsigned char r, unsigned char g, unsigned char b)
{
    return image.GetRed(x, y) == r && image.GetGreen(x, y) == g && image.GetBlue(x, y) == b;
}

// A view at content scale 2, as on a screen of twice the density.
class DenseView : public ScrolledImagePreviewer
{
public:
    using ScrolledImagePreviewer::ScrolledImagePreviewer;
    // Fixed, so the test gives the same result whatever screen it runs on.
    double GetContentScaleFactor() const override { return 2.0; }
};

class ScrolledViewTest : public testing::Test
{
protected:
    // The frame is the view's parent and deletes it; m_view lets the helpers below reach the view
    // whatever its class. The white background makes everything outside the images a known colour.
    template <class View = ScrolledImagePreviewer>
    View* make(const wxImage& before, const wxImage& after)
    {
        View* view = new View(m_frame.frame(), before, after);
        view->SetBackgroundColour(*wxWHITE);
        m_frame.fill(view);
        m_view = view;
        return view;
    }

    // What the view paints, in device pixels of the given scale.
    wxImage paint(int scale = 1) const
    {
        wxBitmap canvas;
        // The size is logical, so a client width of 400 at scale 2 gives a bitmap 800 pixels wide.
        canvas.CreateWithDIPSize(m_view->GetClientSize(), scale);
        {
            // The inner scope ends the device context before the bitmap is converted, since a
            // bitmap should not be read while it is still selected into one.
            wxMemoryDC dc(canvas);
            dc.SetBackground(*wxWHITE_BRUSH);
            dc.Clear();
            m_view->draw(dc);
        }
        return canvas.ConvertToImage();
    }

    // Goes straight to the view's handlers, so the real pointer plays no part. An event built by
    // hand knows no button state, which is why leftDown is set explicitly.
    void mouse(wxEventType type, int x, int y, bool leftDown)
    {
        wxMouseEvent event(type);
        event.SetPosition(wxPoint(x, y));
        event.m_leftDown = leftDown;
        event.SetEventObject(m_view);
        m_view->GetEventHandler()->ProcessEvent(event);
    }

    // In scroll units, not pixels.
    wxPoint viewStart() const
    {
        int x = 0, y = 0;
        m_view->GetViewStart(&x, &y);
        return wxPoint(x, y);
    }

    TestFrame m_frame{wxSize(420, 330)};
    ScrolledImagePreviewer* m_view = nullptr;
};

} // namespace

TEST_F(ScrolledViewTest, ZoomStaysWithinOneThousandthAndThirtyTwo)
{
    make(solid(40, 30, 255, 0, 0), solid(40, 30, 0, 0, 255));
    EXPECT_DOUBLE_EQ(m_view->getZoom(), 1.0);
    // NaN compares false with everything, so it needs its own case; it ends at the lower limit
    // like zero and negative values.
    const std::pair<double, double> cases[] = {
        {0.0, 0.001}, {100.0, 32.0}, {-5.0, 0.001}, {std::numeric_limits<double>::quiet_NaN(), 0.001}, {2.5, 2.5}};
    for (const auto& c : cases) {
        m_view->setZoom(c.first);
        EXPECT_DOUBLE_EQ(m_view->getZoom(), c.second) << c.first;
    }
}

TEST_F(ScrolledViewTest, SmallImagesSideBySideMeetInTheMiddleUnderTheirCaptions)
{
    make(solid(100, 80, 255, 0, 0), solid(100, 80, 0, 0, 255));
    m_view->setMode(PreviewModeHorizontal);
    const wxImage shown = paint();
    const wxSize client = m_view->GetClientSize();
    // The images meet at m: the left one covers columns m - 100 to m - 1, the right one m to m +
    // 99. With a height of 80 centred in the window, both start 40 above the middle.
    const int m = static_cast<int>(std::lround(client.x * 0.5));
    const int top = static_cast<int>(std::lround(client.y * 0.5 - 40));
    const int y = top + 60;
    EXPECT_TRUE(isColour(shown, m - 100, y, 255, 0, 0));
    // Two columns from the middle and not one, because m - 1 and m belong to the split line.
    EXPECT_TRUE(isColour(shown, m - 2, y, 255, 0, 0));
    EXPECT_TRUE(isColour(shown, m - 101, y, 255, 255, 255));
    EXPECT_TRUE(isColour(shown, m + 1, y, 0, 0, 255));
    EXPECT_TRUE(isColour(shown, m + 99, y, 0, 0, 255));
    EXPECT_TRUE(isColour(shown, m + 100, y, 255, 255, 255));

    // The dashed split line on the two middle columns, over the white too.
    for (int column : {m - 1, m}) {
        // A dashed line needs both kinds of pixel in each column. A solid line would leave clear
        // at 0, a missing one dashed at 0.
        int dashed = 0, clear = 0;
        for (int row = 0; row < top; ++row) {
            (shown.GetRed(column, row) < 250 ? dashed : clear) += 1;
        }
        EXPECT_GT(dashed, 0) << column;
        EXPECT_GT(clear, 0) << column;
    }
    // The next column tested stays white, so the line does not spread to the left.
    for (int row = 0; row < top; ++row) {
        EXPECT_TRUE(isColour(shown, m - 3, row, 255, 255, 255)) << row;
    }

    // Each caption's box starts 26 pixels above the images, its text 5 inside.
    const int box = top - 26;
    // Dark pixels are text. The first five rows of the box are its margin and must have none;
    // below them more than 20 are needed, so that a stray dot does not pass for a caption.
    int darkInside = 0, darkAbove = 0;
    for (int x = m - 95; x < m - 5; ++x) {
        for (int row = box; row < top; ++row) {
            const bool dark = shown.GetRed(x, row) < 200;
            (row < box + 5 ? darkAbove : darkInside) += dark ? 1 : 0;
        }
    }
    EXPECT_GT(darkInside, 20);
    EXPECT_EQ(darkAbove, 0);
}

TEST_F(ScrolledViewTest, OverlapAtZoomFourShowsOneRegionOfBothImagesAndDragsThemTogether)
{
    make(coordinates(200, 150, false), coordinates(200, 150, true));
    m_view->setMode(PreviewModeHorizontalOverlap);
    m_view->setZoom(4.0);
    m_view->Scroll(40, 30);
    const wxSize client = m_view->GetClientSize();
    // At zoom 4 the content is 800 pixels wide. Without this overflow there would be nothing to
    // scroll or drag.
    ASSERT_GT(m_view->getContentSize().x, client.x);
    const int s = static_cast<int>(std::lround(client.x * 0.5));

    // Where the window's top left comes from, once every sampled pixel
    // agreed with it; the first disagreement fails.
    const auto expectOneRegion = [&](const char* when) {
        const wxImage shown = paint();
        // Sampled at row 40, which is 10 image rows down at zoom 4, hence the 10 taken off below.
        const Where corner = whereFrom(shown, 0, 40);
        const int ox = corner.x;
        const int oy = corner.y - 10;
        int checked = 0;
        for (int y = 40; y < client.y; y += 3) {
            for (int x = 0; x < client.x; x += 3) {
                // The split line covers these two columns, so they hold no coordinates.
                if (x == s - 1 || x == s) {
                    continue;
                }
                const bool afterSide = x > s;
                // The after side starts at the split with the first source pixel that begins there
                // or later. With s = 202 the before side ends at 201 / 4 = 50 and the after side
                // starts at 205 / 4 = 51, so the two sides continue one picture.
                const int expectedX = afterSide ? ox + (s + 3) / 4 + (x - s) / 4 : ox + x / 4;
                const Where at = whereFrom(shown, x, y);
                if (at.tagged != afterSide || at.x != expectedX || at.y != oy + y / 4) {
                    // Stops at the first mismatch, since a shifted picture would otherwise report
                    // thousands.
                    ADD_FAILURE() << when << ": at " << x << "," << y << " " << at.x << "," << at.y << " "
                                  << at.tagged;
                    return wxPoint(ox, oy);
                }
                ++checked;
            }
        }
        // Guards against a pass in which hardly any pixel was compared.
        EXPECT_GT(checked, 1000);
        return wxPoint(ox, oy);
    };
    const wxPoint first = expectOneRegion("scrolled");
    EXPECT_GT(first.x, 0);

    // A drag moves the content with the pointer, in steps of a scroll unit.
    const wxPoint start = viewStart();
    mouse(wxEVT_LEFT_DOWN, 100, 100, true);
    EXPECT_TRUE(m_view->isDragging());
    mouse(wxEVT_MOTION, 60, 80, true);
    // The pointer went 40 left and 20 up. At 5 pixels to a scroll unit the view start advances by
    // 8 and 4.
    EXPECT_EQ(viewStart(), start + wxPoint(8, 4));
    mouse(wxEVT_LEFT_UP, 60, 80, false);
    EXPECT_FALSE(m_view->isDragging());
    // Motion after the release must leave the view where the drag ended.
    mouse(wxEVT_MOTION, 20, 20, false);
    EXPECT_EQ(viewStart(), start + wxPoint(8, 4));
    const wxPoint dragged = expectOneRegion("dragged");
    EXPECT_GT(dragged.x, first.x);
    EXPECT_GT(dragged.y, first.y);
}

TEST_F(ScrolledViewTest, ZoomingFromOneToTwoKeepsThePointInTheMiddle)
{
    make(coordinates(900, 700, false), coordinates(900, 700, true));
    m_view->Scroll(30, 20);
    const wxSize client = m_view->GetClientSize();
    // The place in the image under the window's centre, read from the pixel itself, so no scroll
    // arithmetic is repeated here.
    const Where before = whereFrom(paint(), client.x / 2, client.y / 2);
    m_view->setZoom(2.0);
    const Where after = whereFrom(paint(), client.x / 2, client.y / 2);
    // Three image pixels are allowed, as scrolling moves in whole units and cannot hit every
    // position.
    EXPECT_NEAR(after.x, before.x, 3);
    EXPECT_NEAR(after.y, before.y, 3);
    // Shows that the view was scrolled well into the image; at the edge the test would prove
    // little.
    EXPECT_GT(before.x, 150);
}

TEST_F(ScrolledViewTest, AReductionIsMadeOncePerZoomAndModesReuseIt)
{
    make(coordinates(300, 200, false), coordinates(300, 200, true));
    m_view->setZoom(0.5);
    // Holding this copy keeps its data alive, so a new reduction cannot turn up at the same
    // address and look like the old one.
    const wxImage reduced = m_view->getBeforeScaled();
    EXPECT_EQ(reduced.GetSize(), wxSize(150, 100));
    for (int mode : {PreviewModeHorizontal, PreviewModeHorizontalOverlap, PreviewModeVertical,
                     PreviewModeVerticalOverlap, PreviewModeBefore}) {
        m_view->setMode(mode);
        // IsSameAs() compares the shared data and not the pixels, so it fails for an equal image
        // that was made again.
        EXPECT_TRUE(m_view->getBeforeScaled().IsSameAs(reduced)) << mode;
    }
    m_view->setZoom(0.25);
    EXPECT_FALSE(m_view->getBeforeScaled().IsSameAs(reduced));
    EXPECT_EQ(m_view->getBeforeScaled().GetSize(), wxSize(75, 50));
}

TEST_F(ScrolledViewTest, FitAndFillCountWhatEachModeShows)
{
    make(solid(100, 100, 255, 0, 0), solid(200, 50, 0, 0, 255));
    const wxSize window = m_view->GetSize();
    // Room for both scroll bars is taken off the full window size, whether or not they are
    // showing.
    const double width = window.x - wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, m_view);
    const double height = window.y - wxSystemSettings::GetMetric(wxSYS_HSCROLL_Y, m_view);
    const struct
    {
        int mode;
        bool fill;
        double zoom;
    } cases[] = {
        {PreviewModeBefore, false, std::min(width / 100, height / 100)},
        {PreviewModeAfter, false, std::min(width / 200, height / 50)},
        {PreviewModeHorizontal, false, std::min(width / 400, height / 100)},
        {PreviewModeHorizontalOverlap, true, std::max(width / 200, height / 100)},
        {PreviewModeVertical, true, std::max(width / 200, height / 200)},
    };
    for (const auto& c : cases) {
        m_view->setMode(c.mode);
        if (c.fill) {
            m_view->zoomToFill();
        } else {
            m_view->zoomToFit();
        }
        EXPECT_NEAR(m_view->getZoom(), c.zoom, 1e-9) << c.mode;
    }
}

TEST_F(ScrolledViewTest, OneImageModesIgnoreTheOtherImage)
{
    // The after image is ten times as large in each direction, so any influence on the Before mode
    // would show in the content size.
    make(solid(100, 80, 255, 0, 0), solid(1000, 800, 0, 0, 255));
    m_view->setMode(PreviewModeBefore);
    EXPECT_EQ(m_view->getContentSize(), wxSize(100, 80));
    const wxImage shown = paint();
    const PictureStatistics stats = pictureStatistics(shown);
    int blue = 0;
    for (int y = 0; y < shown.GetHeight(); ++y) {
        for (int x = 0; x < shown.GetWidth(); ++x) {
            blue += isColour(shown, x, y, 0, 0, 255) ? 1 : 0;
        }
    }
    EXPECT_EQ(blue, 0);
    EXPECT_GT(stats.colours, 1u);
    m_view->setMode(PreviewModeAfter);
    EXPECT_EQ(m_view->getContentSize(), wxSize(1000, 800));
}

TEST_F(ScrolledViewTest, ARightReleaseOutsideADragReachesTheParentAndALostCaptureEndsTheDrag)
{
    make(solid(100, 80, 255, 0, 0), solid(100, 80, 0, 0, 255));
    int parentReleases = 0;
    // Mouse events do not travel to the parent by themselves, so a count here means that the view
    // passed the event on.
    m_frame.frame()->Bind(wxEVT_RIGHT_UP, [&](wxMouseEvent&) { ++parentReleases; });
    mouse(wxEVT_RIGHT_UP, 10, 10, false);
    EXPECT_EQ(parentReleases, 1);

    mouse(wxEVT_LEFT_DOWN, 10, 10, true);
    ASSERT_TRUE(m_view->isDragging());
    mouse(wxEVT_RIGHT_UP, 10, 10, true);
    EXPECT_EQ(parentReleases, 1) << "not during a drag";
    // Capture can be taken away without a button release, so the drag must end on this event as
    // well.
    wxMouseCaptureLostEvent lost(m_view->GetId());
    m_view->GetEventHandler()->ProcessEvent(lost);
    EXPECT_FALSE(m_view->isDragging());
}

TEST_F(ScrolledViewTest, AtContentScaleTwoEveryImagePixelIsOneScreenPixelAtZoomOne)
{
    DenseView* view = make<DenseView>(coordinates(100, 80, false), coordinates(100, 80, true));
    view->setZoom(1.0);
    // 100 x 80 device pixels are 50 x 40 logical ones at scale 2.
    EXPECT_EQ(view->getContentSize(), wxSize(50, 40));
    const wxSize client = view->GetClientSize();
    // Half the logical size, 25 and 20, taken from the window's middle gives the image's corner;
    // doubling it below leads to the device pixel.
    const int x0 = static_cast<int>(std::lround(client.x * 0.5 - 25));
    const int y0 = static_cast<int>(std::lround(client.y * 0.5 - 20));
    const wxImage shown = paint(2);
    ASSERT_EQ(shown.GetWidth(), 2 * client.x);
    for (int y = 30; y < 80; y += 7) {
        for (int x = 0; x < 100; x += 3) {
            const Where at = whereFrom(shown, 2 * x0 + x, 2 * y0 + y);
            ASSERT_EQ(at.x, x) << x << "," << y;
            ASSERT_EQ(at.y, y) << x << "," << y;
            // The view was given no mode, so the image checked here is the after image.
            ASSERT_TRUE(at.tagged);
        }
    }
    // Fitted, the image takes the window's pixels, not its logical size.
    view->zoomToFit();
    // Zoom counts device pixels, hence the factor 2; the 0.8 leaves room for the scroll bars.
    EXPECT_GT(view->getZoom(), 2.0 * std::min(client.x / 100.0, client.y / 80.0) * 0.8);
}

TEST_F(ScrolledViewTest, EmptyImagesDrawNothingInAnyMode)
{
    make(wxImage(), wxImage());
    // paint() clears to white and grey is allowed, so green showing up on the canvas would count
    // as coloured.
    m_view->SetBackgroundColour(wxColour(0, 128, 0));
    for (int mode = 1; mode <= 6; ++mode) {
        m_view->setMode(mode);
        // Even modes are first reduced and odd ones enlarged, so both ways of scaling meet an
        // image without pixels. The fit after it has a content size of nothing to divide by.
        m_view->setZoom(mode % 2 == 0 ? 0.3 : 3.0);
        m_view->zoomToFit();
        const wxImage shown = paint();
        // Captions and the split line are grey; any colour would be an image.
        int coloured = 0;
        for (int y = 0; y < shown.GetHeight(); ++y) {
            for (int x = 0; x < shown.GetWidth(); ++x) {
                const int r = shown.GetRed(x, y), g = shown.GetGreen(x, y), b = shown.GetBlue(x, y);
                // A pixel is grey when its three channels are equal.
                coloured += r != g || g != b ? 1 : 0;
            }
        }
        EXPECT_EQ(coloured, 0) << mode;
    }
}

TEST_F(ScrolledViewTest, OnScreenTheOverlapViewShowsBothPictures)
{
    make(coordinates(600, 400, false), coordinates(600, 400, true));
    m_view->setMode(PreviewModeHorizontalOverlap);
    m_view->zoomToFit();
    // Taken from the screen and not through paint(). Fitting rescales the picture, so single
    // coordinates cannot be relied on and only coarse measures are checked.
    const wxImage screen = grabWindow(m_view);
    const PictureStatistics stats = pictureStatistics(screen);
    EXPECT_GT(stats.colours, 500u);
    EXPECT_GT(stats.greySpread, 20.0);
    int tagged = 0, untagged = 0;
    for (int x = 0; x < screen.GetWidth(); x += 5) {
        const int y = screen.GetHeight() / 2;
        // Tagged pixels have blue at 128 or more, but so has white, which is left out here.
        if (screen.GetBlue(x, y) >= 128 && !isColour(screen, x, y, 255, 255, 255)) {
            ++tagged;
        } else if (screen.GetBlue(x, y) < 10) {
            // For 600 x 400 the untagged blue reaches at most 2 x 4 + 1 = 9, so below 10 marks the
            // before image.
            ++untagged;
        }
    }
    EXPECT_GT(tagged, 10);
    EXPECT_GT(untagged, 10);
}
