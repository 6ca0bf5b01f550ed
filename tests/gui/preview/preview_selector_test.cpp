// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <wx/tglbtn.h>

#include "gui/preview/PreviewerModeSelector.h"
#include "support/gui_wait.h"
#include "support/run_support.h"

namespace {

// Records the mode-changed events that reach the selector's parent.
struct ModeEvents
{
    // The mode and the sender of each event, in order of arrival. The sender is only compared,
    // never used.
    std::vector<std::pair<int, wxObject*>> received;
    explicit ModeEvents(wxWindow* parent)
    {
        // A command event travels up from the selector to its parent, so binding there is enough.
        // The handler captures this, so the recorder must stay in place while events are pumped.
        parent->Bind(EVT_PREVIEW_MODE_CHANGED,
                     [this](wxCommandEvent& event) { received.emplace_back(event.GetInt(), event.GetEventObject()); });
    }
};

// Modes count from 1, so the button of mode m lands at index m - 1.
std::vector<bool> pressedButtons(PreviewerModeSelector* selector)
{
    std::vector<bool> pressed;
    for (int mode = 1; mode <= 6; ++mode) {
        pressed.push_back(selector->getButton(mode)->GetValue());
    }
    return pressed;
}

void click(PreviewerModeSelector* selector, int mode)
{
    clickToggle(selector->getButton(mode));
}

} // namespace

TEST(PreviewerModeSelector, StartsInAfterModeWithoutAnEvent)
{
    TestFrame frame;
    ModeEvents events(frame.frame());
    PreviewerModeSelector* selector = new PreviewerModeSelector(frame.frame());
    // An event queued by the constructor would arrive here, so the empty list below also rules out
    // a late one.
    pumpEvents();
    EXPECT_EQ(selector->getMode(), 2);
    EXPECT_EQ(pressedButtons(selector), std::vector<bool>({false, true, false, false, false, false}));
    EXPECT_TRUE(events.received.empty());
}

TEST(PreviewerModeSelector, ClickPressesOnlyItsButtonAndQueuesOneEvent)
{
    TestFrame frame;
    ModeEvents events(frame.frame());
    PreviewerModeSelector* selector = new PreviewerModeSelector(frame.frame());
    click(selector, 5);
    EXPECT_TRUE(events.received.empty()) << "the event is queued, not sent inside the click";
    pumpEvents();
    ASSERT_EQ(events.received.size(), 1u);
    EXPECT_EQ(events.received[0].first, 5);
    // The sender is the selector and not the toggle button that was clicked.
    EXPECT_EQ(events.received[0].second, selector);
    EXPECT_EQ(pressedButtons(selector), std::vector<bool>({false, false, false, false, true, false}));

    // The toolkit releases a pressed button first; it is pressed again.
    click(selector, 5);
    pumpEvents();
    ASSERT_EQ(events.received.size(), 2u);
    EXPECT_EQ(events.received[1].first, 5);
    EXPECT_TRUE(selector->getButton(5)->GetValue());
}

TEST(PreviewerModeSelector, SetModeIsSilentAndIgnoresInvalidModes)
{
    TestFrame frame;
    ModeEvents events(frame.frame());
    PreviewerModeSelector* selector = new PreviewerModeSelector(frame.frame());
    selector->setMode(4);
    pumpEvents();
    EXPECT_EQ(selector->getMode(), 4);
    EXPECT_TRUE(events.received.empty());
    // The overlap pair stands fourth and fifth in the row, horizontal first.
    selector->SetSize(selector->GetBestSize());
    // Until the layout has run the buttons have no positions worth sorting by.
    selector->Layout();
    std::vector<wxWindow*> row;
    for (wxWindow* child : selector->GetChildren()) {
        row.push_back(child);
    }
    // Children are listed in the order they were added, which need not be the order on screen, so
    // the row is read from the x positions.
    std::sort(row.begin(), row.end(),
              [](wxWindow* a, wxWindow* b) { return a->GetPosition().x < b->GetPosition().x; });
    EXPECT_EQ(row.at(3), selector->getButton(4));
    EXPECT_EQ(row.at(0), selector->getButton(1));
    EXPECT_EQ(row.at(5), selector->getButton(2));

    // An invalid mode leaves the current one in place but releases all buttons, so none is shown
    // as chosen.
    selector->setMode(0);
    EXPECT_EQ(selector->getMode(), 4);
    EXPECT_EQ(pressedButtons(selector), std::vector<bool>(6, false));
    selector->selectMode(9);
    pumpEvents();
    // Unlike setMode(), selectMode() sends an event even for an invalid mode; it carries the mode
    // still in force, 4 and not 9.
    ASSERT_EQ(events.received.size(), 1u);
    EXPECT_EQ(events.received[0].first, 4);
}

TEST(PreviewerModeSelector, TwoSelectorsKeepTheirModesApart)
{
    TestFrame frame;
    ModeEvents events(frame.frame());
    PreviewerModeSelector* first = new PreviewerModeSelector(frame.frame());
    PreviewerModeSelector* second = new PreviewerModeSelector(frame.frame());
    click(first, 3);
    pumpEvents();
    EXPECT_EQ(first->getMode(), 3);
    // Both share one parent, so a press that spread to sibling buttons would change this one too.
    EXPECT_EQ(second->getMode(), 2);
    ASSERT_EQ(events.received.size(), 1u);
    EXPECT_EQ(events.received[0].second, first);
}

TEST(PreviewerModeSelector, BackgroundColourReachesEveryButton)
{
    TestFrame frame;
    PreviewerModeSelector* selector = new PreviewerModeSelector(frame.frame());
    // An unusual colour, so that a button left at its default would not match by chance.
    const wxColour colour(12, 34, 56);
    EXPECT_TRUE(selector->SetBackgroundColour(colour));
    for (int mode = 1; mode <= 6; ++mode) {
        EXPECT_EQ(selector->getButton(mode)->GetBackgroundColour(), colour) << "mode " << mode;
    }
}
