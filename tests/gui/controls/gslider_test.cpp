// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include "gui/controls/GSlider.h"
#include "support/control_test_support.h"

namespace {

// Bitmaps of the given logical size at the given scale, as the @2x
// resources load on a scale-2 screen.
wxBitmap solidBitmap(int width, int height, unsigned char r, unsigned char g, unsigned char b, int scale)
{
    // The image is made in physical pixels and the bitmap is told its scale, so its logical size
    // stays the same: 10 x 10 at scale 2 holds 20 x 20 pixels.
    wxImage image(width * scale, height * scale);
    image.SetRGB(wxRect(0, 0, width * scale, height * scale), r, g, b);
    return wxBitmap(image, -1, scale);
}

// A track of 50 x 6 pixels: red left cap, green middle, blue right cap, each
// cap 3 pixels wide, so that cutting and stretching show in the pixels.
wxBitmap capTrack(int scale)
{
    wxImage image(50 * scale, 6 * scale);
    image.SetRGB(wxRect(0, 0, 3 * scale, 6 * scale), 255, 0, 0);
    // The middle is 50 - 2 * 3 = 44 columns wide. At scale 2 red fills columns 0 to 5, green 6 to
    // 93 and blue 94 to 99.
    image.SetRGB(wxRect(3 * scale, 0, 44 * scale, 6 * scale), 0, 255, 0);
    image.SetRGB(wxRect(47 * scale, 0, 3 * scale, 6 * scale), 0, 0, 255);
    return wxBitmap(image, -1, scale);
}

}  // namespace

// Builds sliders of a known geometry and records their events, so that tests can state pixels and
// values as plain numbers. A test calls make() first; m_scale must be set before that, as the
// bitmaps are made there.
class GSliderTest : public ControlTest
{
protected:
    // Client width 210 with a 10-pixel thumb: the thumb centre runs from 5 to
    // 205 and one pixel of track is 0.5 on 0..100.
    GSlider* make(double a = 0, double b = 100, long style = GSlider::HORIZONTAL)
    {
        const wxBitmap thumb = solidBitmap(10, 10, 40, 40, 40, m_scale);
        const wxBitmap focused = solidBitmap(10, 10, 200, 0, 200, m_scale);
        // The same bitmap serves three of the thumb's looks and just the focused one differs, so a
        // single pixel of the thumb tells whether the slider is drawn focused.
        GSlider* slider = new GSlider(m_panel, wxID_ANY, wxPoint(10, 10), wxDefaultSize, style, "slider",
                                      capTrack(m_scale), capTrack(m_scale), thumb, thumb, thumb, focused);
        slider->setRange(a, b);
        slider->SetSize(style & GSlider::VERTICAL ? wxSize(22, 210) : wxSize(210, 22));
        // Handles a size event at once, without waiting for the event loop, since tests measure
        // the thumb right after make().
        slider->SendSizeEvent();
        // Bound after setRange(), which can itself report a value, so each test starts with an
        // empty record.
        slider->Bind(EVT_GSLIDER, [this](GSliderEvent& event) {
            m_values.push_back(event.getValue());
            m_thumbs.push_back(event.getThumb());
            event.Skip();
        });
        return slider;
    }

    // The default y of 11 is the middle of the 22-pixel height.
    void press(GSlider* slider, int x, int y = 11) { sendMouse(slider, wxEVT_LEFT_DOWN, x, y, true); }
    void drag(GSlider* slider, int x, int y = 11) { sendMouse(slider, wxEVT_MOTION, x, y, true); }
    void release(GSlider* slider, int x, int y = 11) { sendMouse(slider, wxEVT_LEFT_UP, x, y); }

    static int centre(GSlider* slider) { return slider->getThumbRect(0).x + slider->getThumbRect(0).width / 2; }

    std::vector<double> m_values;
    // The thumb of each event, in step with m_values.
    std::vector<int> m_thumbs;
    int m_scale = 1;
};

TEST_F(GSliderTest, ThumbCentreTravelsOverTheClientWidthLessTheThumb)
{
    GSlider* slider = make();
    slider->changeValue(0);
    EXPECT_EQ(centre(slider), 5);
    slider->changeValue(100);
    EXPECT_EQ(centre(slider), 205);
    slider->changeValue(50);
    // 200 pixels of travel carry 100 units, so 50 lies at 5 + 50 * 2 = 105.
    EXPECT_EQ(centre(slider), 105);
    EXPECT_TRUE(m_values.empty());
}

TEST_F(GSliderTest, ClickOffTheThumbJumpsThereAndReportsOnce)
{
    GSlider* slider = make();
    slider->changeValue(0);
    // At value 0 the thumb covers 0 to 10, so this press is off it and jumps to (105 - 5) * 0.5 =
    // 50. The release adds no second event.
    press(slider, 105);
    release(slider, 105);
    EXPECT_DOUBLE_EQ(slider->getValue(), 50.0);
    ASSERT_EQ(m_values.size(), 1u);
    EXPECT_DOUBLE_EQ(m_values[0], 50.0);
    EXPECT_EQ(m_thumbs, std::vector<int>{0});
    EXPECT_FALSE(slider->isDragging());
}

TEST_F(GSliderTest, PressingTheThumbWithoutMovingSendsNothingButEveryDragMotionDoes)
{
    GSlider* slider = make();
    slider->changeValue(50);
    press(slider, 105);
    release(slider, 105);
    EXPECT_TRUE(m_values.empty());

    press(slider, 105);
    drag(slider, 125);
    // A motion to the same place is reported again: drags are not filtered for changes, unlike
    // setValue(). 20 pixels right of 105 give 60, and 20 left of it give 40.
    drag(slider, 125);
    drag(slider, 85);
    release(slider, 85);
    EXPECT_EQ(m_values, (std::vector<double>{60.0, 60.0, 40.0}));
    EXPECT_DOUBLE_EQ(slider->getValue(), 40.0);
}

TEST_F(GSliderTest, DragClampsToTheRange)
{
    GSlider* slider = make();
    slider->changeValue(50);
    press(slider, 105);
    // Without the clamp this would be (500 - 5) * 0.5 = 247.5.
    drag(slider, 500);
    EXPECT_DOUBLE_EQ(slider->getValue(), 100.0);
    drag(slider, -300);
    EXPECT_DOUBLE_EQ(slider->getValue(), 0.0);
    release(slider, -300);
}

TEST_F(GSliderTest, ReversedRangePutsTheFirstEndAtTheLeft)
{
    // 200 units over 200 pixels make one unit per pixel, falling to the right. getMin() and
    // getMax() still return the ends in rising order.
    GSlider* slider = make(100, -100);
    EXPECT_DOUBLE_EQ(slider->getMin(), -100.0);
    EXPECT_DOUBLE_EQ(slider->getMax(), 100.0);
    press(slider, 5);
    release(slider, 5);
    EXPECT_DOUBLE_EQ(slider->getValue(), 100.0);

    slider->changeValue(0);
    press(slider, 105);
    drag(slider, 155);
    release(slider, 155);
    EXPECT_DOUBLE_EQ(slider->getValue(), -50.0);

    // The right arrow moves towards the right-hand end, so here it lowers the value. The automatic
    // step is a hundredth of the range, 2; the larger step of the next key is 20, which gives -52
    // + 20 = -32.
    sendKey(slider, WXK_RIGHT);
    EXPECT_DOUBLE_EQ(slider->getValue(), -52.0);
    sendKey(slider, WXK_LEFT, true);
    EXPECT_DOUBLE_EQ(slider->getValue(), -32.0);
}

TEST_F(GSliderTest, SnapStepKeepsDraggedValuesOnTheGrid)
{
    GSlider* slider = make(-180, 180);
    slider->setSnapStep(0.25);
    slider->changeValue(0);
    press(slider, 105);
    for (int x = 90; x <= 130; ++x) {
        drag(slider, x);
        // The grid is counted from the range's start at -180. One pixel is 360 / 200 = 1.8 units,
        // so x = 106 without snapping would give (1.8 + 180) / 0.25 = 727.2 steps, not a whole
        // number.
        const double steps = (slider->getValue() + 180.0) / 0.25;
        EXPECT_DOUBLE_EQ(steps, std::round(steps)) << "at x = " << x;
    }
    release(slider, 130);
}

TEST_F(GSliderTest, PixelFactorSlowsTheThumbDownFromWhereTheDragBegan)
{
    GSlider* slider = make();
    slider->setSnapPixelFactor(0.2);
    slider->changeValue(50);
    press(slider, 105);
    // The pointer moves 100 pixels, the thumb 100 * 0.2 = 20, from 105 to 125. That adds 20 * 0.5
    // = 10 to the value.
    drag(slider, 205);
    release(slider, 205);
    EXPECT_EQ(centre(slider), 125);
    EXPECT_NEAR(slider->getValue(), 60.0, 1e-9);
}

TEST_F(GSliderTest, DoubleClickRestoresTheDefaultAndReportsOnlyAChange)
{
    GSlider* slider = make();
    slider->setDefault(25);
    slider->changeValue(25);
    sendMouse(slider, wxEVT_LEFT_DCLICK, 50, 11);
    EXPECT_TRUE(m_values.empty());

    slider->changeValue(80);
    // The thumb stands at 165 here: where the double click lands does not matter.
    sendMouse(slider, wxEVT_LEFT_DCLICK, 100, 11);
    EXPECT_DOUBLE_EQ(slider->getValue(), 25.0);
    EXPECT_EQ(m_values, std::vector<double>{25.0});
}

TEST_F(GSliderTest, SetValueReportsOnlyChangesAndClampsWhileChangeValueIsSilent)
{
    GSlider* slider = make();
    slider->setValue(30);
    slider->setValue(30);
    slider->setValue(250);
    // Both 250 and 400 are clamped to 100, so the second is no change and sends nothing.
    slider->setValue(400);
    slider->changeValue(-20);
    EXPECT_EQ(m_values, (std::vector<double>{30.0, 100.0}));
    EXPECT_DOUBLE_EQ(slider->getValue(), 0.0);
}

TEST_F(GSliderTest, NarrowingTheRangeClampsAndReportsTheValue)
{
    GSlider* slider = make();
    slider->changeValue(90);
    slider->setRange(0, 50);
    EXPECT_DOUBLE_EQ(slider->getValue(), 50.0);
    EXPECT_EQ(m_values, std::vector<double>{50.0});
    // Setting the same range again leaves 50 in place, so no second event follows.
    slider->setRange(0, 50);
    EXPECT_EQ(m_values.size(), 1u);
}

TEST_F(GSliderTest, ArrowKeysStepByAutomaticOrSetIncrements)
{
    GSlider* slider = make();
    slider->changeValue(50);
    // With no increments set, the step is 1 on a range of 100 and the larger one 10: 50 becomes
    // 51, then 41.
    sendKey(slider, WXK_RIGHT);
    EXPECT_DOUBLE_EQ(slider->getValue(), 51.0);
    sendKey(slider, WXK_NUMPAD_LEFT, true);
    EXPECT_DOUBLE_EQ(slider->getValue(), 41.0);
    // A horizontal slider ignores up and down, as a vertical one ignores left and right.
    sendKey(slider, WXK_UP);
    EXPECT_DOUBLE_EQ(slider->getValue(), 41.0);
    slider->setIncrements(0.5, 5);
    sendKey(slider, WXK_RIGHT);
    EXPECT_DOUBLE_EQ(slider->getValue(), 41.5);
}

TEST_F(GSliderTest, VerticalSliderMovesAlongItsHeight)
{
    GSlider* slider = make(0, 100, GSlider::VERTICAL);
    // Values grow downwards: (55 - 5) * 0.5 = 25, and the down key adds to that.
    sendMouse(slider, wxEVT_LEFT_DOWN, 11, 55, true);
    sendMouse(slider, wxEVT_LEFT_UP, 11, 55);
    EXPECT_DOUBLE_EQ(slider->getValue(), 25.0);
    sendKey(slider, WXK_DOWN);
    EXPECT_DOUBLE_EQ(slider->getValue(), 26.0);
    sendKey(slider, WXK_RIGHT);
    EXPECT_DOUBLE_EQ(slider->getValue(), 26.0);
}

TEST_F(GSliderTest, TabNeverStopsOnTheSliderButAClickFocusesIt)
{
    wxTextCtrl* before = new wxTextCtrl(m_panel, wxID_ANY, "", wxPoint(10, 50));
    GSlider* slider = make();
    wxTextCtrl* after = new wxTextCtrl(m_panel, wxID_ANY, "", wxPoint(10, 100));
    // Puts the slider between the two fields in tab order, so that Navigate() has to pass over it
    // to reach the second.
    slider->MoveAfterInTabOrder(before);
    after->MoveAfterInTabOrder(slider);
    EXPECT_FALSE(slider->AcceptsFocusFromKeyboard());
    before->SetFocus();
    pumpEvents(100);
    before->Navigate();
    pumpEvents(100);
    EXPECT_EQ(wxWindow::FindFocus(), after);

    press(slider, 5);
    release(slider, 5);
    pumpEvents(100);
    EXPECT_EQ(wxWindow::FindFocus(), slider);
}

// Real key presses: the slider steps and keeps the focus.
TEST_F(GSliderTest, ArrowKeyPressesStepTheFocusedSlider)
{
    // Gives the focus somewhere to go, should the arrow key be taken for keyboard navigation
    // instead of reaching the slider.
    new wxTextCtrl(m_panel, wxID_ANY, "", wxPoint(10, 50));
    GSlider* slider = make();
    slider->changeValue(50);
    m_frame->Raise();
    // The press is on the thumb, so it brings the focus without changing the value of 50.
    press(slider, 105);
    release(slider, 105);
    pumpEvents(200);
    ASSERT_EQ(wxWindow::FindFocus(), slider);
    wxUIActionSimulator simulator;
    simulator.Char(WXK_RIGHT);
    pumpEvents(200);
    EXPECT_DOUBLE_EQ(slider->getValue(), 51.0);
    EXPECT_EQ(wxWindow::FindFocus(), slider);
}

TEST_F(GSliderTest, LosingTheMouseCaptureEndsTheDrag)
{
    GSlider* slider = make();
    press(slider, 105);
    ASSERT_TRUE(slider->isDragging());
    wxMouseCaptureLostEvent lost(slider->GetId());
    lost.SetEventObject(slider);
    slider->GetEventHandler()->ProcessEvent(lost);
    EXPECT_FALSE(slider->isDragging());
    // The event above was only simulated, so the slider may still hold the real capture, which
    // must not outlive the window.
    if (slider->HasCapture()) {
        slider->ReleaseMouse();
    }
    // A motion after the lost capture must do nothing; a drag still running would give (150 - 5) *
    // 0.5 = 72.5.
    drag(slider, 150);
    EXPECT_DOUBLE_EQ(slider->getValue(), 50.0);
}

TEST_F(GSliderTest, AddedThumbsSpreadOverTheRangeAndEachReportsItsOwnValue)
{
    const auto expectEvents = [this](const std::vector<int>& thumbs, const std::vector<double>& values) {
        EXPECT_EQ(m_thumbs, thumbs);
        ASSERT_EQ(m_values.size(), values.size());
        for (size_t i = 0; i < values.size(); ++i) {
            EXPECT_NEAR(m_values[i], values[i], 1e-9) << "event " << i;
        }
        // Emptied after each check, so the next call sees just the events sent since this one.
        m_thumbs.clear();
        m_values.clear();
    };
    GSlider* slider = make();
    slider->addThumb();
    ASSERT_EQ(slider->getThumbCount(), 2);
    // Thumbs stand at even distances from each other and from the ends: one at 1/2 of the range,
    // two at 1/3 and 2/3. Adding a thumb thus moves the first one too, and both report.
    EXPECT_NEAR(slider->getThumbValue(0), 100.0 / 3, 1e-9);
    EXPECT_NEAR(slider->getThumbValue(1), 200.0 / 3, 1e-9);
    expectEvents({0, 1}, {100.0 / 3, 200.0 / 3});

    // A double click restores every thumb's default.
    slider->changeThumbValue(0, 10);
    slider->changeThumbValue(1, 90);
    sendMouse(slider, wxEVT_LEFT_DCLICK, 100, 11);
    expectEvents({0, 1}, {100.0 / 3, 200.0 / 3});

    slider->removeThumb();
    // The last thumb cannot be removed. This second call changes nothing, so the single event is
    // from the first, which moved the remaining thumb back to 50.
    slider->removeThumb();
    EXPECT_EQ(slider->getThumbCount(), 1);
    EXPECT_DOUBLE_EQ(slider->getValue(), 50.0);
    expectEvents({0}, {50.0});
}

// Drawn at scale 1 and 2: positions stay logical, every pixel of a scale-2
// drawing comes from the @2x bitmaps.
class GSliderPaintTest : public GSliderTest, public testing::WithParamInterface<int>
{
protected:
    void SetUp() override
    {
        GSliderTest::SetUp();
        // Set before the test body calls make(), which builds the bitmaps at this scale.
        m_scale = GetParam();
    }

    wxImage paint(GSlider* slider)
    {
        wxBitmap canvas;
        canvas.CreateWithDIPSize(210, 22, m_scale);
        {
            // The inner block ends the DC's life, and with it the selection of the bitmap, before
            // the pixels are read.
            wxMemoryDC dc(canvas);
            dc.SetBackground(*wxWHITE_BRUSH);
            dc.Clear();
            slider->draw(dc);
        }
        return canvas.ConvertToImage();
    }

    // The colour at a logical position: every physical pixel under it must
    // show the same.
    wxColour at(const wxImage& image, int x, int y) const
    {
        EXPECT_EQ(image.GetWidth(), 210 * m_scale);
        const int px = x * m_scale;
        const int py = y * m_scale;
        const wxColour colour(image.GetRed(px, py), image.GetGreen(px, py), image.GetBlue(px, py));
        for (int dy = 0; dy < m_scale; ++dy) {
            for (int dx = 0; dx < m_scale; ++dx) {
                const wxColour other(image.GetRed(px + dx, py + dy), image.GetGreen(px + dx, py + dy),
                                     image.GetBlue(px + dx, py + dy));
                if (other != colour) {
                    // Stands for mixed pixels: it equals none of the colours the tests ask for, so
                    // a comparison with one of them fails. In inked(), where anything but white
                    // counts, it means drawn.
                    return wxColour(1, 2, 3);
                }
            }
        }
        return colour;
    }
};

INSTANTIATE_TEST_SUITE_P(Scales, GSliderPaintTest, testing::Values(1, 2));

TEST_P(GSliderPaintTest, EndCapsStayFixedWhileTheMiddleStretches)
{
    GSlider* slider = make();
    slider->changeValue(50);
    // Track rows 8..13 of the 22-pixel client; the thumb covers 100..110.
    slider->setEndPointSize(0);
    // Without fixed ends the whole 50-pixel track is stretched to 210, 4.2 times: red reaches to
    // 12.6 and blue begins at 197.4, so x = 10 is red and x = 200 blue.
    wxImage whole = paint(slider);
    EXPECT_EQ(at(whole, 10, 10), wxColour(255, 0, 0));
    EXPECT_EQ(at(whole, 200, 10), wxColour(0, 0, 255));

    slider->setEndPointSize(3);
    // The caps now keep their 3 pixels, 0 to 2 and 207 to 209, and green fills everything between
    // them.
    wxImage cut = paint(slider);
    EXPECT_EQ(at(cut, 1, 10), wxColour(255, 0, 0));
    EXPECT_EQ(at(cut, 10, 10), wxColour(0, 255, 0));
    EXPECT_EQ(at(cut, 200, 10), wxColour(0, 255, 0));
    EXPECT_EQ(at(cut, 208, 10), wxColour(0, 0, 255));
    EXPECT_EQ(at(cut, 150, 4), wxColour(255, 255, 255));
}

TEST_P(GSliderPaintTest, TicksMarkTheThumbCentresTravel)
{
    GSlider* slider = make();
    // 11 ticks over the 200 pixels of travel stand 20 apart: 5, 25, 45 and so on to 205. The
    // checks below use two heights, as y = 3 is reached by long ticks alone; x = 35 lies halfway
    // between two ticks and stays blank.
    slider->setTicks(11, 3);
    slider->changeValue(50);
    wxImage image = paint(slider);
    // Lines may be smoothed over the neighbouring column.
    auto inked = [&](int x, int y) {
        for (int dx : {-1, 0, 1}) {
            if (at(image, x + dx, y) != wxColour(255, 255, 255)) {
                return true;
            }
        }
        return false;
    };
    for (int x : {5, 205}) {
        SCOPED_TRACE(x);
        EXPECT_TRUE(inked(x, 3)) << "long tick";
    }
    for (int x : {25, 45, 185}) {
        SCOPED_TRACE(x);
        EXPECT_TRUE(inked(x, 5)) << "short tick";
        EXPECT_FALSE(inked(x, 3)) << "short ticks are short";
    }
    EXPECT_FALSE(inked(35, 5));
}

TEST_P(GSliderPaintTest, DisabledSliderDrawsTheFadedLookAndEnablingRestoresIt)
{
    GSlider* slider = make();
    // Moves the thumb to 200..210, so that the pixel read at x = 100 is bare track.
    slider->changeValue(100);
    const wxColour green = at(paint(slider), 100, 10);
    EXPECT_EQ(green, wxColour(0, 255, 0));
    slider->Disable();
    const wxColour faded = at(paint(slider), 100, 10);
    // The full green has no red or blue at all, so a rise in both shows that the colour was faded.
    EXPECT_GT(faded.Red(), 60);
    EXPECT_GT(faded.Blue(), 60);
    slider->Enable();
    EXPECT_EQ(at(paint(slider), 100, 10), green);
}

TEST_P(GSliderPaintTest, ThumbShowsTheFocusedBitmapAfterAPress)
{
    GSlider* slider = make();
    slider->changeValue(50);
    EXPECT_EQ(at(paint(slider), 105, 11), wxColour(40, 40, 40));
    press(slider, 105);
    release(slider, 105);
    EXPECT_EQ(at(paint(slider), 105, 11), wxColour(200, 0, 200));
}
