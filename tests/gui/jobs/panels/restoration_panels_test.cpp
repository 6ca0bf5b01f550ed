// SPDX-License-Identifier: GPL-3.0-or-later
#include <functional>
#include <string>

#include <gtest/gtest.h>
#include <wx/checkbox.h>

#include "gui/controls/NumberCtrl.h"
#include "gui/controls/SliderNumberCtrl.h"
#include "gui/jobs/JobRegistry.h"
#include "gui/jobs/panels/AutoDenoiseJobPanel.h"
#include "gui/jobs/panels/AutoSharpenJobPanel.h"
#include "gui/jobs/panels/DenoiseJobPanel.h"
#include "gui/jobs/panels/FixNegativeJobPanel.h"
#include "gui/jobs/panels/SharpenJobPanel.h"
#include "main/platform.h"
#include "processors/auto_denoise.h"
#include "processors/denoise.h"
#include "processors/fix_negative.h"
#include "processors/sharpen.h"
#include "support/control_test_support.h"
#include "support/panel_test_support.h"
#include "support/settings_panel_test.h"
#include "support/slider_facts.h"

namespace {

using RestorationPanelTest = SettingsPanelTest;

// Increments of 0 are the control's own: a hundredth and a tenth of the range.
const SliderFacts restorationSliders[] = {
    {"denoise", slider(&DenoiseJobPanel::getThresholdCtrl), "Threshold (%)", 0, 100, "5.0", 1, 10},
    {"denoise", slider(&DenoiseJobPanel::getSoftnessCtrl), "Softness (%)", 0, 100, "0.0", 1, 10},
    {"denoiseAuto", slider(&AutoDenoiseJobPanel::getStrengthCtrl), "Strength (%)", 0, 300, "100", 1, 10},
    {"denoiseAuto", slider(&AutoDenoiseJobPanel::getRadiusCtrl), "Noise Radius (pixels)", 0, 5, "2.0", 0.1, 1},
    {"sharpenAuto", slider(&AutoSharpenJobPanel::getStrengthCtrl), "Strength (%)", 0, 300, "100.0", 1, 10},
    {"sharpen", slider(&SharpenJobPanel::getAmountCtrl), "Amount (%)", 0, 1000, "100.0", 10, 100},
    {"sharpen", slider(&SharpenJobPanel::getRadiusCtrl), "Radius (pixels)", 0, 10, "1.5", 1, 10},
    {"sharpen", slider(&SharpenJobPanel::getThresholdCtrl), "Threshold (%)", 0, 100, "0.0", 1, 10},
    {"fixNegative", slider(&FixNegativeJobPanel::getGammaCtrl), "Gamma Correction", 0.01, 9.99, "2.15", 0.0998,
     0.998},
};

} // namespace

// Each table row gets a fresh panel, even when several rows name the same type, so one slider's
// check cannot affect the next. Creating and inspecting the panels must not count as a change.
TEST_F(RestorationPanelTest, SlidersHaveTheirLabelsRangesDecimalsAndIncrements)
{
    for (const SliderFacts& facts : restorationSliders) {
        JobPanel* panel = create<JobPanel>(facts.typeId);
        expectSliderFacts(facts, panel);
        panel->Destroy();
    }
    EXPECT_EQ(m_changes, 0);
}

// Compares three views of a new panel: the stored text, the processor's value in its own unit and,
// for some, the label. Stored numbers have six decimals and stay in the control's unit, so a
// strength of "100.000000" is 1.0 in the processor.
TEST_F(RestorationPanelTest, NewPanelsStoreTheirDefaultsAndTheirProcessorsHoldThem)
{
    DenoiseJobPanel* denoise = create<DenoiseJobPanel>("denoise");
    EXPECT_EQ(settingsOf(denoise), makeSettings({{"enabled", "1"}, {"threshold", "5.000000"}, {"softness", "0.000000"}}));
    // The panel's 5 %, not the processor's own 0.04.
    EXPECT_DOUBLE_EQ(denoise->getProcessor()->threshold, 0.05);
    EXPECT_EQ(denoise->getProcessor()->softness, 0.0);

    AutoDenoiseJobPanel* autoDenoise = create<AutoDenoiseJobPanel>("denoiseAuto");
    EXPECT_EQ(settingsOf(autoDenoise),
              makeSettings({{"enabled", "1"}, {"strength", "100.000000"}, {"radius", "2.000000"}}));
    EXPECT_EQ(autoDenoise->getProcessor()->strength, 1.0);
    EXPECT_EQ(autoDenoise->getProcessor()->radius, 2.0);

    AutoSharpenJobPanel* autoSharpen = create<AutoSharpenJobPanel>("sharpenAuto");
    EXPECT_EQ(settingsOf(autoSharpen), makeSettings({{"enabled", "1"}, {"amount", "100.000000"}, {"onlyEdges", "0"}}));
    EXPECT_TRUE(autoSharpen->getProcessor()->autoDetect);
    // The weight depends on autoDetect: it is 3.0 here and 1.5 for the manual panel below,
    // although both processors have a radius of 1.5.
    EXPECT_EQ(autoSharpen->getProcessor()->weight(), 3.0);
    EXPECT_EQ(autoSharpen->getEdgesOnlyBox()->GetLabel(), "Apply to edges only");

    SharpenJobPanel* sharpen = create<SharpenJobPanel>("sharpen");
    EXPECT_EQ(settingsOf(sharpen), makeSettings({{"enabled", "1"},
                                                 {"amount", "100.000000"},
                                                 {"radius", "1.500000"},
                                                 {"threshold", "0.000000"},
                                                 {"onlyEdges", "0"}}));
    const SharpenProcessor* manual = sharpen->getProcessor();
    EXPECT_EQ(manual->amount, 1.0);
    EXPECT_EQ(manual->radius, 1.5);
    EXPECT_EQ(manual->threshold, 0.0);
    EXPECT_FALSE(manual->onlyEdges);
    EXPECT_FALSE(manual->autoDetect);
    EXPECT_EQ(manual->weight(), 1.5);
    EXPECT_EQ(sharpen->getEdgesOnlyBox()->GetLabel(), "Apply to edges only");

    FixNegativeJobPanel* fixNegative = create<FixNegativeJobPanel>("fixNegative");
    EXPECT_EQ(settingsOf(fixNegative), makeSettings({{"enabled", "1"}, {"gamma", "2.150000"}}));
    EXPECT_EQ(fixNegative->getProcessor()->useGamma, 1.0);
    // Gamma is passed on without scaling, so an exact comparison holds. The threshold of 5 / 100
    // above is compared with EXPECT_DOUBLE_EQ, which allows for rounding.
    EXPECT_EQ(fixNegative->getProcessor()->gamma, 2.15);

    // Lets queued events run first, so a notification that was merely delayed would still be
    // counted.
    pumpEvents();
    EXPECT_EQ(m_changes, 0);
}

// Sets the controls of all five panels, then checks every processor after one last round of
// events. Percentages are divided by 100, so 40 gives 0.4 and 250 gives 2.5, while pixels and
// gamma go through unchanged.
TEST_F(RestorationPanelTest, ProcessorsFollowTheControlsInTheirUnits)
{
    DenoiseJobPanel* denoise = create<DenoiseJobPanel>("denoise");
    denoise->getThresholdCtrl()->setValue(40);
    denoise->getSoftnessCtrl()->setValue(25);
    AutoDenoiseJobPanel* autoDenoise = create<AutoDenoiseJobPanel>("denoiseAuto");
    autoDenoise->getStrengthCtrl()->setValue(250);
    autoDenoise->getRadiusCtrl()->setValue(3.5);
    SharpenJobPanel* sharpen = create<SharpenJobPanel>("sharpen");
    sharpen->getAmountCtrl()->setValue(250);
    sharpen->getRadiusCtrl()->setValue(4);
    sharpen->getThresholdCtrl()->setValue(5);
    tick(sharpen->getEdgesOnlyBox(), true);
    AutoSharpenJobPanel* autoSharpen = create<AutoSharpenJobPanel>("sharpenAuto");
    autoSharpen->getStrengthCtrl()->setValue(180);
    tick(autoSharpen->getEdgesOnlyBox(), true);
    FixNegativeJobPanel* fixNegative = create<FixNegativeJobPanel>("fixNegative");
    fixNegative->getGammaCtrl()->setValue(1.8);
    pumpEvents();

    EXPECT_DOUBLE_EQ(denoise->getProcessor()->threshold, 0.4);
    EXPECT_DOUBLE_EQ(denoise->getProcessor()->softness, 0.25);
    EXPECT_DOUBLE_EQ(autoDenoise->getProcessor()->strength, 2.5);
    EXPECT_DOUBLE_EQ(autoDenoise->getProcessor()->radius, 3.5);
    EXPECT_DOUBLE_EQ(sharpen->getProcessor()->amount, 2.5);
    EXPECT_DOUBLE_EQ(sharpen->getProcessor()->radius, 4.0);
    EXPECT_DOUBLE_EQ(sharpen->getProcessor()->threshold, 0.05);
    EXPECT_TRUE(sharpen->getProcessor()->onlyEdges);
    EXPECT_DOUBLE_EQ(autoSharpen->getProcessor()->amount, 1.8);
    EXPECT_TRUE(autoSharpen->getProcessor()->onlyEdges);
    EXPECT_EQ(*settingsOf(autoSharpen).find("onlyEdges"), "1");
    EXPECT_DOUBLE_EQ(fixNegative->getProcessor()->gamma, 1.8);
    EXPECT_EQ(fixNegative->getProcessor()->useGamma, 1.0);
    // One notification per edit: two for denoise, two for automatic denoise, four for sharpen with
    // its box, two for automatic sharpen with its box and one for gamma.
    EXPECT_EQ(m_changes, 11);

    // The automatic panel leaves what the processor measures itself alone.
    const SharpenProcessor* automatic = autoSharpen->getProcessor();
    // These values must hold even after strength and the edges box were changed, so the panel may
    // write amount and onlyEdges but not these fields.
    EXPECT_EQ(automatic->radius, 1.5);
    EXPECT_EQ(automatic->sigma, -1.0);
    EXPECT_EQ(automatic->threshold, 0.0);
    EXPECT_EQ(automatic->autoDetectBorder, 0.2);
    EXPECT_TRUE(automatic->autoDetect);
}

// Texts are loaded by their control's decimals and clamped into its range,
// also where the control lets a typed value past its end.
TEST_F(RestorationPanelTest, LoadedValuesAreRoundedToTheDecimalsAndClamped)
{
    AutoDenoiseJobPanel* autoDenoise = create<AutoDenoiseJobPanel>("denoiseAuto");
    // 450 is above the slider's end of 300, so 300 is shown and the processor gets 3.0.
    autoDenoise->setSettings(makeSettings({{"strength", "450"}}));
    EXPECT_EQ(shown(autoDenoise->getStrengthCtrl()), "300");
    EXPECT_DOUBLE_EQ(autoDenoise->getProcessor()->strength, 3.0);
    // The strength control has no decimals, so 55.4 becomes 55 before it is divided, giving 0.55
    // and not 0.554.
    autoDenoise->setSettings(makeSettings({{"strength", "55.4"}}));
    EXPECT_EQ(shown(autoDenoise->getStrengthCtrl()), "55");
    EXPECT_DOUBLE_EQ(autoDenoise->getProcessor()->strength, 0.55);

    FixNegativeJobPanel* fixNegative = create<FixNegativeJobPanel>("fixNegative");
    // With two decimals 2.456 rounds to 2.46, and the processor gets the rounded number, not the
    // loaded one.
    fixNegative->setSettings(makeSettings({{"gamma", "2.456"}}));
    EXPECT_EQ(shown(fixNegative->getGammaCtrl()), "2.46");
    EXPECT_DOUBLE_EQ(fixNegative->getProcessor()->gamma, 2.46);
    // The range starts at 0.01, so a stored 0 is raised to that and a gamma of zero never reaches
    // the processor from here.
    fixNegative->setSettings(makeSettings({{"gamma", "0"}}));
    EXPECT_DOUBLE_EQ(fixNegative->getProcessor()->gamma, 0.01);

    SharpenJobPanel* sharpen = create<SharpenJobPanel>("sharpen");
    // Each row loads a single key into the same panel and reads that key back. Numbers stop at the
    // nearer end of their range, and for the box both "2" and "yes" are stored as "1".
    const struct
    {
        const char* key;
        const char* text;
        const char* stored;
    } cases[] = {
        {"amount", "5000", "1000.000000"},  {"amount", "-20", "0.000000"}, {"radius", "1e9", "10.000000"},
        {"threshold", "150", "100.000000"}, {"onlyEdges", "2", "1"},       {"onlyEdges", "yes", "1"},
    };
    for (const auto& c : cases) {
        sharpen->setSettings(makeSettings({{c.key, c.text}}));
        EXPECT_EQ(*settingsOf(sharpen).find(c.key), c.stored) << c.key << " " << c.text;
    }
    // Keys missing from a load keep their values: amount is still 0 from the "-20" row and radius
    // still 10 from "1e9", although later rows named other keys. The threshold of 100 % is 1.0.
    EXPECT_DOUBLE_EQ(sharpen->getProcessor()->amount, 0.0);
    EXPECT_DOUBLE_EQ(sharpen->getProcessor()->radius, 10.0);
    EXPECT_DOUBLE_EQ(sharpen->getProcessor()->threshold, 1.0);
}

// The amount and radius fields keep a typed value beyond their sliders'
// ends; the processor gets it no further than its own limits.
TEST_F(RestorationPanelTest, SharpenValuesTypedBeyondTheProcessorsLimitsReachItAtThem)
{
    SharpenJobPanel* sharpen = create<SharpenJobPanel>("sharpen");
    // Writes to the text field directly, as typing would, since the sliders end at 1000 and 10. An
    // amount of 1500 is 15.0 for the processor and a radius of 12 stays 12.0, both still within
    // its limits.
    sharpen->getAmountCtrl()->getNumberCtrl()->getTextCtrl()->SetValue("1500");
    sharpen->getRadiusCtrl()->getNumberCtrl()->getTextCtrl()->SetValue("12");
    pumpEvents();
    tick(sharpen->getEdgesOnlyBox(), true);
    EXPECT_DOUBLE_EQ(sharpen->getProcessor()->amount, 15.0);
    EXPECT_DOUBLE_EQ(sharpen->getProcessor()->radius, 12.0);

    // 60000 % would be 600 and is held at 500, and a radius of 2000 is held at 1000. Here it is
    // the processor's limits that apply, not the slider ends.
    sharpen->getAmountCtrl()->getNumberCtrl()->getTextCtrl()->SetValue("60000");
    sharpen->getRadiusCtrl()->getNumberCtrl()->getTextCtrl()->SetValue("2000");
    pumpEvents();
    // Clears the box set in the first half, so this is again a real change of state, and the
    // limited values must hold after it.
    tick(sharpen->getEdgesOnlyBox(), false);
    EXPECT_DOUBLE_EQ(sharpen->getProcessor()->amount, 500.0);
    EXPECT_DOUBLE_EQ(sharpen->getProcessor()->radius, 1000.0);
}
