// SPDX-License-Identifier: GPL-3.0-or-later
#include <string>

#include <gtest/gtest.h>
#include <wx/radiobut.h>
#include <wx/statbox.h>

#include "gui/controls/SliderNumberCtrl.h"
#include "gui/jobs/panels/HueSaturationJobPanel.h"
#include "processors/hue_saturation.h"
#include "support/panel_test_support.h"
#include "support/typed_panel_test.h"

namespace {

// Checks a panel that drives seven processors, one for all colours and one for each of six
// colours, through two pages of sliders. The tests follow loaded and edited values into the right
// processor and make sure the other six stay at zero. They also check that the enabled flag
// reaches all seven and that the mode buttons change nothing but the page shown. The small value
// type below lets a processor's three numbers be compared and printed as one.
class HueSaturationPanelTest : public TypedPanelTest<HueSaturationJobPanel>
{
protected:
    HueSaturationPanelTest() : TypedPanelTest("hueSaturation") {}
};

// The processor's three values.
struct Values
{
    double hue, saturation, lightness;
};

// Copies the numbers out, so a result does not follow later changes to the processor.
Values valuesOf(const HueSaturationProcessor* p)
{
    return {p->hue, p->saturation, p->lightness};
}

// Compares exactly, without a tolerance, so an expected value must be the very double the panel
// computes, such as -0.3 for -30 percent.
bool operator==(const Values& a, const Values& b)
{
    return a.hue == b.hue && a.saturation == b.saturation && a.lightness == b.lightness;
}

// GoogleTest prints both sides of a failed comparison with this operator, and finds it because it
// is in the same namespace as the type.
std::ostream& operator<<(std::ostream& out, const Values& v)
{
    return out << v.hue << "/" << v.saturation << "/" << v.lightness;
}

} // namespace

TEST_F(HueSaturationPanelTest, NewPanelShowsAllColoursWithSevenProcessorsAtZero)
{
    const JobSettings settings = settingsOf(m_jobPanel);
    // Seven processors with three values each, plus the enabled flag: 7 * 3 + 1 = 22.
    EXPECT_EQ(settings.size(), 22u);
    for (const auto& entry : settings) {
        EXPECT_EQ(entry.second, entry.first == "enabled" ? "1" : "0.000000") << entry.first;
    }
    EXPECT_NE(settings.find("magentaLightness"), nullptr);

    ASSERT_EQ(m_jobPanel->getProcessors().size(), 7u);
    EXPECT_EQ(m_jobPanel->getProcessors()[0], m_jobPanel->getAllColorsProcessor());
    for (int i = 0; i < 7; ++i) {
        // The processors are handed out as the base type. The cast holds as long as this panel
        // creates no other kind.
        const HueSaturationProcessor* p = static_cast<HueSaturationProcessor*>(m_jobPanel->getProcessors()[i]);
        EXPECT_EQ(p->colorIndex, i);
        EXPECT_EQ(valuesOf(p), (Values{0, 0, 0}));
        EXPECT_EQ(p->rangeDegrees, 30.0);
    }
    EXPECT_TRUE(m_jobPanel->getAllColorsButton()->GetValue());
    EXPECT_FALSE(m_jobPanel->getPerColorButton()->GetValue());
    EXPECT_TRUE(m_jobPanel->getAllColorsPage()->IsShown());
    EXPECT_FALSE(m_jobPanel->getPerColorPage()->IsShown());
}

TEST_F(HueSaturationPanelTest, SlidersHaveTheirLabelsAndRanges)
{
    EXPECT_EQ(m_jobPanel->getHueCtrl()->getLabel()->GetLabel(), "Hue (degrees)");
    EXPECT_EQ(m_jobPanel->getHueCtrl()->getNumberCtrl()->getMinimum(), -180);
    EXPECT_EQ(m_jobPanel->getSaturationCtrl()->getLabel()->GetLabel(), "Saturation (%)");
    EXPECT_EQ(m_jobPanel->getLightnessCtrl()->getNumberCtrl()->getMaximum(), 100);
    const wxArrayString names = HueSaturationJobPanel::colorNames();
    ASSERT_EQ(names.size(), 6u);
    for (int color = 0; color < 6; ++color) {
        EXPECT_EQ(m_jobPanel->getColorHueCtrl(color)->getLabel()->GetLabel(), names[color]);
        EXPECT_EQ(m_jobPanel->getColorHueCtrl(color)->getNumberCtrl()->getMaximum(), 180);
        EXPECT_EQ(m_jobPanel->getColorSaturationCtrl(color)->getNumberCtrl()->getMinimum(), -100);
        EXPECT_EQ(m_jobPanel->getColorLightnessCtrl(color)->getLabel()->GetLabel(), names[color]);
    }
    EXPECT_EQ(names[5], "Magenta");
    // In the per-colour page a slider is labelled with its colour, so the quantity is named by the
    // box around the group. The slider must therefore be a direct child of that box.
    const wxStaticBox* hueGroup = dynamic_cast<wxStaticBox*>(m_jobPanel->getColorHueCtrl(0)->GetParent());
    ASSERT_NE(hueGroup, nullptr);
    EXPECT_EQ(hueGroup->GetLabel(), "Hue (degrees)");
}

// The mode only chooses the page shown: values loaded under a colour's keys
// take effect at once, whichever page is shown.
TEST_F(HueSaturationPanelTest, LoadedValuesReachTheirColoursProcessorWhateverThePage)
{
    // The processor column is the index expected to change, with 0 for all colours. At -1 no index
    // matches, so all seven must stay at zero: keys are case-sensitive, and orange is not one of
    // the colours. Hue stays in degrees, 12.7 rounded to 13, while the other two become shares:
    // 150 is held at 100 and gives 1.0, and -30 gives -0.3.
    const struct
    {
        const char* key;
        wxString text;
        int processor;
        Values values;
    } cases[] = {
        {"redHue", "45", 1, {45, 0, 0}},
        {"yellowSaturation", "150", 2, {0, 1.0, 0}},
        {"hue", "12.7", 0, {13, 0, 0}},
        {"magentaLightness", "-30", 6, {0, 0, -0.3}},
        {"RedHue", "45", -1, {}},
        {"orangeHue", "45", -1, {}},
    };
    for (const auto& c : cases) {
        HueSaturationJobPanel* panel = new HueSaturationJobPanel(m_panel, nullptr);
        panel->setSettings(makeSettings({{c.key, c.text}}));
        EXPECT_TRUE(panel->getAllColorsButton()->GetValue()) << c.key;
        for (int i = 0; i < 7; ++i) {
            const HueSaturationProcessor* p = static_cast<HueSaturationProcessor*>(panel->getProcessors()[i]);
            EXPECT_TRUE(p->enabled) << c.key << ", processor " << i;
            EXPECT_EQ(valuesOf(p), (i == c.processor ? c.values : Values{0, 0, 0})) << c.key << ", processor " << i;
        }
        panel->Destroy();
    }
}

TEST_F(HueSaturationPanelTest, TheJobsEnabledFlagSwitchesAllSevenProcessors)
{
    // The job has one flag but seven processors, so one left enabled would keep working in a job
    // that is switched off.
    m_jobPanel->setEnabled(false);
    for (const Processor* p : m_jobPanel->getProcessors()) {
        EXPECT_FALSE(p->enabled);
    }
    m_jobPanel->setSettings(makeSettings({{"enabled", "1"}}));
    for (const Processor* p : m_jobPanel->getProcessors()) {
        EXPECT_TRUE(p->enabled);
    }
}

TEST_F(HueSaturationPanelTest, SwitchingTheModeShowsTheOtherPageAndChangesNothingElse)
{
    // Sets a value on each page before the switch, so that a mode change which cleared or
    // reapplied either page would be noticed.
    m_jobPanel->getColorHueCtrl(2)->setValue(30);
    m_jobPanel->getHueCtrl()->setValue(-20);
    pumpEvents();
    // Taken after pending events have run; a late report from the sliders would otherwise look
    // like a change made by the switch.
    const int changes = m_changes;
    const JobSettings before = settingsOf(m_jobPanel);

    m_jobPanel->getPerColorButton()->SetValue(true);
    // SetValue on a radio button sends no event, so the page would not change without this one.
    wxCommandEvent perColor(wxEVT_RADIOBUTTON, m_jobPanel->getPerColorButton()->GetId());
    perColor.SetEventObject(m_jobPanel->getPerColorButton());
    m_jobPanel->getPerColorButton()->GetEventHandler()->ProcessEvent(perColor);
    pumpEvents();
    EXPECT_FALSE(m_jobPanel->getAllColorsPage()->IsShown());
    EXPECT_TRUE(m_jobPanel->getPerColorPage()->IsShown());
    EXPECT_EQ(settingsOf(m_jobPanel), before);
    EXPECT_EQ(m_changes, changes);
    // Both values stay in force after the switch: the hidden page's -20 still applies to all
    // colours, next to the 30 of the single colour.
    EXPECT_EQ(valuesOf(m_jobPanel->getColorProcessor(2)), (Values{30, 0, 0}));
    EXPECT_EQ(valuesOf(m_jobPanel->getAllColorsProcessor()), (Values{-20, 0, 0}));
}
