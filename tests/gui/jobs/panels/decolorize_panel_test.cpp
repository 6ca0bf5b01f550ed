// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "gui/controls/SliderNumberCtrl.h"
#include "gui/jobs/panels/AutoDecolorizeJobPanel.h"
#include "gui/jobs/panels/DecolorizeJobPanel.h"
#include "processors/decolorize.h"
#include "support/panel_test_support.h"
#include "support/typed_panel_test.h"

namespace {

// Checks the two panels that drive a DecolorizeProcessor: one where the user picks the colour
// cast, and one where the processor detects it. Each has its own fixture on TypedPanelTest, which
// supplies the panel under test and the change count. The tests compare the stored settings with
// the processor's fields for new panels and after loading, and then follow a picked colour into
// the processor.
class DecolorizePanelTest : public TypedPanelTest<DecolorizeJobPanel>
{
protected:
    DecolorizePanelTest() : TypedPanelTest("decolorize") {}
};

// The processor type is the same as in the other fixture, but here autoDetect is on, the weight is
// 4 instead of 3, and the settings hold a hue threshold and a border in place of the colour.
class AutoDecolorizePanelTest : public TypedPanelTest<AutoDecolorizeJobPanel>
{
protected:
    AutoDecolorizePanelTest() : TypedPanelTest("decolorizeAuto") {}
};

} // namespace

TEST_F(DecolorizePanelTest, NewPanelShowsTheSteelBlueCastAtFullIntensity)
{
    EXPECT_EQ(settingsOf(m_jobPanel), makeSettings({{"enabled", "1"},
                                                    {"colorRed", "72"},
                                                    {"colorGreen", "119"},
                                                    {"colorBlue", "161"},
                                                    {"intensity", "100"},
                                                    {"midtones", "0"},
                                                    {"dynamic", "0"}}));
    EXPECT_EQ(m_jobPanel->getIntensityCtrl()->getLabel()->GetLabel(), "Intensity (%)");
    EXPECT_EQ(m_jobPanel->getIntensityCtrl()->getNumberCtrl()->getMaximum(), 200);
    EXPECT_EQ(m_jobPanel->getDynamicBox()->GetLabel(), "Use HUE deviation mask");
    EXPECT_FALSE(m_jobPanel->getProcessor()->autoDetect);
    EXPECT_EQ(m_jobPanel->getProcessor()->weight(), 3.0);
}

TEST_F(DecolorizePanelTest, LoadingTakesTheIntensityUpToTwiceAndTheColourFromWhatTheMapHolds)
{
    // The slider goes up to 200 percent, so 150 is kept and becomes 1.5. The flag is on for a
    // number other than 0, here 3.
    m_jobPanel->setSettings(makeSettings({{"intensity", "150"}, {"dynamic", "3"}}));
    EXPECT_DOUBLE_EQ(m_jobPanel->getProcessor()->intensity, 1.5);
    EXPECT_TRUE(m_jobPanel->getProcessor()->dynamic);
    // Without colour keys the cast is black.
    EXPECT_EQ(m_jobPanel->getColorPicker()->GetColour(), wxColour(0, 0, 0));
    EXPECT_EQ(m_jobPanel->getProcessor()->colorBlue, 0);
    pumpEvents();
    // Loading may already have counted changes, so the pick is measured against the count taken
    // after the pending events have run.
    const int changes = m_changes;
    pick(m_jobPanel->getColorPicker(), wxColour(200, 100, 50));
    pumpEvents();
    EXPECT_EQ(m_jobPanel->getProcessor()->colorRed, 200);
    EXPECT_EQ(m_changes, changes + 1);
}

TEST_F(AutoDecolorizePanelTest, NewPanelMeasuresTheCastWithinTenDegreesAndATenthOfBorder)
{
    EXPECT_EQ(settingsOf(m_jobPanel), makeSettings({{"enabled", "1"},
                                                    {"maxHueDeviation", "10.000000"},
                                                    {"detectionBorder", "10"},
                                                    {"intensity", "100"},
                                                    {"midtones", "0"},
                                                    {"dynamic", "0"}}));
    EXPECT_EQ(m_jobPanel->getThresholdCtrl()->getLabel()->GetLabel(), "HUE deviation threshold (degrees)");
    EXPECT_EQ(m_jobPanel->getBorderCtrl()->getLabel()->GetLabel(), "Detection border (%)");
    const DecolorizeProcessor* processor = m_jobPanel->getProcessor();
    EXPECT_TRUE(processor->autoDetect);
    EXPECT_EQ(processor->weight(), 4.0);
    EXPECT_DOUBLE_EQ(processor->autoDetectBorder, 0.1);
    EXPECT_EQ(processor->intensity, 1.0);
}

TEST_F(AutoDecolorizePanelTest, LoadedValuesStayInTheSlidersRanges)
{
    // The threshold is rounded to one decimal, 12.34 to 12.3, and held at 180. The border is held
    // at 25 percent, so 30 gives 0.25, and "7.5" is ignored as it is not whole, which leaves 0.1.
    // An intensity of 150 ends at 1.0 here, where the other panel gives 1.5.
    const struct
    {
        const char* key;
        wxString text;
        double maxHueDeviation, border, intensity;
    } cases[] = {
        {"maxHueDeviation", "12.34", 12.3, 0.1, 1.0},
        {"maxHueDeviation", "200", 180, 0.1, 1.0},
        {"detectionBorder", "30", 10, 0.25, 1.0},
        {"detectionBorder", "7.5", 10, 0.1, 1.0},
        {"intensity", "150", 10, 0.1, 1.0},
        {"intensity", "40", 10, 0.1, 0.4},
    };
    for (const auto& c : cases) {
        // A new panel for each case keeps the two fields the case does not load at their defaults
        // of 10 degrees, 0.1 and 1.0.
        AutoDecolorizeJobPanel* panel = new AutoDecolorizeJobPanel(m_panel, nullptr);
        panel->setSettings(makeSettings({{c.key, c.text}}));
        EXPECT_DOUBLE_EQ(panel->getProcessor()->maxHueDeviation, c.maxHueDeviation) << c.key << " " << c.text;
        EXPECT_DOUBLE_EQ(panel->getProcessor()->autoDetectBorder, c.border) << c.key << " " << c.text;
        EXPECT_DOUBLE_EQ(panel->getProcessor()->intensity, c.intensity) << c.key << " " << c.text;
        panel->Destroy();
    }
}
