// SPDX-License-Identifier: GPL-3.0-or-later
// The main window as it first opens, with an empty configuration: every
// toolbar command in sight, and the settings panels of the job list shown
// whole, at that size and at the window's smallest.
#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/display.h>
#include <wx/toolbar.h>

#include "gui/base/ThemeColours.h"
#include "gui/jobs/JobsPanel.h"
#include "gui/jobs/panels/TextJobPanel.h"
#include "support/app_test_support.h"
#include "support/gui_wait.h"
#include "support/panel_look_support.h"
#include "support/picture_search.h"

using namespace std::chrono_literals;

namespace {

// A main window of the first start, its workspace started with a photo and
// the job types given, so that Process is enabled.
class FirstWindowTest : public testing::Test
{
protected:
    void SetUp() override { forgetWindowSettings(); }
    void TearDown() override { forgetWindowSettings(); }
    // The window's size and its view choices (the histogram takes room).
    static void forgetWindowSettings()
    {
        wxConfigBase::Get()->DeleteGroup("/Geometry");
        wxConfigBase::Get()->DeleteGroup("/View");
    }

    void open(const std::vector<std::string>& jobs)
    {
        m_frame = wxGetApp().getOrCreateMainFrame();
        m_frame->addImages(pathArray({writePhoto(m_dir, "a.png")}));
        for (const std::string& job : jobs) {
            ASSERT_TRUE(m_frame->appendJob(findJobType(job), true)) << job;
        }
        m_frame->Raise();
        pumpFor(200ms);
    }

    FramesCleanup m_cleanup;
    MessageBoxAnswers m_answers;
    TempDir m_dir;
    MainFrame* m_frame = nullptr;
};

// The windows of the kinds whose text is compared, below the window.
void collectTexts(wxWindow* window, std::vector<wxWindow*>& texts)
{
    for (wxWindow* child : window->GetChildren()) {
        if (dynamic_cast<wxCheckBox*>(child) != nullptr || dynamic_cast<wxChoice*>(child) != nullptr) {
            texts.push_back(child);
        }
        collectTexts(child, texts);
    }
}

// The same kind of window with the same text and state, alone, with the
// room it needs.
wxWindow* aloneCopy(wxWindow* parent, wxWindow* original)
{
    wxWindow* copy = nullptr;
    if (wxCheckBox* box = dynamic_cast<wxCheckBox*>(original)) {
        wxCheckBox* alone = new wxCheckBox(parent, wxID_ANY, box->GetLabel());
        alone->SetValue(box->GetValue());
        copy = alone;
    } else if (wxChoice* choice = dynamic_cast<wxChoice*>(original)) {
        copy = new wxChoice(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, choice->GetStrings());
        static_cast<wxChoice*>(copy)->SetSelection(choice->GetSelection());
    }
    copy->SetFont(original->GetFont());
    // As large as the original, or as it needs: a choice draws its arrow at its right end.
    const wxSize needed = copy->GetBestSize();
    const wxSize placed = original->GetSize();
    copy->SetMinSize(wxSize(std::max(needed.x, placed.x), std::max(needed.y, placed.y)));
    return copy;
}

std::string describe(wxWindow* text)
{
    const wxChoice* choice = dynamic_cast<wxChoice*>(text);
    return std::string(choice != nullptr ? "the choice " : "the tick box ") + "\"" +
           toUtf8(choice != nullptr ? choice->GetStringSelection() : text->GetLabel()) + "\"";
}

} // namespace

// Every enabled tool's picture is found in the toolbar as the screen shows it.
TEST_F(FirstWindowTest, TheFirstWindowShowsEveryToolbarCommand)
{
    open({"grayscale"});
    wxToolBar* toolbar = m_frame->GetToolBar();
    ASSERT_TRUE(m_frame->isCommandEnabled(CommandIds::ID_PROCESS_IMAGES));
    const wxImage shown = grabWindow(toolbar);
    size_t found = 0;
    for (size_t i = 0; i < toolbar->GetToolsCount(); ++i) {
        const wxToolBarToolBase* tool = toolbar->GetToolByPos(static_cast<int>(i));
        if (tool->IsSeparator() || !tool->IsEnabled()) {
            continue;
        }
        EXPECT_NE(findPicture(shown, tool->GetNormalBitmap().ConvertToImage()), wxDefaultPosition)
            << toUtf8(tool->GetLabel()) << " is out of sight in a window " << m_frame->GetSize().x << " wide";
        ++found;
    }
    EXPECT_GE(found, 9u);
    EXPECT_LE(m_frame->GetSize().x, wxDisplay(m_frame).GetClientArea().width);
}

// The tick boxes and choices of the colour replace and aspect crop panels
// show their texts as they do alone.
TEST_F(FirstWindowTest, TickBoxesAndChoicesOfThePanelsShowTheirWholeText)
{
    open({"colorReplace", "aspectCrop"});
    const wxSize first = m_frame->GetSize();
    for (const wxSize& size : {first, m_frame->GetMinSize()}) {
        m_frame->SetSize(size);
        for (int job = 0; job < 2; ++job) {
            m_frame->getJobsPanel()->selectJob(job);
            JobPage* page = m_frame->getJobsPanel()->getJobPage(job);
            std::vector<wxWindow*> texts;
            collectTexts(page->getShownPanel(), texts);
            ASSERT_GE(texts.size(), 3u);
            // Each alone in a frame over the main window, then what the
            // main window shows at the same place once the frame is gone.
            std::vector<wxImage> alone;
            std::vector<wxSize> sizes;
            {
                TestFrame frame(m_frame->GetSize());
                for (wxWindow* text : texts) {
                    wxWindow* copy = aloneCopy(frame.frame(), text);
                    // The new frame would give its first box the focus and
                    // draw the focus ring, which the main window's boxes lack.
                    copy->SetCanFocus(false);
                    frame.frame()->GetSizer()->Add(copy, 0, wxALL, 10);
                }
                // The window's fixed background, and the text colour that
                // goes with it, as the panels take them: around boxes made
                // before, which keep the theme's own tick.
                setFixedColours(frame.frame(), page->getShownPanel()->GetBackgroundColour());
                frame.frame()->Layout();
                grabWindow(frame.frame());
                for (wxWindow* copy : frame.frame()->GetChildren()) {
                    sizes.push_back(copy->GetSize());
                    alone.push_back(settledPicture(copy));
                }
            }
            m_frame->Raise();
            grabWindow(m_frame);
            for (size_t i = 0; i < texts.size(); ++i) {
                // The window shows it once its drawing has caught up.
                double mismatch = 1.0;
                EXPECT_TRUE(pumpUntil([&] {
                    mismatch = inkMismatch(settledPicture(texts[i], sizes[i]), alone[i]);
                    return mismatch < 0.01;
                })) << page->getTypeId() << ": " << describe(texts[i]) << " in a window " << size.x
                    << " wide differs by " << mismatch;
            }
        }
    }
}

// Rows of sliders aligned in a column keep the field wide enough for the
// widest value, "-100" in black and white.
TEST_F(FirstWindowTest, AlignedSliderFieldsShowTheirWidestValue)
{
    open({"grayscale"});
    std::vector<SliderNumberCtrl*> sliders;
    collectSliders(m_frame->getJobsPanel()->getJobPage(0)->getShownPanel(), sliders);
    ASSERT_EQ(sliders.size(), 3u);
    for (SliderNumberCtrl* slider : sliders) {
        NumberCtrl* field = slider->getNumberCtrl();
        EXPECT_GE(lastCharacterShown(field, field->getTextCtrl(), "-100"), 0.9) << toUtf8(slider->GetLabel());
    }
}

// The font size box of the text job keeps room for the largest size.
TEST_F(FirstWindowTest, TheFontSizeBoxShowsTheLargestSize)
{
    open({"text"});
    JobPanel* panel = m_frame->getJobsPanel()->getJobPage(0)->getShownPanel();
    wxComboBox* box = static_cast<TextJobPanel*>(panel)->getFontSizeBox();
    for (const char* size : {"72", "5000"}) {
        EXPECT_GE(lastCharacterShown(box, box, size), 0.9) << size;
    }
}
