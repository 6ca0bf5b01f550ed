// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/choice.h>

#include "gui/controls/GSlider.h"
#include "gui/controls/SliderNumberCtrl.h"
#include "gui/jobs/panels/InfraredCleanJobPanel.h"
#include "main/processor_manager.h"
#include "processors/infrared_clean.h"
#include "support/control_test_support.h"
#include "support/fixtures.h"
#include "support/panel_test_support.h"

namespace {

// Checks that the infrared cleaning panel, its stored settings and its processor stay in step.
// SetUp builds a fresh panel per test and counts its change events in m_changes. The two helpers
// play a user's action by setting the control and then sending the event by hand, because wx sends
// none for a selection or tick made from code. The tests compare up to three views of one value:
// the control, the processor field and the text from settingsOf. The last test runs the panel's
// processor on a generated scan.
class InfraredCleanPanelTest : public ControlTest
{
protected:
    void SetUp() override
    {
        ControlTest::SetUp();
        m_jobPanel = new InfraredCleanJobPanel(m_panel, nullptr);
        m_jobPanel->SetSize(m_panel->FromDIP(wxSize(400, 600)));
        m_changes = 0;
        // Bound after construction, so an event handled while the panel is being built is not
        // counted, but one still waiting in the queue would be.
        m_jobPanel->Bind(EVT_JOB_PANEL_CHANGED, [this](wxCommandEvent&) { ++m_changes; });
    }

    // As the user picks an item: the selection, then the choice's event.
    void choose(int index)
    {
        wxChoice* choice = m_jobPanel->getQualityChoice();
        choice->SetSelection(index);
        wxCommandEvent event(wxEVT_CHOICE, choice->GetId());
        event.SetEventObject(choice);
        event.SetInt(index);
        choice->GetEventHandler()->ProcessEvent(event);
    }

    void tick(bool on)
    {
        wxCheckBox* box = m_jobPanel->getShowMaskBox();
        box->SetValue(on);
        wxCommandEvent event(wxEVT_CHECKBOX, box->GetId());
        event.SetEventObject(box);
        event.SetInt(on ? 1 : 0);
        box->GetEventHandler()->ProcessEvent(event);
    }

    InfraredCleanJobPanel* m_jobPanel = nullptr;
    int m_changes = 0;
};

} // namespace

TEST_F(InfraredCleanPanelTest, NewPanelRunsGoodQualityAtSixteenPercent)
{
    EXPECT_EQ(settingsOf(m_jobPanel),
              makeSettings({{"enabled", "1"}, {"threshold", "16.000000"}, {"quality", "good"}, {"showMask", "0"}}));
    const InfraredCleanProcessor* processor = m_jobPanel->getProcessor();
    // The slider counts in percent and the processor in fractions, so 16 becomes 16 / 100 = 0.16.
    EXPECT_DOUBLE_EQ(processor->clip, 0.16);
    // The processor's code is the list index plus 2: Lite 0 gives 2, Good 1 gives 3 and Best 2
    // gives 4.
    EXPECT_EQ(processor->quality, 3);
    EXPECT_FALSE(processor->showMask);
    // The in-painting parameters stay the processor's own.
    EXPECT_EQ(processor->windowRadius, 3);
    EXPECT_EQ(processor->limitSearchRadius, 60);
    EXPECT_EQ(processor->dissimilarityThreshold, 1.0);
    ASSERT_EQ(m_jobPanel->getProcessors().size(), 1u);
    // Any notification queued during construction must arrive before the count is read, or the
    // zero below would prove nothing.
    pumpEvents();
    EXPECT_EQ(m_changes, 0);
}

TEST_F(InfraredCleanPanelTest, HasTheThresholdSliderTheQualitiesAndTheMaskBox)
{
    SliderNumberCtrl* threshold = m_jobPanel->getThresholdCtrl();
    EXPECT_EQ(threshold->getLabel()->GetLabel(), "Threshold (%)");
    EXPECT_EQ(threshold->getSlider()->getMin(), 0);
    EXPECT_EQ(threshold->getSlider()->getMax(), 100);
    EXPECT_EQ(threshold->getValue(), 16.0);
    wxChoice* quality = m_jobPanel->getQualityChoice();
    ASSERT_EQ(quality->GetCount(), 3u);
    EXPECT_EQ(quality->GetString(0), "Lite");
    EXPECT_EQ(quality->GetString(1), "Good");
    EXPECT_EQ(quality->GetString(2), "Best");
    EXPECT_EQ(quality->GetSelection(), 1);
    EXPECT_EQ(m_jobPanel->getShowMaskBox()->GetLabel(), "Show mask");
    EXPECT_FALSE(m_jobPanel->getShowMaskBox()->GetValue());
}

TEST_F(InfraredCleanPanelTest, ProcessorFollowsEveryControlAndEachChangeNotifies)
{
    pumpEvents();
    m_jobPanel->getThresholdCtrl()->setValue(42.5);
    pumpEvents();
    choose(0);
    pumpEvents();
    tick(true);
    pumpEvents();
    const InfraredCleanProcessor* processor = m_jobPanel->getProcessor();
    EXPECT_DOUBLE_EQ(processor->clip, 0.425);
    EXPECT_EQ(processor->quality, 2);
    EXPECT_TRUE(processor->showMask);
    EXPECT_EQ(m_changes, 3);
    choose(2);
    // Read without pumping first: the processor must already be up to date when the choice's event
    // handler returns.
    EXPECT_EQ(processor->quality, 4);
    EXPECT_EQ(settingsOf(m_jobPanel),
              makeSettings({{"enabled", "1"}, {"threshold", "42.500000"}, {"quality", "best"}, {"showMask", "1"}}));
}

TEST_F(InfraredCleanPanelTest, LoadsEachKeyOnlyFromAWholeValueAndClampsTheThreshold)
{
    // The clip, quality and mask columns give the whole expected state, so a row also shows that
    // loading one key leaves the other two alone. 33.33 is rounded to 33.3 and gives 0.333, 250 is
    // held to 100 and gives 1.0, and "abc" leaves 16. A mask value of "2" counts as on because it
    // is a non-zero number, while "yes" is no number and changes nothing.
    const struct
    {
        const char* key;
        wxString text;
        double clip;
        int quality;
        bool showMask;
    } cases[] = {
        {"threshold", "33.33", 0.333, 3, false},
        {"threshold", "250", 1.0, 3, false},
        {"threshold", "-4", 0.0, 3, false},
        {"threshold", "abc", 0.16, 3, false},
        {"quality", "best", 0.16, 4, false},
        {"quality", "Best", 0.16, 3, false},
        {"quality", "lite", 0.16, 2, false},
        {"showMask", "2", 0.16, 3, true},
        {"showMask", "yes", 0.16, 3, false},
        {"showMask", "0", 0.16, 3, false},
    };
    const JobSettings defaults = settingsOf(m_jobPanel);
    for (const auto& c : cases) {
        // Resets what the previous row loaded; without it the "Best" row would still see the 4
        // left by "best".
        m_jobPanel->setSettings(defaults);
        m_jobPanel->setSettings(makeSettings({{c.key, c.text}}));
        const InfraredCleanProcessor* processor = m_jobPanel->getProcessor();
        EXPECT_NEAR(processor->clip, c.clip, 1e-12) << c.key << " " << c.text;
        EXPECT_EQ(processor->quality, c.quality) << c.key << " " << c.text;
        EXPECT_EQ(processor->showMask, c.showMask) << c.key << " " << c.text;
    }
    m_jobPanel->setSettings(makeSettings({{"threshold", "33.33"}}));
    EXPECT_EQ(m_jobPanel->getThresholdCtrl()->getValue(), 33.3);
}

// The preview runs the panel's processors on the reduced image with the
// simplified set: on a scan it cleans the same speck that the run cleans.
TEST_F(InfraredCleanPanelTest, PreviewAndRunCleanTheSameSpeck)
{
    TempDir folder;
    const std::string input = folder.file("scan.png");
    // The background's blue is 0x96, or 150 of 255. The circle drawn below has its centre at (450,
    // 300) and passes through (458, 300), which makes a radius of 8 pixels.
    Magick::Image scan(Magick::Geometry(900, 600), Magick::Color("#5a7896"));
    scan.matte(true);
    scan.draw(Magick::DrawableList{Magick::DrawableFillColor(Magick::Color(0, 0, 0, 65535)),
                                   Magick::DrawableStrokeColor(Magick::Color()),
                                   Magick::DrawableCircle(450, 300, 458, 300)});
    scan.write(input);

    ProcessorManager manager(input);
    manager.addProcessors(m_jobPanel->getProcessors());
    Image* result = nullptr;
    ASSERT_TRUE(manager.result(&result, true));
    ASSERT_EQ(manager.lastError(), "");
    Image* preview = nullptr;
    ASSERT_TRUE(manager.preview(&preview, true));
    Image* previewed = nullptr;
    // Step 0 is the panel's own processor, the single one that getProcessors returns.
    ASSERT_TRUE(manager.stepResult(&previewed, 0, true));

    const Magick::ColorRGB ran = result->magick().pixelColor(450, 300);
    // Carries the speck's centre over to the reduced image: at a scale of 0.5, (450, 300) would
    // become (225, 150). This holds because the step's result is as wide as the preview, as
    // checked below.
    const double x = 450 * manager.previewScale();
    const double y = 300 * manager.previewScale();
    const Magick::ColorRGB shown = previewed->magick().pixelColor(static_cast<ssize_t>(x), static_cast<ssize_t>(y));
    EXPECT_EQ(result->magick().columns(), 900u);
    EXPECT_EQ(previewed->magick().columns(), preview->magick().columns());
    // 150 / 255 is about 0.588, so both samples must lie between roughly 0.568 and 0.608 to count
    // as filled with the background.
    EXPECT_NEAR(ran.blue(), 0x96 / 255.0, 0.02);
    EXPECT_NEAR(shown.blue(), 0x96 / 255.0, 0.02);
}
