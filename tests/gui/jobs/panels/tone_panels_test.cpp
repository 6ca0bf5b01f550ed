// SPDX-License-Identifier: GPL-3.0-or-later
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/radiobut.h>
#include <wx/xml/xml.h>

#include "gui/controls/SliderNumberCtrl.h"
#include "gui/jobs/JobRegistry.h"
#include "gui/jobs/panels/AutoColorJobPanel.h"
#include "gui/jobs/panels/AutoContrastJobPanel.h"
#include "gui/jobs/panels/ColorBalanceJobPanel.h"
#include "gui/jobs/panels/ExposureJobPanel.h"
#include "gui/jobs/panels/LevelsJobPanel.h"
#include "gui/jobs/panels/TemperatureJobPanel.h"
#include "gui/jobs/panels/TemperatureTintJobPanel.h"
#include "gui/jobs/panels/VibranceJobPanel.h"
#include "main/platform.h"
#include "processors/auto_color.h"
#include "processors/auto_contrast.h"
#include "processors/color_balance.h"
#include "processors/exposure.h"
#include "processors/levels.h"
#include "processors/temperature.h"
#include "processors/vibrance.h"
#include "support/control_test_support.h"
#include "support/fixtures.h"
#include "support/joblist_test_support.h"
#include "support/panel_look_support.h"
#include "support/panel_test_support.h"

namespace {

// The colour balance panel has the same three sliders for each of its three ranges, so nine rows
// are expected, range by range.
std::vector<SliderLook> colourBalanceSliders()
{
    std::vector<SliderLook> sliders;
    for (int range = 0; range < 3; ++range) {
        for (const char* label : {"Cyan/Red", "Magenta/Green", "Yellow/Blue"}) {
            sliders.push_back({label, -100, 100, 0, 0, 0});
        }
    }
    return sliders;
}

// The expected look of each tone panel: its type text, its sliders in order and the settings a new
// one stores. The table is built at the first call and lives to the end of the program, so the
// reference stays valid for the parameterised tests.
const std::vector<PanelLook>& panelLooks()
{
    // A slider row holds the label, the two ends, the number of decimals, the value it was built
    // with and the value it shows. The last two differ where the panel takes its start from the
    // processor, as Kelvin does: built at 1000, shown at 6500.
    static const std::vector<PanelLook> looks = {
        {"exposure",
         {{"Exposure (%)", -100, 100, 0, 0, 0}, {"Gamma Correction", 0.01, 9.99, 2, 1, 1}},
         {{"exposure", "0"}, {"gamma", "1.000000"}}},
        {"levels",
         {{"Shadow (%)", 0, 100, 1, 0, 0},
          {"Highlight (%)", 0, 100, 1, 100, 100},
          {"Gamma Correction", 0.01, 9.99, 2, 1, 1},
          {"Shadow (%)", 0, 100, 1, 0, 0},
          {"Highlight (%)", 0, 100, 1, 100, 100}},
         {{"inLow", "0.000000"},
          {"inHigh", "100.000000"},
          {"gamma", "1.000000"},
          {"outLow", "0.000000"},
          {"outHigh", "100.000000"}}},
        {"contrastAuto", {{"Clipping (%)", 0, 100, 1, 0, 0}}, {{"clip", "0.000000"}}},
        // Built at 0, shown at the processor's 0.1.
        {"colorAuto", {{"Clipping (%)", 0, 100, 1, 0, 0.1}}, {{"clip", "0.100000"}}},
        {"gammaAuto", {}, {}},
        {"colorBalance",
         colourBalanceSliders(),
         {{"lowRed", "0"},
          {"lowGreen", "0"},
          {"lowBlue", "0"},
          {"midRed", "0"},
          {"midGreen", "0"},
          {"midBlue", "0"},
          {"highRed", "0"},
          {"highGreen", "0"},
          {"highBlue", "0"},
          {"preserveLum", "0"}}},
        // Built at 0, below its range: held at 1000, which a double click restores.
        {"temperature",
         {{"Kelvin", 1000, 40000, 0, 1000, 6500}, {"Strength", 0, 100, 0, 50, 50}},
         {{"kelvin", "6500"}, {"strength", "50"}}},
        {"temperatureTint",
         {{"Temperature", -100, 100, 0, 0, 0}, {"Tint", -100, 100, 0, 0, 0}},
         {{"temperature", "0"}, {"tint", "0"}}},
        {"vibrance",
         {{"Vibrance", -100, 100, 0, 0, 0}, {"Saturation", -100, 100, 0, 0, 0}},
         {{"vibrance", "0"}, {"saturation", "0"}}},
    };
    return looks;
}

// Adds nothing to its base but a suite name of its own for the tone panels.
class TonePanelTest : public PanelLookTest
{
};

// The same fixture run once for each row of the table.
class TonePanelLookTest : public TonePanelTest, public testing::WithParamInterface<PanelLook>
{
};

} // namespace

// The row is the whole test: a new tone panel is covered by adding a row to panelLooks().
TEST_P(TonePanelLookTest, NewPanelShowsItsSlidersAndStoresItsDefaults)
{
    expectLook(GetParam());
}

// The type text becomes the end of the test's name. GoogleTest requires these names to be unique
// and made of letters, digits and underscores, which a new row must respect.
INSTANTIATE_TEST_SUITE_P(ToneJobs, TonePanelLookTest, testing::ValuesIn(panelLooks()),
                         [](const testing::TestParamInfo<PanelLook>& info) { return std::string(info.param.typeId); });

// Exposure takes whole percentages and refuses a fraction, while gamma and the levels take
// decimals and round to those their field shows. What is out of range is held to the nearest end.
TEST_F(TonePanelTest, ExposureAndLevelsTakeWholeTextsIntoTheirProcessors)
{
    ExposureJobPanel* exposure = create<ExposureJobPanel>();
    // The pointer is kept over all loads below, so the panel must go on updating this one
    // processor and not replace it.
    const ExposureProcessor* e = exposure->getProcessor();
    EXPECT_EQ(e->exposure, 0.0);
    EXPECT_EQ(e->gammaCorrection, 1.0);
    // The rows build on each other, as one panel takes them in order. "25.5" is refused and leaves
    // the 0.25 of the row before; "-300" is held to -100 percent, and that -1.0 then stays through
    // the gamma rows, which do not name the exposure. "2.347" rounds to 2.35.
    const struct
    {
        std::initializer_list<std::pair<const char*, wxString>> settings;
        double exposure;
        double gamma;
    } exposureCases[] = {
        {{{"exposure", "25"}}, 0.25, 1.0},
        {{{"exposure", "25.5"}}, 0.25, 1.0},
        {{{"exposure", "-300"}}, -1.0, 1.0},
        {{{"gamma", "0"}}, -1.0, 0.01},
        {{{"gamma", "2.347"}}, -1.0, 2.35},
        {{{"gamma", "12"}}, -1.0, 9.99},
    };
    for (const auto& c : exposureCases) {
        exposure->setSettings(makeSettings(c.settings));
        EXPECT_DOUBLE_EQ(e->exposure, c.exposure) << c.settings.begin()->second;
        EXPECT_DOUBLE_EQ(e->gammaCorrection, c.gamma) << c.settings.begin()->second;
    }
    // The field shows the limited value too, not the 12 that was loaded.
    EXPECT_EQ(exposure->getGammaCtrl()->getNumberCtrl()->getTextCtrl()->GetValue(), "9.99");

    LevelsJobPanel* levels = create<LevelsJobPanel>();
    const LevelsProcessor* l = levels->getProcessor();
    EXPECT_EQ(l->inLow, 0.0);
    EXPECT_EQ(l->inHigh, 1.0);
    EXPECT_EQ(l->gammaCorrection, 1.0);
    EXPECT_EQ(l->outLow, 0.0);
    EXPECT_EQ(l->outHigh, 1.0);
    // A fraction written by hand is a percentage; the keys load independently.
    load(levels, {{"inHigh", "1"}});
    // "1" means one percent, so it gives 0.01 and not the full 1.0.
    EXPECT_DOUBLE_EQ(l->inHigh, 0.01);
    load(levels, {{"gamma", "0.5"}});
    // Loading the gamma alone leaves the highlight from the load before.
    EXPECT_DOUBLE_EQ(l->inHigh, 0.01);
    EXPECT_DOUBLE_EQ(l->gammaCorrection, 0.5);
    // Shadows above highlights pass on as they are.
    load(levels, {{"inLow", "80"}, {"outLow", "60"}, {"outHigh", "20.5"}});
    // The input highlight is still 0.01, far below this shadow of 0.8, and neither value is moved
    // to fit the other.
    EXPECT_DOUBLE_EQ(l->inLow, 0.8);
    EXPECT_DOUBLE_EQ(l->outLow, 0.6);
    EXPECT_DOUBLE_EQ(l->outHigh, 0.205);
    EXPECT_EQ(*settingsOf(levels).find("outHigh"), "20.500000");
}

// One clipping percentage sets both the low and the high end of the processor. The two panels
// differ in their start value, 0 against 0.1 percent, and must agree from the first load on.
TEST_F(TonePanelTest, ClippingFeedsBothEndsAsAFraction)
{
    AutoContrastJobPanel* contrast = create<AutoContrastJobPanel>();
    AutoColorJobPanel* colour = create<AutoColorJobPanel>();
    EXPECT_EQ(contrast->getProcessor()->clipLow, 0.0);
    EXPECT_EQ(contrast->getProcessor()->clipHigh, 0.0);
    EXPECT_DOUBLE_EQ(colour->getProcessor()->clipLow, 0.001);
    EXPECT_DOUBLE_EQ(colour->getProcessor()->clipHigh, 0.001);
    // The rows run in order on the same two panels. "0.06" rounds to 0.1 percent, which is 0.001,
    // and "150" is held to 100 percent. The last two texts are no numbers and leave that 1.0 in
    // place.
    const struct
    {
        wxString text;
        double fraction;
    } cases[] = {{"2.5", 0.025}, {"0.06", 0.001}, {"150", 1.0}, {"abc", 1.0}, {"", 1.0}};
    for (const auto& c : cases) {
        for (JobPanel* panel : std::vector<JobPanel*>{contrast, colour}) {
            load(panel, {{"clip", c.text}});
        }
        EXPECT_DOUBLE_EQ(contrast->getProcessor()->clipLow, c.fraction) << c.text;
        EXPECT_DOUBLE_EQ(contrast->getProcessor()->clipHigh, c.fraction) << c.text;
        EXPECT_DOUBLE_EQ(colour->getProcessor()->clipLow, c.fraction) << c.text;
        EXPECT_DOUBLE_EQ(colour->getProcessor()->clipHigh, c.fraction) << c.text;
    }
    // The increments: a tenth with the arrow key, one with Shift.
    SliderNumberCtrl* clip = colour->getClipCtrl();
    // Starts from a round value away from both ends, so neither step is cut short by the range.
    clip->setValue(5);
    pumpEvents();
    sendKey(clip->getNumberCtrl()->getTextCtrl(), WXK_UP);
    pumpEvents();
    EXPECT_DOUBLE_EQ(clip->getValue(), 5.1);
    sendKey(clip->getNumberCtrl()->getTextCtrl(), WXK_UP, true);
    pumpEvents();
    // The steps add up: 5 + 0.1 with the plain key, then + 1 with Shift.
    EXPECT_DOUBLE_EQ(clip->getValue(), 6.1);
    // Key steps reach the processor like loaded values: 6.1 / 100 = 0.061.
    EXPECT_DOUBLE_EQ(colour->getProcessor()->clipHigh, 0.061);
}

// This panel has no sliders, so "enabled" is the only key it takes. The equal maps show that the
// clip and gamma given to it are not stored again.
TEST_F(TonePanelTest, AutoGammaStoresOnlyItsStateAndIgnoresEveryKey)
{
    JobPanel* panel = create("gammaAuto");
    load(panel, {{"clip", "5"}, {"gamma", "2"}, {"enabled", "0"}});
    EXPECT_EQ(settingsOf(panel), makeSettings({{"enabled", "0"}}));
    EXPECT_FALSE(panel->getProcessors()[0]->enabled);
}

// Nine sliders lie on three pages of which one is shown. The page is a matter of display alone:
// hidden ranges load, keep their values and are stored like the shown one.
TEST_F(TonePanelTest, ColourBalanceShowsOneRangeAndKeepsEveryRangesValues)
{
    ColorBalanceJobPanel* panel = create<ColorBalanceJobPanel>();
    const ColorBalanceProcessor* p = panel->getProcessor();
    // Reads the pages anew at each call, so the same check serves before and after a switch.
    const auto shownPages = [panel] {
        return std::vector<bool>{panel->getPage(ColorBalanceJobPanel::SHADOWS)->IsShown(),
                                 panel->getPage(ColorBalanceJobPanel::MIDTONES)->IsShown(),
                                 panel->getPage(ColorBalanceJobPanel::HIGHLIGHTS)->IsShown()};
    };
    EXPECT_EQ(shownPages(), (std::vector<bool>{false, true, false}));
    EXPECT_TRUE(panel->getRadioButton(ColorBalanceJobPanel::MIDTONES)->GetValue());
    EXPECT_EQ(toUtf8(panel->getPreserveLumBox()->GetLabel()), "Preserve Luminosity");

    // A range that is not shown still loads, and the page stays.
    load(panel, {{"highRed", "40"}, {"midGreen", "12.5"}, {"lowBlue", "-250"}, {"preserveLum", "7"}});
    // 40 percent for a hidden range arrives as 0.4. In the same load the fraction 12.5 is refused,
    // which leaves the midtones' green at 0, and -250 is held to -100 percent.
    EXPECT_DOUBLE_EQ(p->highRed, 0.4);
    EXPECT_EQ(p->midGreen, 0.0);
    EXPECT_DOUBLE_EQ(p->lowBlue, -1.0);
    // Any number other than 0 ticks the box, here 7.
    EXPECT_TRUE(p->preserveLum);
    // The processor's overall shifts are not set by this panel and stay at 0; the temperature and
    // tint panel is the one that uses them.
    EXPECT_EQ(p->red, 0.0);
    EXPECT_EQ(p->green, 0.0);
    EXPECT_EQ(p->blue, 0.0);
    EXPECT_EQ(shownPages(), (std::vector<bool>{false, true, false}));
    load(panel, {{"preserveLum", "0"}});
    EXPECT_FALSE(p->preserveLum);
    pumpEvents();
    // The queue is emptied first, so that no change from the loads is counted after the reset.
    m_changes = 0;

    // Slider 0 of a range is Cyan/Red, so this moves midRed.
    panel->getSlider(ColorBalanceJobPanel::MIDTONES, 0)->setValue(-30);
    pumpEvents();
    EXPECT_DOUBLE_EQ(p->midRed, -0.3);
    EXPECT_EQ(m_changes, 1);

    // Choosing a range only shows its page.
    wxRadioButton* shadows = panel->getRadioButton(ColorBalanceJobPanel::SHADOWS);
    // Setting a radio button from code sends no event, so the click's event is built and sent by
    // hand below.
    shadows->SetValue(true);
    wxCommandEvent chosen(wxEVT_RADIOBUTTON, shadows->GetId());
    chosen.SetEventObject(shadows);
    shadows->GetEventHandler()->ProcessEvent(chosen);
    pumpEvents();
    EXPECT_EQ(shownPages(), (std::vector<bool>{true, false, false}));
    // Checks the slider itself and not just its page, since a control is on screen only if its
    // parents are shown too.
    EXPECT_TRUE(panel->getSlider(ColorBalanceJobPanel::SHADOWS, 2)->IsShownOnScreen());
    // Still the one change from the slider: switching the page is not a change of the settings.
    EXPECT_EQ(m_changes, 1);
    EXPECT_DOUBLE_EQ(p->midRed, -0.3);
    EXPECT_DOUBLE_EQ(p->highRed, 0.4);
    // The midtones are hidden by now and are still stored.
    EXPECT_EQ(*settingsOf(panel).find("midRed"), "-30");
}

// Both values are whole numbers. In the first load "42.5" is refused and the strength keeps its
// 0.5, while the kelvin beside it is taken. In the second, 500 is raised to the lowest kelvin,
// 1000.
TEST_F(TonePanelTest, TemperatureTakesWholeKelvinsAndPercents)
{
    TemperatureJobPanel* panel = create<TemperatureJobPanel>();
    const TemperatureProcessor* p = panel->getProcessor();
    EXPECT_EQ(p->kelvin, 6500);
    EXPECT_EQ(p->strength, 0.5);
    load(panel, {{"kelvin", "5000"}, {"strength", "42.5"}});
    EXPECT_EQ(p->kelvin, 5000);
    EXPECT_EQ(p->strength, 0.5);
    load(panel, {{"kelvin", "500"}, {"strength", "80"}});
    EXPECT_EQ(p->kelvin, 1000);
    EXPECT_DOUBLE_EQ(p->strength, 0.8);

    // The slider moves in steps of 100 kelvin; a typed value stays as typed.
    SliderNumberCtrl* kelvin = panel->getKelvinCtrl();
    const double dragged = kelvin->getSlider()->snapValue(0.1234);
    // No remainder means that the snapped value is a multiple of 100.
    EXPECT_EQ(std::fmod(dragged, 100.0), 0.0) << dragged;
    wxTextCtrl* field = kelvin->getNumberCtrl()->getTextCtrl();
    field->SetValue("6543");
    // The field gets no real focus to lose here, so the event that ends the typing is sent by
    // hand.
    wxFocusEvent leave(wxEVT_KILL_FOCUS, field->GetId());
    leave.SetEventObject(field);
    field->GetEventHandler()->ProcessEvent(leave);
    pumpEvents();
    // 6543 is no multiple of 100, so the slider's steps were not applied to the typed value.
    EXPECT_EQ(p->kelvin, 6543);
    EXPECT_EQ(*settingsOf(panel).find("kelvin"), "6543");
}

// The temperature sets one of two channels by its sign: above 0 it raises red, below 0 it raises
// blue by the same amount, so -40 gives blue 0.4 and red 0. The tint goes to green with its sign
// kept.
TEST_F(TonePanelTest, TemperatureTintTurnsIntoChannelShiftsAndNegativeTemperaturesCool)
{
    TemperatureTintJobPanel* panel = create<TemperatureTintJobPanel>();
    const ColorBalanceProcessor* p = panel->getProcessor();
    const struct
    {
        wxString temperature;
        wxString tint;
        double red;
        double green;
        double blue;
    } cases[] = {
        {"0", "0", 0.0, 0.0, 0.0},
        {"30", "0", 0.3, 0.0, 0.0},
        // Cooler raises blue.
        {"-40", "25", 0.0, 0.25, 0.4},
        {"-100", "-100", 0.0, -1.0, 1.0},
        {"250", "150", 1.0, 1.0, 0.0},
    };
    // One panel takes all rows, so a change of sign must also clear the other channel: the red 0.3
    // of the second row has to be 0 again in the third.
    for (const auto& c : cases) {
        load(panel, {{"temperature", c.temperature}, {"tint", c.tint}});
        EXPECT_DOUBLE_EQ(p->red, c.red) << c.temperature;
        EXPECT_DOUBLE_EQ(p->green, c.green) << c.tint;
        EXPECT_DOUBLE_EQ(p->blue, c.blue) << c.temperature;
        // One field from each tonal range is sampled. The shifts go into the overall channels, and
        // the ranges stay at 0.
        for (double tone : {p->lowRed, p->midGreen, p->highBlue}) {
            EXPECT_EQ(tone, 0.0);
        }
        EXPECT_FALSE(p->preserveLum);
    }
}

TEST_F(TonePanelTest, VibranceTakesWholePercents)
{
    VibranceJobPanel* panel = create<VibranceJobPanel>();
    const VibranceProcessor* p = panel->getProcessor();
    load(panel, {{"vibrance", "35"}, {"saturation", "-20"}});
    EXPECT_DOUBLE_EQ(p->vibrance, 0.35);
    EXPECT_DOUBLE_EQ(p->saturation, -0.2);
    // The fraction is refused and leaves the 0.35 from the load before, while -250 is held to -100
    // percent.
    load(panel, {{"vibrance", "12.5"}, {"saturation", "-250"}});
    EXPECT_DOUBLE_EQ(p->vibrance, 0.35);
    EXPECT_DOUBLE_EQ(p->saturation, -1.0);
}

namespace {

// Settings off every default of the nine tone jobs.
const JobSettingsRow toneJobs[] = {
    {"levels", {{"inLow", "12.500000"}, {"inHigh", "80.000000"}, {"gamma", "0.700000"}, {"outHigh", "90.000000"}}},
    {"exposure", {{"exposure", "45"}, {"gamma", "1.500000"}}},
    {"contrastAuto", {{"clip", "3.500000"}}},
    {"colorAuto", {{"clip", "0.500000"}}},
    {"gammaAuto", {{"enabled", "0"}}},
    {"colorBalance", {{"lowRed", "-15"}, {"midBlue", "33"}, {"highGreen", "-7"}, {"preserveLum", "1"}}},
    {"temperature", {{"kelvin", "4800"}, {"strength", "65"}}},
    {"temperatureTint", {{"temperature", "-25"}, {"tint", "10"}}},
    {"vibrance", {{"vibrance", "-40"}, {"saturation", "15"}}},
};

// Works on whole job lists and not on single panels, so it builds on JobListTest.
class ToneJobListTest : public JobListTest
{
};

} // namespace

// A value that equals its default would look right even if it were lost, so the rows use other
// values. Automatic gamma has no setting but its state and is therefore switched off.
TEST_F(ToneJobListTest, EveryToneJobRoundTripsThroughTheJobListFileAndTheWorkspace)
{
    // The helper takes a vector, so the array is copied into one.
    expectJobsToRoundTrip(std::vector<JobSettingsRow>(std::begin(toneJobs), std::end(toneJobs)));
}
