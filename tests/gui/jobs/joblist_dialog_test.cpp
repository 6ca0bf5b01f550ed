// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <functional>

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/stattext.h>

#include "gui/jobs/JobDialog.h"
#include "gui/base/ThemeColours.h"
#include "support/control_test_support.h"

namespace {

// Exercises the dialog for adding jobs by sending events instead of waiting for a user. Mouse
// events go to a tile or to the icon and label inside it, and button events are sent by window id.
// Modal runs queue their steps first, and the dialog's own loop then executes them. The tests
// follow the selection, the hover colours and the return codes, and the last one measures the
// laid-out labels to check the space between neighbouring texts.
class JobDialogTest : public ControlTest
{
protected:
    void SetUp() override
    {
        // The base fixture comes first because the dialog needs its frame as parent; teardown runs
        // in the opposite order.
        ControlTest::SetUp();
        m_dialog = new JobDialog(m_frame, "Add jobs to the list");
    }

    void TearDown() override
    {
        m_dialog->Destroy();
        ControlTest::TearDown();
    }

    // Tiles and tile types are parallel lists, so a position found in one is valid in the other. A
    // type that is not offered gives null.
    JobBtnPanel* tile(JobTypeIndex type) const
    {
        for (size_t i = 0; i < m_dialog->getTiles().size(); ++i) {
            if (m_dialog->getTileTypes()[i] == type) {
                return m_dialog->getTiles()[i];
            }
        }
        return nullptr;
    }

    // Runs the dialog modally; the steps act once its loop runs.
    int showModal(const std::function<void()>& steps)
    {
        // ShowModal blocks until the dialog ends, so the steps must be queued beforehand.
        m_dialog->CallAfter(steps);
        return m_dialog->ShowModal();
    }

    void press(int id)
    {
        wxWindow* button = m_dialog->FindWindow(id);
        ASSERT_NE(button, nullptr);
        wxCommandEvent event(wxEVT_BUTTON, id);
        event.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(event);
    }

    JobDialog* m_dialog = nullptr;
};

const JobTypeIndex denoise = 2;
const JobTypeIndex denoiseAuto = 3;
const JobTypeIndex sharpen = 4;
const JobTypeIndex sharpenAuto = 5;
const JobTypeIndex fixNegative = 18;
const JobTypeIndex brightness = 23;
const JobTypeIndex output = 41;
const JobTypeIndex infraredClean = 36;

} // namespace

TEST_F(JobDialogTest, OffersEveryTypeOnceInTheOrderOfItsCategories)
{
    std::vector<JobTypeIndex> offered;
    for (const std::vector<JobTypeIndex>& category : jobCategoryTypes()) {
        offered.insert(offered.end(), category.begin(), category.end());
    }
    // The fixed total catches a type missing from the categories, which comparing the dialog with
    // the same categories could not reveal.
    ASSERT_EQ(offered.size(), 53u);
    EXPECT_EQ(m_dialog->getTileTypes(), offered);
    EXPECT_EQ(m_dialog->getTiles().size(), offered.size());
    EXPECT_EQ(tile(brightness)->getLabel()->GetLabel(), "Brightness/\nContrast");
}

TEST_F(JobDialogTest, ClicksToggleTilesAndTheResultFollowsScreenOrder)
{
    // Output is clicked first but listed second, since the result follows the tiles and not the
    // clicks. The second click lands on the icon, so child windows must pass their clicks on to
    // the tile.
    sendMouse(tile(output), wxEVT_LEFT_DOWN, 5, 5, true);
    sendMouse(tile(brightness)->getIcon(), wxEVT_LEFT_DOWN, 5, 5, true);
    EXPECT_EQ(m_dialog->getSelectedTypes(), (std::vector<JobTypeIndex>{brightness, output}));
    EXPECT_EQ(tile(output)->GetBackgroundColour(), *colourGrey230);

    sendMouse(tile(output)->getLabel(), wxEVT_LEFT_DOWN, 5, 5, true);
    EXPECT_EQ(m_dialog->getSelectedTypes(), (std::vector<JobTypeIndex>{brightness}));
    EXPECT_FALSE(tile(output)->isSelected());
}

TEST_F(JobDialogTest, HoverLastsWhileThePointerIsOnAnyPartOfTheTile)
{
    JobBtnPanel* target = tile(output);
    sendMouse(target, wxEVT_ENTER_WINDOW, 5, 5);
    EXPECT_TRUE(target->isHovered());
    EXPECT_EQ(target->GetBackgroundColour(), *colourGrey240);
    // Entering the icon is reported before leaving the tile. The tile must not drop its hover on
    // that leave event, as the pointer is still within its area.
    sendMouse(target->getIcon(), wxEVT_ENTER_WINDOW, 5, 5);
    sendMouse(target, wxEVT_LEAVE_WINDOW, 5, 5);
    EXPECT_TRUE(target->isHovered());
    // Clicked under the pointer: the selected colour until the hover changes.
    sendMouse(target->getIcon(), wxEVT_LEFT_DOWN, 5, 5, true);
    EXPECT_EQ(target->GetBackgroundColour(), *colourGrey230);
    sendMouse(target->getIcon(), wxEVT_LEAVE_WINDOW, 5, 5);
    EXPECT_FALSE(target->isHovered());
    EXPECT_EQ(target->GetBackgroundColour(), *colourGrey230);
    // Grey 240 means hovered, 230 selected and 220 both. The click above kept 230 under the
    // pointer, so 220 appears only on this new entry.
    sendMouse(target, wxEVT_ENTER_WINDOW, 5, 5);
    EXPECT_EQ(target->GetBackgroundColour(), *colourGrey220);
}

TEST_F(JobDialogTest, AddCancelAndDoubleClickEndTheDialog)
{
    EXPECT_EQ(showModal([this] { press(wxID_OK); }), wxID_OK);
    EXPECT_TRUE(m_dialog->getSelectedTypes().empty());

    // Cancelling returns its own code but leaves the tile selected, which is why brightness turns
    // up again in the final selection.
    EXPECT_EQ(showModal([this] {
                  sendMouse(tile(brightness), wxEVT_LEFT_DOWN, 5, 5, true);
                  press(wxID_CANCEL);
              }),
              wxID_CANCEL);

    // A double click reaches the window as a press followed by the double-click event. The press
    // selects the tile, and the second event must end the dialog without toggling it off again.
    EXPECT_EQ(showModal([this] {
                  sendMouse(tile(output)->getLabel(), wxEVT_LEFT_DOWN, 5, 5, true);
                  sendMouse(tile(output)->getLabel(), wxEVT_LEFT_DCLICK, 5, 5, true);
              }),
              wxID_OK);
    EXPECT_EQ(m_dialog->getSelectedTypes(), (std::vector<JobTypeIndex>{brightness, output}));
}

// The tiles touch, so a label as wide as its tile ran into its neighbour's
// ("Auto SharpenInfrared Clean"): at the dialog's default size the texts of
// every two tiles side by side keep at least two blanks between them.
TEST_F(JobDialogTest, TheTextsOfTilesSideBySideStayApart)
{
    // The dialog is not shown in this test, so sizes and positions have to be computed explicitly
    // before measuring.
    m_dialog->Layout();
    struct Span
    {
        int row;
        int tileLeft, tileRight, textLeft, textRight;
        wxString text;
    };
    std::vector<Span> spans;
    for (JobBtnPanel* tile : m_dialog->getTiles()) {
        wxStaticText* label = tile->getLabel();
        // The tiles share one panel; the label's place is the tile's own.
        const wxRect place = tile->GetRect();
        const wxRect text(place.GetPosition() + label->GetPosition(), label->GetSize());
        int widest = 0;
        // The null escape character switches off escaping in wxSplit, so a backslash in a label
        // would stay as it is. The widest line decides how far the text reaches.
        for (const wxString& line : wxSplit(label->GetLabel(), '\n', '\0')) {
            widest = std::max(widest, label->GetTextExtent(line).x);
        }
        // Lines are taken as centred in the label: 60 pixels of text in a label 100 wide start 20
        // pixels in.
        const int left = text.x + (text.width - widest) / 2;
        spans.push_back({place.y, place.x, place.GetRight(), left, left + widest - 1, label->GetLabel()});
    }
    const int least = 2 * m_dialog->getTiles().front()->getLabel()->GetTextExtent(" ").x;
    int pairs = 0;
    for (const Span& a : spans) {
        for (const Span& b : spans) {
            // GetRight is the last pixel inside a rectangle, so a tile from 0 to 99 touches one
            // that starts at 100.
            if (a.row != b.row || b.tileLeft != a.tileRight + 1) {
                continue;
            }
            ++pairs;
            // Both edges are inclusive, hence the extra 1: text ending at 89 and text starting at
            // 100 leave 10 free pixels.
            EXPECT_GE(b.textLeft - a.textRight - 1, least) << a.text << " | " << b.text;
        }
    }
    // Without this the test would pass on a layout in which no two tiles were recognised as
    // neighbours.
    EXPECT_GE(pairs, 20);
}
