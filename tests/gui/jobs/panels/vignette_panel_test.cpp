// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "gui/controls/SliderNumberCtrl.h"
#include "gui/jobs/panels/VignetteJobPanel.h"
#include "processors/vignette.h"
#include "support/panel_test_support.h"
#include "support/typed_panel_test.h"

namespace {

// The base holds the panel under test in m_jobPanel.
class VignettePanelTest : public TypedPanelTest<VignetteJobPanel>
{
protected:
    // The type text tells the base which job the panel belongs to.
    VignettePanelTest() : TypedPanelTest("vignette") {}
};

} // namespace

// Checks the stored texts, the labels and one end of two ranges, then what the processor gets.
TEST_F(VignettePanelTest, NewPanelShowsTheProcessorsDefaults)
{
    EXPECT_EQ(settingsOf(m_jobPanel), makeSettings({{"enabled", "1"},
                                                    {"radius", "25"},
                                                    {"opacity", "100"},
                                                    {"colorRed", "0"},
                                                    {"colorGreen", "0"},
                                                    {"colorBlue", "0"},
                                                    {"offsetX", "0"},
                                                    {"offsetY", "0"}}));
    EXPECT_EQ(m_jobPanel->getRadiusCtrl()->getLabel()->GetLabel(), "Radius (pixels)");
    EXPECT_EQ(m_jobPanel->getRadiusCtrl()->getNumberCtrl()->getMaximum(), 500);
    EXPECT_EQ(m_jobPanel->getOpacityCtrl()->getLabel()->GetLabel(), "Opacity (%)");
    EXPECT_EQ(m_jobPanel->getOffsetXCtrl()->getLabel()->GetLabel(), "Offset (x)");
    EXPECT_EQ(m_jobPanel->getOffsetYCtrl()->getNumberCtrl()->getMinimum(), -1000);
    const VignetteProcessor* processor = m_jobPanel->getProcessor();
    // The radius is in pixels and passes on unchanged, while the opacity of 100 percent becomes
    // 1.0.
    EXPECT_EQ(processor->radius, 25.0);
    EXPECT_EQ(processor->opacity, 1.0);
}

// Each row loads one key and checks four fields, so it also shows that the others keep their
// defaults.
TEST_F(VignettePanelTest, StoredValuesLoadAsWholeNumbersWithinTheRanges)
{
    // A text that is no whole number is refused: "12.5" leaves the radius at 25 and "12abc" leaves
    // red at 0. Whole numbers past an end are held to it: 900 gives 500, and -1500 gives -1000.
    const struct
    {
        const char* key;
        wxString text;
        double radius, opacity;
        int red, offsetX;
    } cases[] = {
        {"radius", "12.5", 25, 1.0, 0, 0},
        {"radius", "900", 500, 1.0, 0, 0},
        {"opacity", "150", 25, 1.0, 0, 0},
        {"opacity", "40", 25, 0.4, 0, 0},
        // Typed offsets may pass the ends; stored ones load within them.
        {"offsetX", "-1500", 25, 1.0, 0, -1000},
        {"colorRed", "255", 25, 1.0, 255, 0},
        {"colorRed", "12abc", 25, 1.0, 0, 0},
    };
    for (const auto& c : cases) {
        // A new panel for each row, so a refused text shows the default and not a value left by an
        // earlier row.
        VignetteJobPanel* panel = new VignetteJobPanel(m_panel, nullptr);
        panel->setSettings(makeSettings({{c.key, c.text}}));
        const VignetteProcessor* processor = panel->getProcessor();
        EXPECT_EQ(processor->radius, c.radius) << c.key << " " << c.text;
        // "150" is held to 100 percent, which is also the default; the row with "40" shows that
        // the key is read at all.
        EXPECT_DOUBLE_EQ(processor->opacity, c.opacity) << c.key << " " << c.text;
        EXPECT_EQ(processor->colorRed, c.red) << c.key << " " << c.text;
        EXPECT_EQ(processor->offsetX, c.offsetX) << c.key << " " << c.text;
        // The panel is a child of m_panel and would otherwise stay there until the end of the
        // test.
        panel->Destroy();
    }
}
