// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "gui/controls/SliderNumberCtrl.h"
#include "gui/jobs/panels/ColorizeJobPanel.h"
#include "processors/colorize.h"
#include "support/panel_test_support.h"
#include "support/typed_panel_test.h"

namespace {

// Checks that a colorize panel's controls, its stored settings and its processor agree: in a new
// panel, after settings are loaded, and after the user edits a control. The fixture hands the
// job's name to TypedPanelTest, and the tests share its m_jobPanel, m_panel and m_changes. The
// loading test builds a panel of its own for each case instead of using m_jobPanel, so that values
// from one case cannot show up in the next.
class ColorizePanelTest : public TypedPanelTest<ColorizeJobPanel>
{
protected:
    ColorizePanelTest() : TypedPanelTest("colorize") {}
};

} // namespace

TEST_F(ColorizePanelTest, NewPanelShowsTheProcessorsTint)
{
    EXPECT_EQ(settingsOf(m_jobPanel), makeSettings({{"enabled", "1"},
                                                    {"colorRed", "236"},
                                                    {"colorGreen", "138"},
                                                    {"colorBlue", "0"},
                                                    {"intensity", "50"},
                                                    {"midtones", "1"}}));
    EXPECT_EQ(m_jobPanel->getColorPicker()->GetColour(), wxColour(236, 138, 0));
    EXPECT_EQ(m_jobPanel->getIntensityCtrl()->getLabel()->GetLabel(), "Intensity (%)");
    EXPECT_EQ(m_jobPanel->getIntensityCtrl()->getNumberCtrl()->getMaximum(), 100);
    EXPECT_EQ(m_jobPanel->getMidtonesBox()->GetLabel(), "Only midtones");
    // The panel stores a percentage and the processor holds a share: 50 / 100 = 0.5.
    EXPECT_EQ(m_jobPanel->getProcessor()->intensity, 0.5);
    EXPECT_TRUE(m_jobPanel->getProcessor()->midtones);
}

TEST_F(ColorizePanelTest, LoadingSetsTheColourOnceFromWhatTheMapHolds)
{
    // A colour key that is missing loads as 0, not as the new panel's 236 or 138. Colour text is
    // read up to its first non-digit, so "12abc" gives 12 and "abc" gives 0, and 300 wraps to a
    // byte: 300 - 256 = 44. The intensity must be a whole number: "80" gives 0.8, while "33.3" is
    // ignored and leaves 0.5.
    const struct
    {
        JobSettings settings;
        wxColour colour;
        double intensity;
    } cases[] = {
        {makeSettings({{"intensity", "80"}}), wxColour(0, 0, 0), 0.8},
        {makeSettings({{"colorRed", "12abc"}, {"colorGreen", "300"}, {"colorBlue", "abc"}}), wxColour(12, 44, 0), 0.5},
        {makeSettings({{"intensity", "33.3"}, {"colorBlue", "90"}}), wxColour(0, 0, 90), 0.5},
    };
    for (const auto& c : cases) {
        ColorizeJobPanel* panel = new ColorizeJobPanel(m_panel, nullptr);
        panel->setSettings(c.settings);
        EXPECT_EQ(panel->getColorPicker()->GetColour(), c.colour);
        EXPECT_EQ(panel->getProcessor()->colorRed, c.colour.Red());
        EXPECT_EQ(panel->getProcessor()->colorGreen, c.colour.Green());
        EXPECT_EQ(panel->getProcessor()->colorBlue, c.colour.Blue());
        EXPECT_DOUBLE_EQ(panel->getProcessor()->intensity, c.intensity);
        panel->Destroy();
    }
}

TEST_F(ColorizePanelTest, UserEditsReachTheProcessor)
{
    pick(m_jobPanel->getColorPicker(), wxColour(10, 20, 30));
    pumpEvents();
    tick(m_jobPanel->getMidtonesBox(), false);
    pumpEvents();
    EXPECT_EQ(m_jobPanel->getProcessor()->colorRed, 10);
    EXPECT_EQ(m_jobPanel->getProcessor()->colorGreen, 20);
    EXPECT_EQ(m_jobPanel->getProcessor()->colorBlue, 30);
    EXPECT_FALSE(m_jobPanel->getProcessor()->midtones);
    // The picked colour counts as one change although it sets three fields; the box is the second.
    EXPECT_EQ(m_changes, 2);
}
