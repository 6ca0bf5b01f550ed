// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <wx/checkbox.h>

#include "gui/controls/Sidenote.h"
#include "gui/controls/SliderNumberCtrl.h"
#include "gui/jobs/panels/AutoOrientJobPanel.h"
#include "gui/jobs/panels/AutoRotateJobPanel.h"
#include "processors/auto_orient.h"
#include "processors/auto_rotate.h"
#include "support/control_test_support.h"
#include "support/panel_test_support.h"
#include "support/run_support.h"

namespace {

// Tests the settings panels of the auto-rotate and auto-orient jobs. Settings arrive as text, pass
// through the panel's controls and end up in its processor, so each test changes one end and reads
// the other. The panels are built by make, which gives them a size and lets pending events run
// before the test begins.
class RotationPanelTest : public ControlTest
{
protected:
    template <class Panel>
    Panel* make()
    {
        // The panel is created as a child of m_panel, and wxWidgets deletes child windows with
        // their parent, so the tests do not delete it.
        Panel* panel = new Panel(m_panel, nullptr);
        panel->SetSize(m_panel->FromDIP(wxSize(400, 600)));
        pumpEvents();
        return panel;
    }
};

} // namespace

TEST_F(RotationPanelTest, AutoRotatePanelKeepsTheThresholdInPercent)
{
    AutoRotateJobPanel* panel = make<AutoRotateJobPanel>();
    EXPECT_EQ(settingsOf(panel),
              makeSettings({{"enabled", "1"}, {"threshold", "20.000000"}, {"minDegrees", "1.000000"}}));
    // The panel works in percent and the processor in fractions, so 20 becomes 0.2.
    EXPECT_DOUBLE_EQ(panel->getProcessor()->threshold, 0.2);
    EXPECT_DOUBLE_EQ(panel->getProcessor()->minDegrees, 1.0);
    EXPECT_EQ(panel->getMinDegreesCtrl()->getNumberCtrl()->getTextCtrl()->GetValue(), "1.00");

    panel->setSettings(makeSettings({{"threshold", "150"}, {"minDegrees", "60"}}));
    // Values beyond the range are brought back to its end: 150 percent to 100, which is 1.0, and
    // 60 degrees to 45.
    EXPECT_DOUBLE_EQ(panel->getProcessor()->threshold, 1.0);
    EXPECT_DOUBLE_EQ(panel->getProcessor()->minDegrees, 45.0);
    for (const char* text : {"abc", ""}) {
        panel->setSettings(makeSettings({{"threshold", text}}));
        // Text that is not a number leaves the last value, 1.0 from above, and does not bring back
        // the default of 0.2.
        EXPECT_DOUBLE_EQ(panel->getProcessor()->threshold, 1.0) << text;
    }
    panel->getThresholdCtrl()->setValue(12.5);
    pumpEvents();
    EXPECT_DOUBLE_EQ(panel->getProcessor()->threshold, 0.125);
}

TEST_F(RotationPanelTest, AutoOrientPanelTicksOnlyTheCameraAndNotesThePreview)
{
    AutoOrientJobPanel* panel = make<AutoOrientJobPanel>();
    EXPECT_EQ(settingsOf(panel), makeSettings({{"enabled", "1"},
                                               {"useExifProfile", "1"},
                                               {"detectFaces", "0"},
                                               {"detectBodies", "0"},
                                               {"detectSkies", "0"}}));
    EXPECT_NE(findChild<Sidenote>(panel), nullptr);
    // The order matters: "yes" meets a box already ticked by "2", and "1.0" meets one cleared by
    // "0", so both leave the state they find.
    const struct
    {
        const char* text;
        bool ticked;
    } cases[] = {{"2", true}, {"yes", true}, {"0", false}, {"1.0", false}};
    for (const auto& c : cases) {
        panel->setSettings(makeSettings({{"detectFaces", c.text}}));
        EXPECT_EQ(panel->getDetectFacesBox()->GetValue(), c.ticked) << c.text;
        EXPECT_EQ(panel->getProcessor()->detectFaces, c.ticked) << c.text;
    }

    int changes = 0;
    panel->Bind(EVT_JOB_PANEL_CHANGED, [&changes](wxCommandEvent&) { ++changes; });
    wxCheckBox* box = panel->getDetectSkiesBox();
    // Setting the tick sends no event, so the click is imitated with one built by hand.
    box->SetValue(true);
    wxCommandEvent event(wxEVT_CHECKBOX, box->GetId());
    event.SetEventObject(box);
    box->GetEventHandler()->ProcessEvent(event);
    pumpEvents();
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(panel->getProcessor()->detectSkies);
}
