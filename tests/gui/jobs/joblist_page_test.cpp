// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <wx/checkbox.h>

#include "gui/jobs/panels/BrightnessContrastJobPanel.h"
#include "gui/controls/SliderNumberCtrl.h"
#include "main/processor.h"
#include "support/joblist_test_support.h"

namespace {

// Exercises the page of one brightness job beside a list of five images: which panel it shows, how
// overrides are made, moved, copied and dropped, and how many change events reach the window.
// SetUp adds the images before the job, keeps the page in m_page and then empties the recorded
// events, so that a test counts only what it causes itself. The tests drive the page through its
// real check boxes, found by label, or through its own methods. The brightness value serves as a
// mark that tells one panel from another.
class JobPageTest : public JobListTest
{
protected:
    void SetUp() override
    {
        JobListTest::SetUp();
        m_frame->addImages(5);
        ASSERT_TRUE(m_jobs->appendNewJob(brightnessType, true));
        m_page = m_jobs->getJobPage(0);
        m_frame->takeEvents();
    }

    wxCheckBox* box(const wxString& label) const
    {
        // Searches exactly two levels down, the children of the page's children. A box placed
        // straight on the page or nested deeper would not be found, and the result would be null.
        for (wxWindow* window : m_page->GetChildren()) {
            for (wxWindow* child : window->GetChildren()) {
                wxCheckBox* check = dynamic_cast<wxCheckBox*>(child);
                if (check != nullptr && check->GetLabel() == label) {
                    return check;
                }
            }
        }
        return nullptr;
    }

    void click(wxCheckBox* check, bool value)
    {
        // SetValue changes the tick without sending an event, so the event a user's click would
        // cause is built by hand and processed before this method returns.
        check->SetValue(value);
        wxCommandEvent event(wxEVT_CHECKBOX, check->GetId());
        event.SetEventObject(check);
        event.SetInt(value ? 1 : 0);
        check->GetEventHandler()->ProcessEvent(event);
    }

    // Taking the events also empties the record, so the counts of other event types are lost with
    // this call. Indexing the map gives 0 for a type that was not recorded.
    int pageEvents() { return m_frame->takeEvents()[EVT_JOB_PAGE_CHANGED]; }

    static double brightness(JobPanel* panel)
    {
        // The cast is unchecked and holds only for brightness panels, the type of job that SetUp
        // appends.
        return static_cast<BrightnessContrastJobPanel*>(panel)->getBrightnessCtrl()->getValue();
    }

    static void setBrightness(JobPanel* panel, double value)
    {
        // The number is cut to a whole one before it is stored as text, so 30 becomes "30" and a
        // fraction would be lost.
        panel->setSettings(makeSettings({{"brightness", wxString::Format("%ld", static_cast<long>(value))}}));
    }

    JobPage* m_page = nullptr;
};

} // namespace

TEST_F(JobPageTest, WithoutASelectedImageTheGlobalSettingsAreShownAndSwitched)
{
    wxCheckBox* enabled = box("Enabled");
    wxCheckBox* override = box("Override for image");
    ASSERT_NE(enabled, nullptr);
    ASSERT_NE(override, nullptr);
    EXPECT_EQ(m_page->getShownPanel(), m_page->getGlobalPanel());
    EXPECT_FALSE(override->IsEnabled());
    EXPECT_FALSE(override->GetValue());
    EXPECT_TRUE(enabled->IsEnabled());
    EXPECT_TRUE(enabled->GetValue());

    click(enabled, false);
    EXPECT_FALSE(m_page->getGlobalPanel()->isEnabled());
    EXPECT_EQ(pageEvents(), 1);
    // The hand-made event reaches the page although the box is disabled. With no image selected it
    // must not create a panel, not even for image 0.
    click(override, true);
    EXPECT_EQ(m_page->getImagePanel(0), nullptr);
}

TEST_F(JobPageTest, OverrideForTheSelectedImageStartsAsACopyAndGoesAgain)
{
    // Both the value 30 and the disabled state differ from a new panel's, so finding them in the
    // override proves a copy and not fresh defaults.
    setBrightness(m_page->getGlobalPanel(), 30);
    m_page->getGlobalPanel()->setEnabled(false);
    m_frame->takeEvents();
    m_frame->selectImage(2);
    pumpEvents();
    EXPECT_TRUE(box("Override for image")->IsEnabled());
    EXPECT_FALSE(box("Override for image")->GetValue());

    click(box("Override for image"), true);
    JobPanel* own = m_page->getImagePanel(2);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(m_page->getShownPanel(), own);
    EXPECT_TRUE(own->isOverride());
    EXPECT_EQ(brightness(own), 30);
    EXPECT_FALSE(own->isEnabled());
    EXPECT_TRUE(box("Override for image")->GetValue());
    // One from the switch, one from the new panel receiving its settings.
    EXPECT_EQ(pageEvents(), 2);

    // The Enabled box now acts on the shown panel, which is the override. The global panel keeps
    // the disabled state it was given above.
    click(box("Enabled"), true);
    EXPECT_TRUE(own->isEnabled());
    EXPECT_FALSE(m_page->getGlobalPanel()->isEnabled());
    EXPECT_EQ(m_page->panelFor(2), own);
    EXPECT_EQ(m_page->panelFor(1), m_page->getGlobalPanel());
    // An index of -1 stands for no image and leads to the global panel.
    EXPECT_EQ(m_page->panelFor(-1), m_page->getGlobalPanel());
    m_frame->takeEvents();

    click(box("Override for image"), false);
    EXPECT_EQ(m_page->getImagePanel(2), nullptr);
    EXPECT_EQ(m_page->getShownPanel(), m_page->getGlobalPanel());
    EXPECT_EQ(pageEvents(), 1);
    // The override is already gone, so dropping it again changes nothing and posts nothing.
    m_page->setOverride(2, false);
    EXPECT_EQ(pageEvents(), 0);
}

TEST_F(JobPageTest, OverridesFollowTheirImagesThroughTheQueue)
{
    m_page->setOverride(1, true);
    setBrightness(m_page->getImagePanel(1), 11);
    m_page->setOverride(3, true);
    setBrightness(m_page->getImagePanel(3), 33);
    m_frame->takeEvents();

    // A row inserted at 0 pushes the others down by one: the override marked 11 goes from 1 to 2
    // and the one marked 33 from 3 to 4.
    m_frame->list()->InsertItem(0, "new.jpg");
    EXPECT_EQ(m_page->getSlotCount(), 6);
    EXPECT_EQ(m_page->getImagePanel(1), nullptr);
    EXPECT_EQ(brightness(m_page->getImagePanel(2)), 11);
    EXPECT_EQ(brightness(m_page->getImagePanel(4)), 33);

    // Row 2 now holds the image marked 11, so its override goes with it, and the one marked 33
    // moves from 4 back to 3.
    m_frame->list()->DeleteItem(2);
    EXPECT_EQ(m_page->getSlotCount(), 5);
    EXPECT_EQ(brightness(m_page->getImagePanel(3)), 33);
    for (int i : {0, 1, 2, 4}) {
        EXPECT_EQ(m_page->getImagePanel(i), nullptr) << i;
    }

    m_frame->list()->DeleteAllItems();
    EXPECT_EQ(m_page->getSlotCount(), 0);
    EXPECT_EQ(pageEvents(), 0);
    EXPECT_EQ(m_page->getShownPanel(), m_page->getGlobalPanel());
}

TEST_F(JobPageTest, DeletingTheSelectedImageShowsTheGlobalPanelAgain)
{
    m_frame->selectImage(4);
    pumpEvents();
    m_page->setOverride(4, true);
    ASSERT_EQ(m_page->getShownPanel(), m_page->getImagePanel(4));
    // Nothing is pumped between the deletion and the next two checks, so the page has to change
    // panels while the row is being deleted.
    m_frame->list()->DeleteItem(4);
    EXPECT_EQ(m_page->getShownPanel(), m_page->getGlobalPanel());
    EXPECT_TRUE(m_page->getGlobalPanel()->IsShown());
    pumpEvents();
    // No deselection comes for a deleted row; the page has followed anyway.
    EXPECT_FALSE(box("Override for image")->IsEnabled());
}

TEST_F(JobPageTest, ResetGivesDefaultsAndDropsEveryOverride)
{
    setBrightness(m_page->getGlobalPanel(), 40);
    m_page->setOverride(0, true);
    m_page->setOverride(2, true);
    m_frame->takeEvents();

    m_page->reset();
    EXPECT_EQ(brightness(m_page->getGlobalPanel()), 0);
    for (int i = 0; i < m_page->getSlotCount(); ++i) {
        EXPECT_EQ(m_page->getImagePanel(i), nullptr) << i;
    }
    // Three fits one event for the global panel's return to defaults and one for each of the two
    // dropped overrides.
    EXPECT_EQ(pageEvents(), 3);
}

TEST_F(JobPageTest, CloneCarriesSettingsAndKeepsInactiveOverridesInactive)
{
    setBrightness(m_page->getGlobalPanel(), 10);
    m_page->setOverride(1, true);
    setBrightness(m_page->getImagePanel(1), 21);
    JobDescription inactive;
    inactive.typeId = "brightnessContrast";
    // The false flag makes the override inactive: its panel exists and holds 43, but does not
    // apply to the image.
    inactive.overrides[3] = JobOverride{makeSettings({{"brightness", "43"}}), false};
    // The description names neither global settings nor image 1, and the clone below still shows
    // 10 and 21, so applying it leaves both as they were.
    m_page->apply(inactive);
    ASSERT_NE(m_page->getImagePanel(3), nullptr);
    ASSERT_FALSE(m_page->getImagePanel(3)->isOverride());

    JobPage* copy = m_page->clone();
    EXPECT_EQ(brightness(copy->getGlobalPanel()), 10);
    ASSERT_NE(copy->getImagePanel(1), nullptr);
    EXPECT_TRUE(copy->getImagePanel(1)->isOverride());
    EXPECT_EQ(brightness(copy->getImagePanel(1)), 21);
    ASSERT_NE(copy->getImagePanel(3), nullptr);
    EXPECT_FALSE(copy->getImagePanel(3)->isOverride());
    EXPECT_EQ(brightness(copy->getImagePanel(3)), 43);
    // panelFor passes over an inactive override, so image 3 is served by the global panel.
    EXPECT_EQ(copy->panelFor(3), copy->getGlobalPanel());
    EXPECT_EQ(copy->describe().overrides.size(), 2u);
    copy->Destroy();
}

TEST_F(JobPageTest, ProcessorsAreThoseOfThePanelThatAppliesNamedAfterTheJob)
{
    m_page->setOverride(2, true);
    const std::vector<Processor*> global = m_page->getProcessors(-1);
    const std::vector<Processor*> own = m_page->getProcessors(2);
    // The sizes are asserted because the first elements are read below.
    ASSERT_EQ(global.size(), 1u);
    ASSERT_EQ(own.size(), 1u);
    EXPECT_EQ(global[0], m_page->getGlobalPanel()->getProcessors()[0]);
    EXPECT_EQ(own[0], m_page->getImagePanel(2)->getProcessors()[0]);
    EXPECT_EQ(m_page->getProcessors(1), global);
    EXPECT_EQ(own[0]->name(), "Brightness/Contrast");
}
