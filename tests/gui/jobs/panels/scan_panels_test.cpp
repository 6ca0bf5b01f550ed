// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/clrpicker.h>
#include <wx/textctrl.h>

#include "gui/controls/NumberCtrl.h"
#include "gui/controls/SliderNumberCtrl.h"
#include "gui/jobs/panels/AutoMultiCropJobPanel.h"
#include "gui/jobs/panels/AutoTrimJobPanel.h"
#include "processors/auto_multi_crop.h"
#include "processors/auto_trim.h"
#include "support/control_test_support.h"
#include "support/panel_test_support.h"

namespace {

// The auto trim panel and, where both behave alike, the auto multi-crop
// panel that shares its background colour rows.
class ScanPanelTest : public ControlTest
{
protected:
    // Builds a panel as a child of the test's own panel, which therefore owns it. The change
    // handler is bound before the first events run, so a notification sent while the controls are
    // being connected would be counted and fail the tests that expect none.
    template <class Panel>
    Panel* make()
    {
        Panel* panel = new Panel(m_panel, nullptr);
        panel->SetSize(m_panel->FromDIP(wxSize(400, 600)));
        panel->Bind(EVT_JOB_PANEL_CHANGED, [this](wxCommandEvent&) { ++m_changes; });
        // Controls are connected on the first idle event.
        pumpEvents();
        return panel;
    }

    // As the user clicks it: the new state, then the box's event.
    static void click(wxCheckBox* box)
    {
        // SetValue on a wxCheckBox sends no event, so the event is built by hand with the new
        // state as its integer. ProcessEvent runs the handlers before it returns.
        box->SetValue(!box->GetValue());
        wxCommandEvent event(wxEVT_CHECKBOX, box->GetId());
        event.SetEventObject(box);
        event.SetInt(box->GetValue());
        box->GetEventHandler()->ProcessEvent(event);
    }

    // Returns the text rather than the number, because a value of 0 can appear as an empty field
    // and only the text shows that.
    static wxString shown(SliderNumberCtrl* ctrl) { return ctrl->getNumberCtrl()->getTextCtrl()->GetValue(); }

    // Counts for all panels made by one test together, so tests with two panels compare against an
    // earlier count.
    int m_changes = 0;
};

} // namespace

TEST_F(ScanPanelTest, NewAutoTrimPanelShowsAndStoresTheOperationsDefaults)
{
    AutoTrimJobPanel* panel = make<AutoTrimJobPanel>();
    EXPECT_EQ(settingsOf(panel), makeSettings({{"enabled", "1"},
                                               {"inner", "0"},
                                               {"max", "0"},
                                               {"relMax", "0.000000"},
                                               {"matchColorEnabled", "0"},
                                               {"matchColorRed", "255"},
                                               {"matchColorGreen", "255"},
                                               {"matchColorBlue", "255"},
                                               {"matchColorFuzz", "8"}}));
    EXPECT_FALSE(panel->getInnerBox()->GetValue());
    // A maximum of 0 shows as an empty field, here and in the relative one, yet is stored as "0"
    // or "0.000000".
    EXPECT_EQ(panel->getMaxCtrl()->getTextCtrl()->GetValue(), "");
    EXPECT_EQ(shown(panel->getRelMaxCtrl()), "");
    EXPECT_EQ(panel->getMatchColorPicker()->GetColour(), wxColour(255, 255, 255));
    EXPECT_EQ(shown(panel->getMatchColorFuzzCtrl()), "8");
    // The colour rows start disabled because matchColorEnabled is 0, but their values are stored
    // and reach the processor all the same.
    EXPECT_FALSE(panel->getMatchColorPicker()->IsEnabled());
    EXPECT_FALSE(panel->getMatchColorFuzzCtrl()->IsEnabled());
    const AutoTrimProcessor* processor = panel->getProcessor();
    EXPECT_FALSE(processor->inner);
    EXPECT_EQ(processor->max, 0);
    EXPECT_EQ(processor->relMax, 0.0);
    EXPECT_FALSE(processor->matchColorEnabled);
    EXPECT_EQ(processor->matchColorRed + processor->matchColorGreen + processor->matchColorBlue, 3 * 255);
    EXPECT_EQ(processor->matchColorFuzz, 8);
    EXPECT_EQ(m_changes, 0);
}

TEST_F(ScanPanelTest, NewAutoMultiCropPanelShowsAndStoresTheOperationsDefaults)
{
    AutoMultiCropJobPanel* panel = make<AutoMultiCropJobPanel>();
    EXPECT_EQ(settingsOf(panel), makeSettings({{"enabled", "1"},
                                               {"keepBorder", "0"},
                                               {"minArea", "5.000000"},
                                               {"matchColorEnabled", "0"},
                                               {"matchColorRed", "255"},
                                               {"matchColorGreen", "255"},
                                               {"matchColorBlue", "255"},
                                               {"matchColorFuzz", "8"}}));
    EXPECT_EQ(shown(panel->getKeepBorderCtrl()), "");
    EXPECT_EQ(shown(panel->getMinAreaCtrl()), "5");
    EXPECT_FALSE(panel->getMatchColorPicker()->IsEnabled());
    EXPECT_EQ(panel->getProcessor()->keepBorder, 0);
    // The panel holds 5 %, shown as "5" and stored as "5.000000", and the processor gets the
    // fraction 0.05.
    EXPECT_DOUBLE_EQ(panel->getProcessor()->minArea, 0.05);
    EXPECT_EQ(m_changes, 0);
}

TEST_F(ScanPanelTest, MatchBoxEnablesTheColourRowsAndNotifiesAtOnce)
{
    AutoTrimJobPanel* panel = make<AutoTrimJobPanel>();
    click(panel->getMatchColorBox());
    // The click has been handled by now, but the panel's notification arrives only with the next
    // round of events, and then exactly once.
    EXPECT_EQ(m_changes, 0);
    pumpEvents();
    EXPECT_EQ(m_changes, 1);
    EXPECT_TRUE(panel->getMatchColorPicker()->IsEnabled());
    EXPECT_TRUE(panel->getMatchColorFuzzCtrl()->IsEnabled());
    EXPECT_TRUE(panel->getProcessor()->matchColorEnabled);

    // Three different components make a swapped channel visible, as green is looked up as 34 and
    // blue as 56 further down.
    panel->getMatchColorPicker()->SetColour(wxColour(12, 34, 56));
    panel->getMatchColorFuzzCtrl()->setValue(30);
    pumpEvents();
    click(panel->getMatchColorBox());
    pumpEvents();
    // Disabled, the rows keep, store and apply their values.
    EXPECT_FALSE(panel->getMatchColorPicker()->IsEnabled());
    EXPECT_FALSE(panel->getMatchColorFuzzCtrl()->IsEnabled());
    const JobSettings settings = settingsOf(panel);
    EXPECT_EQ(*settings.find("matchColorEnabled"), "0");
    EXPECT_EQ(*settings.find("matchColorGreen"), "34");
    EXPECT_EQ(*settings.find("matchColorFuzz"), "30");
    EXPECT_FALSE(panel->getProcessor()->matchColorEnabled);
    EXPECT_EQ(panel->getProcessor()->matchColorBlue, 56);
    EXPECT_EQ(panel->getProcessor()->matchColorFuzz, 30);
}

TEST_F(ScanPanelTest, ControlsReachTheOperationInItsUnits)
{
    AutoTrimJobPanel* trim = make<AutoTrimJobPanel>();
    // One decimal fraction covers both forms: the processor gets 12.5 / 100 = 0.125, while the
    // settings keep the percentage as "12.500000".
    trim->getRelMaxCtrl()->setValue(12.5);
    // Typed, before the field tidies the text up; a whole-number field
    // refuses a fraction (NumberCtrlTest).
    trim->getMaxCtrl()->getTextCtrl()->SetValue(" 640");
    pumpEvents();
    EXPECT_DOUBLE_EQ(trim->getProcessor()->relMax, 0.125);
    EXPECT_EQ(trim->getProcessor()->max, 640);
    EXPECT_EQ(*settingsOf(trim).find("relMax"), "12.500000");
    EXPECT_EQ(*settingsOf(trim).find("max"), "640");

    AutoMultiCropJobPanel* crop = make<AutoMultiCropJobPanel>();
    // The minimum area is a percentage too, so 12 becomes 0.12. The stored text keeps the
    // control's number.
    crop->getMinAreaCtrl()->setValue(12);
    pumpEvents();
    EXPECT_DOUBLE_EQ(crop->getProcessor()->minArea, 0.12);
    EXPECT_EQ(*settingsOf(crop).find("minArea"), "12.000000");
}

// A slider's double-click default is separate from the value a new panel starts with. Fuzz starts
// at 8 but returns to 0, the border starts empty but returns to 20, and the minimum area starts at
// 5 but returns to empty.
TEST_F(ScanPanelTest, DoubleClicksRestoreTheSlidersOwnDefaultsNotTheFirstValues)
{
    AutoTrimJobPanel* trim = make<AutoTrimJobPanel>();
    AutoMultiCropJobPanel* crop = make<AutoMultiCropJobPanel>();
    // Moves the relative maximum off its default so that restoring it is a real change. Ticking
    // the match box enables the fuzz slider, which starts disabled.
    trim->getRelMaxCtrl()->setValue(40);
    click(trim->getMatchColorBox());
    pumpEvents();
    const struct
    {
        SliderNumberCtrl* ctrl;
        const char* restored;
    } cases[] = {{trim->getMatchColorFuzzCtrl(), "0"},
                 {trim->getRelMaxCtrl(), ""},
                 {crop->getKeepBorderCtrl(), "20"},
                 {crop->getMinAreaCtrl(), ""}};
    for (const auto& c : cases) {
        // Read anew for each case, as the setup and the earlier double-clicks have already raised
        // the shared counter. Each control starts away from its restored value, so each
        // double-click must add exactly one.
        const int before = m_changes;
        sendMouse(c.ctrl->getSlider(), wxEVT_LEFT_DCLICK, 5, 5);
        pumpEvents();
        EXPECT_EQ(shown(c.ctrl), c.restored);
        EXPECT_EQ(m_changes, before + 1) << c.restored;
    }
    EXPECT_EQ(crop->getProcessor()->keepBorder, 20);
    EXPECT_EQ(trim->getProcessor()->matchColorFuzz, 0);
}

TEST_F(ScanPanelTest, LoadingSetsThePickerOnceAndTheRowsEnabling)
{
    AutoTrimJobPanel* panel = make<AutoTrimJobPanel>();
    // Only one key is given. The picker turns from the new panel's white to black, so absent
    // colour components are read as 0 rather than left at 255.
    panel->setSettings(makeSettings({{"inner", "1"}}));
    EXPECT_TRUE(panel->getInnerBox()->GetValue());
    EXPECT_EQ(panel->getMatchColorPicker()->GetColour(), wxColour(0, 0, 0));
    EXPECT_FALSE(panel->getMatchColorPicker()->IsEnabled());

    // Red 300 does not fit into eight bits and wraps to 300 - 256 = 44, in the picker and the
    // processor alike, while the absent green and blue are 0. The text "50px" leaves the maximum
    // at 0, so its leading digits are not used.
    panel->setSettings(makeSettings({{"matchColorEnabled", "1"}, {"matchColorRed", "300"}, {"max", "50px"}}));
    EXPECT_TRUE(panel->getMatchColorPicker()->IsEnabled());
    EXPECT_TRUE(panel->getMatchColorFuzzCtrl()->IsEnabled());
    EXPECT_EQ(panel->getMatchColorPicker()->GetColour(), wxColour(44, 0, 0));
    EXPECT_EQ(panel->getProcessor()->matchColorRed, 44);
    EXPECT_EQ(panel->getProcessor()->max, 0);
}
