// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "gui/jobs/panels/BrightnessContrastJobPanel.h"
#include "gui/controls/SliderNumberCtrl.h"
#include "support/control_test_support.h"
#include "support/panel_test_support.h"
#include "processors/brightness_contrast.h"

namespace {

// Tests the brightness and contrast panel in both directions: settings loaded into the sliders and
// the processor, and sliders stored back into settings. SetUp builds the panel on the parent that
// ControlTest provides and starts counting its change events in m_changes. Sliders work in whole
// steps up to 100, and the processor holds the same values divided by 100.
class BrightnessContrastPanelTest : public ControlTest
{
protected:
    void SetUp() override
    {
        ControlTest::SetUp();
        m_jobPanel = new BrightnessContrastJobPanel(m_panel, nullptr);
        m_jobPanel->SetSize(m_panel->FromDIP(wxSize(400, 600)));
        m_changes = 0;
        m_jobPanel->Bind(EVT_JOB_PANEL_CHANGED, [this](wxCommandEvent&) { ++m_changes; });
    }

    BrightnessContrastJobPanel* m_jobPanel = nullptr;
    int m_changes = 0;
};

} // namespace

TEST_F(BrightnessContrastPanelTest, NewPanelStoresTwoZerosAndItsProcessorHoldsThem)
{
    EXPECT_EQ(settingsOf(m_jobPanel), makeSettings({{"enabled", "1"}, {"brightness", "0"}, {"contrast", "0"}}));
    EXPECT_EQ(m_jobPanel->getProcessor()->brightness, 0.0);
    EXPECT_EQ(m_jobPanel->getProcessor()->contrast, 0.0);
    ASSERT_EQ(m_jobPanel->getProcessors().size(), 1u);
    EXPECT_EQ(m_jobPanel->getProcessors()[0], m_jobPanel->getProcessor());
    pumpEvents();
    EXPECT_EQ(m_changes, 0);
}

TEST_F(BrightnessContrastPanelTest, LoadingTakesWholeIntegersClampedToTheSliders)
{
    // Text that is not wholly an integer, such as "12.5" or "1e3", leaves the 10 set beforehand. A
    // leading space or plus sign is accepted, and -250 is limited to -100.
    const struct
    {
        wxString text;
        double brightness;
    } cases[] = {{"12.5", 10}, {"12abc", 10}, {"", 10}, {" 40", 40}, {"-250", -100}, {"1e3", 10}, {"+7", 7}};
    for (const auto& c : cases) {
        // Every case starts from 10 again, so a refused text shows as 10 and not as the value of
        // the case before.
        m_jobPanel->setSettings(makeSettings({{"brightness", "10"}}));
        // Keys must match exactly: "Contrast" with a capital and the foreign "width" are passed
        // over, so the contrast stays 0.
        m_jobPanel->setSettings(makeSettings({{"brightness", c.text}, {"Contrast", "50"}, {"width", "3"}}));
        EXPECT_EQ(m_jobPanel->getBrightnessCtrl()->getValue(), c.brightness) << c.text;
        EXPECT_DOUBLE_EQ(m_jobPanel->getProcessor()->brightness, c.brightness / 100) << c.text;
        EXPECT_EQ(m_jobPanel->getContrastCtrl()->getValue(), 0) << c.text;
    }
}

TEST_F(BrightnessContrastPanelTest, ProcessorFollowsTheSlidersAndSettingsStoreThem)
{
    pumpEvents();
    m_jobPanel->getBrightnessCtrl()->setValue(37);
    m_jobPanel->getContrastCtrl()->setValue(-55);
    pumpEvents();
    EXPECT_DOUBLE_EQ(m_jobPanel->getProcessor()->brightness, 0.37);
    EXPECT_DOUBLE_EQ(m_jobPanel->getProcessor()->contrast, -0.55);
    // One change is reported for each slider that was set.
    EXPECT_EQ(m_changes, 2);

    JobSettings stored = makeSettings({{"brightness", "5"}});
    // Keys already present are kept and only missing ones are filled in. The brightness stays "5"
    // although the slider stands at 37, while the contrast is added as "-55".
    m_jobPanel->getSettings(stored);
    EXPECT_EQ(stored, makeSettings({{"enabled", "1"}, {"brightness", "5"}, {"contrast", "-55"}}));
    EXPECT_EQ(*settingsOf(m_jobPanel).find("brightness"), "37");
}
