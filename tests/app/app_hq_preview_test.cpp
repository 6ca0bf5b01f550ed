// SPDX-License-Identifier: GPL-3.0-or-later
#include <chrono>

#include <gtest/gtest.h>

#include "gui/preview/PreviewerZoomDialog.h"
#include "support/app_test_support.h"

using namespace std::chrono_literals;

namespace {

// Tests when ID_HQ_PREVIEWER is enabled and what it shows. The fixture queues two photos and puts
// a brightness job in the list; the tests then change the selection through select(), which lets
// pending events run before enabled() is asked. The second test sends the command as a menu event
// and compares the images of the zoom dialog with the same change computed directly.
class HqPreviewerCommandTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_frame = wxGetApp().getOrCreateMainFrame();
        m_frame->addImages(pathArray({writePhoto(m_dir, "a.png", 64, 48), writePhoto(m_dir, "b.png", 64, 48)}));
        ASSERT_TRUE(m_frame->appendJob(findJobType("brightnessContrast"), true));
        setJobSetting(m_frame->getJobsPanel()->getJobPage(0)->getGlobalPanel(), "brightness", "25");
        pumpFor(50ms);
    }
    bool enabled() const { return m_frame->isCommandEnabled(CommandIds::ID_HQ_PREVIEWER); }
    wxListCtrl* queue() const { return m_frame->getInputPanel()->listCtrl; }
    void select(long row, bool on)
    {
        // The mask limits the change to the selected state of this row, so other rows keep theirs
        // and two can be selected at once.
        queue()->SetItemState(row, on ? wxLIST_STATE_SELECTED : 0, wxLIST_STATE_SELECTED);
        pumpFor(20ms);
    }

    FramesCleanup m_cleanup;
    MessageBoxAnswers m_answers;
    TempDir m_dir;
    MainFrame* m_frame = nullptr;
};

} // namespace

TEST_F(HqPreviewerCommandTest, TheCommandIsEnabledExactlyWhileAQueueRowIsSelected)
{
    // The queue selects the last image added.
    EXPECT_TRUE(enabled());
    select(1, false);
    EXPECT_FALSE(enabled());
    select(0, true);
    EXPECT_TRUE(enabled());
    select(1, true);
    select(0, false);
    EXPECT_TRUE(enabled()) << "one of two selected rows deselected";
    select(1, false);
    EXPECT_FALSE(enabled());
    select(1, true);
    EXPECT_TRUE(enabled());
    // Row 1 is the selected one: its removal must disable the command without any deselection by
    // the user.
    m_frame->getInputPanel()->listCtrl->DeleteItem(1);
    pumpFor(50ms);
    EXPECT_FALSE(enabled()) << "the selected row went";
    select(0, true);
    m_frame->clearQueue();
    pumpFor(50ms);
    EXPECT_FALSE(enabled());
}

TEST_F(HqPreviewerCommandTest, TheCommandShowsTheSelectedImageAtFullSizeThroughTheJobList)
{
    select(1, true);
    wxCommandEvent command(wxEVT_MENU, CommandIds::ID_HQ_PREVIEWER);
    m_frame->ProcessWindowEvent(command);
    PreviewerZoomDialog* zoom = m_frame->getPreviewerPanel()->getZoomDialog();
    ASSERT_NE(zoom, nullptr);
    EXPECT_TRUE(zoom->IsShown());
    Image* before = zoom->getBeforeImages().front().get();
    Image* after = zoom->getAfterImages().front().get();
    EXPECT_EQ(before->magick().columns(), 64u);
    EXPECT_EQ(toUtf8(before->file().GetFullName()), "b.png");
    // A copy, so that the expected change does not alter the image the dialog shows.
    Magick::Image expected(before->magick());
    expected.brightnessContrast(25.0, 0.0);
    // Allows a channel to differ by up to 1.0 instead of asking for equal pixels.
    EXPECT_LE(maxChannelDifference(after->magick(), expected), 1.0);
    EXPECT_TRUE(m_answers.shown().empty());
}
