// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <wx/sizer.h>

#include "gui/controls/SliderNumberCtrl.h"
#include "support/control_test_support.h"
#include "main/platform.h"
#include "gui/base/bitmaps.h"
#include "main/utils.h"

// Drives a control that joins a slider and a number field and checks that both always agree on one
// value, whichever of them is changed. The fixture builds the control on the shared panel and
// gathers its change reports in m_changes, which fill only while events are pumped. The
// construction report is gathered too, so tests that compare the list clear it first. Input goes
// through the inner parts, by mouse, keys or text, and the result is read from the other part and
// from the reports.
class SliderNumberCtrlTest : public ControlTest
{
protected:
    // Lays the control out as a window would, so that its parts have real sizes and positions for
    // mouse input. Unlike a plain number field's fixture it keeps the construction report in the
    // list.
    SliderNumberCtrl* make(double first, double second, double value, int precision = 0, long style = 0)
    {
        const wxBitmap track =
            loadBitmap(fromUtf8(resourcePath("bitmaps/slider/horizontal/0-1.png")), wxBITMAP_TYPE_PNG, m_panel);
        SliderNumberCtrl* ctrl = new SliderNumberCtrl(m_panel, wxID_ANY, wxDefaultPosition, wxSize(0, -1), style,
                                                      first, second, value, precision, track);
        ctrl->Bind(EVT_SLIDER_NUMBER_CHANGED, [this, ctrl](NumberEntryEvent& event) {
            // The report must name the joined control as its source, not the slider or field
            // inside it that the user touched.
            EXPECT_EQ(event.GetEventObject(), ctrl);
            m_changes.push_back(event.getValue());
        });
        wxBoxSizer* sizer = new wxBoxSizer(wxVERTICAL);
        // A vertical control gets the free height of the panel, which its slider needs to have any
        // length. A horizontal one keeps its own height and only stretches in width.
        sizer->Add(ctrl, style & SliderNumberCtrl::VERTICAL ? 1 : 0, wxEXPAND);
        // The panel's previous sizer is deleted here, which lets one test call make several times.
        m_panel->SetSizer(sizer, true);
        m_panel->Layout();
        ctrl->Layout();
        pumpEvents();
        return ctrl;
    }

    static wxString shown(SliderNumberCtrl* ctrl) { return ctrl->getNumberCtrl()->getTextCtrl()->GetValue(); }

    // Tells the inner field that it lost the focus, without moving the real focus. This is the
    // moment the field clamps and reports what was typed.
    static void leaveField(SliderNumberCtrl* ctrl)
    {
        wxTextCtrl* field = ctrl->getNumberCtrl()->getTextCtrl();
        wxFocusEvent leave(wxEVT_KILL_FOCUS, field->GetId());
        leave.SetEventObject(field);
        field->GetEventHandler()->ProcessEvent(leave);
    }

    std::vector<double> m_changes;
};

TEST_F(SliderNumberCtrlTest, ConstructionSetsUpBothPartsAndReportsTheValueAfterReturning)
{
    std::vector<double> seen;
    const wxBitmap track =
        loadBitmap(fromUtf8(resourcePath("bitmaps/slider/horizontal/0-1.png")), wxBITMAP_TYPE_PNG, m_panel);
    SliderNumberCtrl* ctrl =
        new SliderNumberCtrl(m_panel, wxID_ANY, wxDefaultPosition, wxSize(300, -1), 0, -100, 100, 25, 1, track);
    ctrl->Bind(EVT_SLIDER_NUMBER_CHANGED, [&](NumberEntryEvent& event) { seen.push_back(event.getValue()); });
    ctrl->SetSize(wxSize(300, ctrl->GetBestSize().y));
    EXPECT_TRUE(seen.empty());
    pumpEvents();
    ASSERT_FALSE(seen.empty());
    // Construction may report more than once, but a handler must never see a passing value such as
    // 0 before 25.
    for (double value : seen) {
        EXPECT_DOUBLE_EQ(value, 25.0);
    }
    EXPECT_EQ(shown(ctrl), "25.0");
    GSlider* slider = ctrl->getSlider();
    EXPECT_DOUBLE_EQ(slider->getMin(), -100.0);
    EXPECT_DOUBLE_EQ(slider->getMax(), 100.0);
    EXPECT_DOUBLE_EQ(slider->getValue(), 25.0);
    // The knob picture of the resources sets the thumb size.
    EXPECT_EQ(slider->getThumbRect(0).GetSize(), wxSize(14, 14));
    EXPECT_FALSE(ctrl->getLabel()->IsShown());
    // The field has a minimum width even where its numbers would fit into less.
    EXPECT_GE(ctrl->getNumberCtrl()->GetMinSize().x, ctrl->FromDIP(66));
}

// The ends of the new range need more room than 100 did: -10000.00 has nine characters. Both
// setRange and setPrecision have to be followed by a new width, and the layout must then grant it.
TEST_F(SliderNumberCtrlTest, NumberFieldIsWideEnoughForTheEndsOfItsRange)
{
    SliderNumberCtrl* ctrl = make(0, 100, 10);
    NumberCtrl* number = ctrl->getNumberCtrl();
    const int narrow = number->GetMinSize().x;
    ctrl->setRange(-10000, 10000);
    ctrl->setPrecision(2);
    EXPECT_GT(number->GetMinSize().x, narrow);
    EXPECT_GE(number->GetMinSize().x, number->getFittingWidth());
    ctrl->Layout();
    EXPECT_GE(number->GetSize().x, number->getFittingWidth());
}

TEST_F(SliderNumberCtrlTest, DraggingShowsAndReportsTheValueAtTheFieldsPrecision)
{
    SliderNumberCtrl* ctrl = make(-100, 100, 0);
    m_changes.clear();
    GSlider* slider = ctrl->getSlider();
    std::vector<double> dragged;
    // Records the raw positions straight from the slider. Without Skip the event would end here,
    // and the joined control would never hear of the drag.
    slider->Bind(EVT_GSLIDER, [&](GSliderEvent& event) {
        dragged.push_back(event.getValue());
        event.Skip();
    });
    const wxRect thumb = slider->getThumbRect(0);
    const int x = thumb.x + thumb.width / 2;
    const int y = thumb.y + thumb.height / 2;
    // Pressing in the middle of the thumb starts a drag from where it stands.
    sendMouse(slider, wxEVT_LEFT_DOWN, x, y, true);
    int to = x + 1;
    // Find a pointer position worth a fraction, such as 37.4.
    for (; to < x + 200; ++to) {
        sendMouse(slider, wxEVT_MOTION, to, y, true);
        // More than 0.2 away from a whole number, so that rounding visibly changes the value. A
        // drag that happened to land on whole numbers would pass without testing it.
        if (std::fabs(dragged.back() - std::round(dragged.back())) > 0.2) {
            break;
        }
    }
    sendMouse(slider, wxEVT_LEFT_UP, to, y);
    // If the loop ran out, to equals x + 200, and the test stops here instead of going on with a
    // position that proves nothing.
    ASSERT_LT(to, x + 200) << "no fractional position on a track of " << slider->GetClientSize().x;
    const double expected = std::round(dragged.back());
    pumpEvents();
    EXPECT_EQ(shown(ctrl), wxString::Format("%ld", static_cast<long>(expected)));
    // The slider itself moves to the rounded value: dragged to 37.4, it ends at 37, the number in
    // the field.
    EXPECT_DOUBLE_EQ(slider->getValue(), expected);
    // One report for each slider event, none lost or doubled by the field and slider updating each
    // other.
    ASSERT_EQ(m_changes.size(), dragged.size());
    EXPECT_DOUBLE_EQ(m_changes.back(), expected);
    EXPECT_DOUBLE_EQ(ctrl->getValue(), expected);
}

TEST_F(SliderNumberCtrlTest, TypedValueOutsideTheRangeWaitsUntilTheFieldClampsIt)
{
    SliderNumberCtrl* ctrl = make(-100, 100, 10);
    m_changes.clear();
    ctrl->getNumberCtrl()->getTextCtrl()->SetValue("250");
    pumpEvents();
    EXPECT_TRUE(m_changes.empty());
    // The field shows 250 while the slider stays at 10, the last value in range.
    EXPECT_DOUBLE_EQ(ctrl->getSlider()->getValue(), 10.0);

    leaveField(ctrl);
    pumpEvents();
    EXPECT_EQ(shown(ctrl), "100");
    EXPECT_DOUBLE_EQ(ctrl->getSlider()->getValue(), 100.0);
    EXPECT_EQ(m_changes, std::vector<double>{100.0});
}

// With clamping off, leaving the field does not pull 200 back to 180. The control's value is then
// the field's, while the slider, which cannot show it, stays at 0 and nothing is reported.
TEST_F(SliderNumberCtrlTest, WithoutClampingAValueBeyondTheRangeStaysInTheFieldAlone)
{
    SliderNumberCtrl* ctrl = make(-180, 180, 0, 2);
    ctrl->setClamping(false, false);
    // Changing the clamping can report the value again, so that report is delivered and dropped
    // before the real test starts.
    pumpEvents();
    m_changes.clear();
    ctrl->getNumberCtrl()->getTextCtrl()->SetValue("200");
    leaveField(ctrl);
    pumpEvents();
    EXPECT_TRUE(m_changes.empty());
    EXPECT_DOUBLE_EQ(ctrl->getValue(), 200.0);
    EXPECT_DOUBLE_EQ(ctrl->getSlider()->getValue(), 0.0);
}

TEST_F(SliderNumberCtrlTest, SetValueReportsOneTurnLaterAndChangeValueNever)
{
    SliderNumberCtrl* ctrl = make(0, 100, 10);
    m_changes.clear();
    ctrl->setValue(40);
    EXPECT_TRUE(m_changes.empty());
    pumpEvents();
    EXPECT_EQ(m_changes, std::vector<double>{40.0});
    EXPECT_DOUBLE_EQ(ctrl->getSlider()->getValue(), 40.0);

    ctrl->changeValue(70);
    pumpEvents();
    EXPECT_EQ(m_changes.size(), 1u);
    EXPECT_EQ(shown(ctrl), "70");
    // A silent change still has to move both parts, not just the text.
    EXPECT_DOUBLE_EQ(ctrl->getSlider()->getValue(), 70.0);
}

TEST_F(SliderNumberCtrlTest, DoubleClickOnTheSliderRestoresTheConstructionValue)
{
    SliderNumberCtrl* ctrl = make(0, 100, 30);
    ctrl->setValue(80);
    pumpEvents();
    m_changes.clear();
    // Where the double click lands does not matter: the value goes to 30, not to the one under the
    // pointer.
    sendMouse(ctrl->getSlider(), wxEVT_LEFT_DCLICK, 5, 5);
    pumpEvents();
    EXPECT_EQ(shown(ctrl), "30");
    EXPECT_EQ(m_changes, std::vector<double>{30.0});
}

TEST_F(SliderNumberCtrlTest, SteppingTheFieldMovesTheSlider)
{
    SliderNumberCtrl* ctrl = make(0, 255, 100);
    // The automatic small step would be 2.55 here, a hundredth of the range. Fixed steps of 1 and
    // 10 give whole numbers to compare.
    ctrl->setIncrements(1, 10);
    m_changes.clear();
    sendKey(ctrl->getNumberCtrl()->getTextCtrl(), WXK_UP, true);
    pumpEvents();
    EXPECT_DOUBLE_EQ(ctrl->getSlider()->getValue(), 110.0);
    EXPECT_EQ(m_changes, std::vector<double>{110.0});
    // The slider's own arrow key uses the same small step, taking 110 to 109, and the field
    // follows.
    sendKey(ctrl->getSlider(), WXK_LEFT);
    pumpEvents();
    EXPECT_EQ(shown(ctrl), "109");
}

TEST_F(SliderNumberCtrlTest, LabelShowsOnlyWhileItHasText)
{
    SliderNumberCtrl* ctrl = make(0, 100, 10);
    ctrl->SetLabel("Amount:");
    EXPECT_TRUE(ctrl->getLabel()->IsShown());
    EXPECT_EQ(ctrl->getLabel()->GetLabel(), "Amount:");
    ctrl->SetLabel("");
    // An empty label is hidden rather than left as a blank, so it takes no room in the layout.
    EXPECT_FALSE(ctrl->getLabel()->IsShown());
}

TEST_F(SliderNumberCtrlTest, LayoutStylesPlaceLabelSliderAndField)
{
    {
        SliderNumberCtrl* row = make(0, 100, 10, 0, 0);
        row->SetLabel("Row");
        row->Layout();
        EXPECT_LT(row->getLabel()->GetPosition().x, row->getSlider()->GetPosition().x);
        EXPECT_LT(row->getSlider()->GetPosition().x, row->getNumberCtrl()->GetPosition().x);
        row->Destroy();
    }
    {
        SliderNumberCtrl* above = make(0, 100, 10, 0, SliderNumberCtrl::LABEL_ABOVE | 1);
        above->SetLabel("Above");
        above->Layout();
        EXPECT_LT(above->getNumberCtrl()->GetPosition().y, above->getSlider()->GetPosition().y);
        EXPECT_LT(above->getLabel()->GetPosition().x, above->getNumberCtrl()->GetPosition().x);
        // With label and field in a row of their own, the slider has the whole width.
        EXPECT_EQ(above->getSlider()->GetSize().x, above->GetClientSize().x);
        above->Destroy();
    }
    {
        SliderNumberCtrl* column = make(0, 100, 10, 0, SliderNumberCtrl::VERTICAL);
        column->SetLabel("Column");
        column->Layout();
        EXPECT_TRUE(column->getSlider()->HasFlag(GSlider::VERTICAL));
        EXPECT_LT(column->getLabel()->GetPosition().y, column->getNumberCtrl()->GetPosition().y);
        EXPECT_LT(column->getNumberCtrl()->GetPosition().y, column->getSlider()->GetPosition().y);
    }
}
