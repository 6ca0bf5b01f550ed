// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "gui/controls/SliderNumberCtrl.h"
#include "gui/jobs/panels/GrayscaleJobPanel.h"
#include "processors/grayscale.h"
#include "support/panel_test_support.h"
#include "support/typed_panel_test.h"

namespace {

// Checks that the three channel sliders of a grayscale panel, its stored percentages and the
// shares in its processor agree. A new panel is compared with its defaults, then texts are loaded
// into fresh panels, and at last the sliders are moved as a user would. TypedPanelTest supplies
// the panel and counts the changes it reports.
class GrayscalePanelTest : public TypedPanelTest<GrayscaleJobPanel>
{
protected:
    GrayscalePanelTest() : TypedPanelTest("grayscale") {}
};

} // namespace

TEST_F(GrayscalePanelTest, NewPanelShowsTheLumaWeightsInWholePercent)
{
    EXPECT_EQ(settingsOf(m_jobPanel),
              makeSettings({{"enabled", "1"}, {"red", "-57.000000"}, {"green", "43.000000"}, {"blue", "-86.000000"}}));
    // The slider's percentage is divided by 100, so -57 becomes -0.57.
    EXPECT_DOUBLE_EQ(m_jobPanel->getProcessor()->red, -0.57);
    EXPECT_DOUBLE_EQ(m_jobPanel->getProcessor()->green, 0.43);
    EXPECT_DOUBLE_EQ(m_jobPanel->getProcessor()->blue, -0.86);
    const struct
    {
        SliderNumberCtrl* slider;
        const char* label;
    } sliders[] = {{m_jobPanel->getRedCtrl(), "Red (%)"},
                   {m_jobPanel->getGreenCtrl(), "Green (%)"},
                   {m_jobPanel->getBlueCtrl(), "Blue (%)"}};
    for (const auto& s : sliders) {
        EXPECT_EQ(s.slider->getLabel()->GetLabel(), s.label);
        EXPECT_EQ(s.slider->getNumberCtrl()->getMinimum(), -100);
        EXPECT_EQ(s.slider->getNumberCtrl()->getMaximum(), 100);
        // The rows line up: labels of one width.
        EXPECT_EQ(s.slider->getLabel()->GetMinSize().GetWidth(),
                  m_jobPanel->getRedCtrl()->getLabel()->GetMinSize().GetWidth());
    }
    // Building the panel and filling in its defaults must not count as an edit.
    EXPECT_EQ(m_changes, 0);
}

TEST_F(GrayscalePanelTest, LoadedPercentsBecomeTheChannelShares)
{
    // 12.7 is rounded to 13 percent and gives 0.13, and 250 is held at 100 and gives 1.0. Text
    // with trailing letters is ignored as a whole, and keys are case-sensitive, so "Red" changes
    // nothing.
    const struct
    {
        const char* key;
        wxString text;
        double red, green, blue;
    } cases[] = {
        {"red", "12.7", 0.13, 0.43, -0.86},
        {"green", "250", -0.57, 1.0, -0.86},
        {"blue", "7abc", -0.57, 0.43, -0.86},
        {"Red", "20", -0.57, 0.43, -0.86},
    };
    for (const auto& c : cases) {
        GrayscaleJobPanel* panel = new GrayscaleJobPanel(m_panel, nullptr);
        panel->setSettings(makeSettings({{c.key, c.text}}));
        EXPECT_DOUBLE_EQ(panel->getProcessor()->red, c.red) << c.key << " " << c.text;
        EXPECT_DOUBLE_EQ(panel->getProcessor()->green, c.green) << c.key << " " << c.text;
        EXPECT_DOUBLE_EQ(panel->getProcessor()->blue, c.blue) << c.key << " " << c.text;
        panel->Destroy();
    }
}

TEST_F(GrayscalePanelTest, SlidersMovedByTheUserReachTheProcessor)
{
    // The channels are independent: all three may sit at the lowest value together, and no slider
    // pulls another along.
    m_jobPanel->getRedCtrl()->setValue(-100);
    m_jobPanel->getGreenCtrl()->setValue(-100);
    m_jobPanel->getBlueCtrl()->setValue(-100);
    pumpEvents();
    EXPECT_EQ(m_jobPanel->getProcessor()->red, -1.0);
    EXPECT_EQ(m_jobPanel->getProcessor()->green, -1.0);
    EXPECT_EQ(m_jobPanel->getProcessor()->blue, -1.0);
    // One change for each slider moved.
    EXPECT_EQ(m_changes, 3);
}
