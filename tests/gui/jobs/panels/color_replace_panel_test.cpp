// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "gui/controls/SliderNumberCtrl.h"
#include "gui/jobs/panels/ColorReplaceJobPanel.h"
#include "processors/color_replace.h"
#include "support/panel_test_support.h"
#include "support/typed_panel_test.h"

namespace {

// Tests the colour replacement panel: its defaults, which controls its two transparency boxes
// switch off, and how loaded settings reach boxes, colours and processor. TypedPanelTest provides
// the panel and the count of its changes. The states of all twelve controls are read as one list
// by enabledStates and compared with the expected lists by position.
class ColorReplacePanelTest : public TypedPanelTest<ColorReplaceJobPanel>
{
protected:
    ColorReplacePanelTest() : TypedPanelTest("colorReplace") {}

    // Which of the panel's controls are enabled, in the panel's order.
    std::vector<bool> enabledStates() const
    {
        const ColorReplaceJobPanel* p = m_jobPanel;
        std::vector<bool> states;
        // The order here has to match allEnabled and the lists in the cases, because nothing but
        // the position ties a value to its control.
        for (const wxWindow* control : std::initializer_list<const wxWindow*>{
                 p->getToleranceCtrl(), p->getInvertBox(), p->getFindColorPicker(), p->getFindTransparentBox(),
                 p->getFindHueBox(), p->getFindSatBox(), p->getFindValBox(), p->getReplaceColorPicker(),
                 p->getReplaceTransparentBox(), p->getReplaceHueBox(), p->getReplaceSatBox(),
                 p->getReplaceValBox()}) {
            states.push_back(control->IsEnabled());
        }
        return states;
    }
};

// Used both as what a new panel must store and as settings to load, which brings a changed panel
// back to its starting state.
const JobSettings defaults = makeSettings({{"enabled", "1"},
                                           {"fuzz", "8"},
                                           {"invert", "0"},
                                           {"findColorRed", "0"},
                                           {"findColorGreen", "0"},
                                           {"findColorBlue", "0"},
                                           {"findTransparent", "0"},
                                           {"findHue", "1"},
                                           {"findSat", "1"},
                                           {"findVal", "1"},
                                           {"replaceColorRed", "255"},
                                           {"replaceColorGreen", "0"},
                                           {"replaceColorBlue", "0"},
                                           {"replaceTransparent", "0"},
                                           {"replaceHue", "1"},
                                           {"replaceSat", "1"},
                                           {"replaceVal", "1"}});

//        tolerance, invert, find colour, find transparent, hue, sat, val,
//        replace colour, make transparent, hue, sat, val
const std::vector<bool> allEnabled = {true, true, true, true, true, true, true, true, true, true, true, true};

} // namespace

TEST_F(ColorReplacePanelTest, NewPanelShowsTheProcessorsDefaultsAllEnabled)
{
    EXPECT_EQ(settingsOf(m_jobPanel), defaults);
    EXPECT_EQ(m_jobPanel->getToleranceCtrl()->getValue(), 8);
    EXPECT_EQ(m_jobPanel->getToleranceCtrl()->getLabel()->GetLabel(), "Tolerance");
    EXPECT_EQ(m_jobPanel->getToleranceCtrl()->getNumberCtrl()->getMaximum(), 255);
    EXPECT_EQ(m_jobPanel->getReplaceColorPicker()->GetColour(), wxColour(255, 0, 0));
    EXPECT_EQ(m_jobPanel->getFindValBox()->GetLabel(), "Find lightness");
    EXPECT_EQ(m_jobPanel->getReplaceTransparentBox()->GetLabel(), "Make transparent");
    EXPECT_EQ(enabledStates(), allEnabled);
    // The tolerance reaches the processor unscaled, so 8 stays 8.
    EXPECT_EQ(m_jobPanel->getProcessor()->fuzz, 8);
}

TEST_F(ColorReplacePanelTest, TransparencyBoxesDisableWhatNoLongerApplies)
{
    // Finding transparency leaves only the invert box, its own box and the replacement colour
    // enabled. Making transparent switches off the replacement colour and its hue, saturation and
    // lightness boxes, but keeps its own box. With both ticked the result is that of finding
    // transparency alone. The cases share one panel, and their order makes the find box change in
    // each of them; the last one checks that everything comes back.
    const struct
    {
        const char* name;
        bool findTransparent;
        bool makeTransparent;
        std::vector<bool> enabled;
    } cases[] = {
        {"finding transparency", true, false,
         {false, true, false, true, false, false, false, true, false, false, false, false}},
        {"making transparent", false, true, {true, true, true, true, true, true, true, false, true, false, false, false}},
        {"both", true, true, {false, true, false, true, false, false, false, true, false, false, false, false}},
        {"neither", false, false, allEnabled},
    };
    for (const auto& c : cases) {
        // This box is set first and its events are pumped before the count is read, so the single
        // change expected below belongs to the find box alone.
        tick(m_jobPanel->getReplaceTransparentBox(), c.makeTransparent);
        pumpEvents();
        const int changes = m_changes;
        tick(m_jobPanel->getFindTransparentBox(), c.findTransparent);
        pumpEvents();
        EXPECT_EQ(enabledStates(), c.enabled) << c.name;
        EXPECT_EQ(m_changes, changes + 1) << c.name;
        EXPECT_EQ(m_jobPanel->getProcessor()->findTransparent, c.findTransparent) << c.name;
        // A disabled box still stores and applies its tick.
        EXPECT_EQ(*settingsOf(m_jobPanel).find("replaceTransparent"), c.makeTransparent ? "1" : "0") << c.name;
        EXPECT_EQ(m_jobPanel->getProcessor()->replaceTransparent, c.makeTransparent) << c.name;
    }
}

TEST_F(ColorReplacePanelTest, LoadedSettingsSetTheBoxesColoursAndStates)
{
    // "0" clears the hue box, while "no" is not a number and leaves the saturation box ticked as
    // it was by default.
    m_jobPanel->setSettings(makeSettings({{"findHue", "0"}, {"findSat", "no"}, {"findTransparent", "1"}}));
    EXPECT_FALSE(m_jobPanel->getFindHueBox()->GetValue());
    EXPECT_TRUE(m_jobPanel->getFindSatBox()->GetValue());
    // Loading the transparency tick has to update the enabled states as well, without a click.
    EXPECT_FALSE(m_jobPanel->getToleranceCtrl()->IsEnabled());
    // Without colour keys both colours are black.
    EXPECT_EQ(m_jobPanel->getFindColorPicker()->GetColour(), wxColour(0, 0, 0));
    EXPECT_EQ(m_jobPanel->getReplaceColorPicker()->GetColour(), wxColour(0, 0, 0));
    // The default red of 255 is gone: a missing colour key sets 0, whereas the saturation box
    // above kept its state.
    EXPECT_EQ(m_jobPanel->getProcessor()->replaceColorRed, 0);
    EXPECT_FALSE(m_jobPanel->getProcessor()->findHue);
    EXPECT_TRUE(m_jobPanel->getProcessor()->findTransparent);

    // Loading the full defaults has to undo both the cleared boxes and the disabled controls, and
    // storing them again must give the same texts.
    m_jobPanel->setSettings(defaults);
    EXPECT_EQ(enabledStates(), allEnabled);
    EXPECT_EQ(settingsOf(m_jobPanel), defaults);
}
