// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/weakref.h>

#include "gui/base/ThemeColours.h"
#include "gui/controls/Flatbook.h"
#include "support/control_test_support.h"

namespace {

// Drives a real Flatbook inside the fixture's panel and checks selection, tab looks, layout and
// page removal. make() builds the book, fills it and then starts recording page-change events in
// m_changes; a test acts on the book, and expectShown() compares the selection, the visible page
// and the tab fonts together. make() has to come first, because the helpers read m_book, and a
// further call replaces that pointer. Tests that build several books in a loop therefore drop the
// sizer and destroy the book at the end of each round.
class FlatbookTest : public ControlTest
{
protected:
    Flatbook* make(long style = 0, int pages = 3)
    {
        m_book = new Flatbook(m_panel, wxID_ANY, wxDefaultPosition, wxDefaultSize, style);
        wxBoxSizer* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(m_book, 1, wxEXPAND);
        m_panel->SetSizer(sizer);
        m_panel->SetSize(m_frame->GetClientSize());
        for (int i = 0; i < pages; ++i) {
            m_book->AddPage(new wxPanel(m_book), wxString::Format("Page %d", i + 1));
        }
        m_panel->Layout();
        // Bound after the pages are added, so changes sent while the book is being filled are not
        // recorded. Skip() lets the event go on to other handlers.
        m_book->Bind(wxEVT_BOOKCTRL_PAGE_CHANGED, [this](wxBookCtrlEvent& event) {
            m_changes.push_back(event.GetSelection());
            event.Skip();
        });
        pumpEvents();
        return m_book;
    }

    bool looksSelected(size_t tab) const
    {
        wxStaticText* text = m_book->getTabText(tab);
        return text->GetFont().GetWeight() == wxFONTWEIGHT_BOLD && text->GetForegroundColour() == *colourAccentText;
    }
    // Not the plain opposite of looksSelected(): a bold tab in the normal text colour fails both,
    // so a half-updated tab is caught.
    bool looksUnselected(size_t tab) const
    {
        wxStaticText* text = m_book->getTabText(tab);
        return text->GetFont().GetWeight() != wxFONTWEIGHT_BOLD && text->GetForegroundColour() == *colourText;
    }
    // Exactly one tab looks selected, the one of the shown page, and only that page shows.
    void expectShown(int selected) const
    {
        // A failed ASSERT leaves this helper but not the calling test, which goes on with its next
        // line.
        ASSERT_EQ(m_book->GetSelection(), selected);
        for (size_t i = 0; i < m_book->GetPageCount(); ++i) {
            const bool current = static_cast<int>(i) == selected;
            EXPECT_EQ(m_book->GetPage(i)->IsShown(), current) << i;
            EXPECT_TRUE(current ? looksSelected(i) : looksUnselected(i)) << i;
        }
    }
    // Where the tab's frame sits in its holder: its lines are the holder showing through.
    wxRect frameIn(size_t tab) const { return m_book->getTab(tab)->GetChildren().front()->GetRect(); }

    Flatbook* m_book = nullptr;
    std::vector<int> m_changes;
};

} // namespace

TEST_F(FlatbookTest, FirstPageAddedIsSelectedAndLaterOnesStayHidden)
{
    make(0, 2);
    expectShown(0);
    EXPECT_EQ(m_book->GetPageText(1), "Page 2");
    // The shown page fills the page area.
    EXPECT_EQ(m_book->GetPage(0)->GetSize(), m_book->getPageArea()->GetClientSize());
    EXPECT_EQ(m_book->getTabText(0)->GetLabel(), "Page 1");
}

TEST_F(FlatbookTest, ClickingATabOrItsTextSelectsItsPageWithTheToolkitsEvent)
{
    make();
    // The press goes first to the window around the text, then to a text itself, since either can
    // be under the pointer.
    wxWindow* panel = m_book->getTabText(1)->GetParent();
    sendMouse(panel, wxEVT_LEFT_DOWN, 5, 5, true);
    expectShown(1);
    sendMouse(m_book->getTabText(2), wxEVT_LEFT_DOWN, 2, 2, true);
    expectShown(2);
    // One event for each click, carrying the index of the new page.
    EXPECT_EQ(m_changes, (std::vector<int>{1, 2}));
    EXPECT_EQ(m_book->GetPage(2)->GetSize(), m_book->getPageArea()->GetClientSize());
}

TEST_F(FlatbookTest, RemovingPagesKeepsOrMovesTheSelectionAsTheToolkitDoes)
{
    const struct
    {
        int selected;
        size_t removed;
        int shown;
        const char* shownText;
        bool event;
    } cases[] = {
        {1, 1, 0, "Page 1", true},  // the selected one: the page before it
        {0, 0, 0, "Page 2", true},  // the first, selected: the new first page
        {2, 0, 1, "Page 3", false}, // one before the selected: the same page stays
        {0, 2, 0, "Page 1", false}, // one after it: nothing moves
    };
    for (const auto& c : cases) {
        make();
        m_book->ChangeSelection(static_cast<size_t>(c.selected));
        // The record outlives the book of the round before, so it is emptied here, together with
        // anything the selection above may have sent.
        m_changes.clear();
        // The weak reference turns null when the window is destroyed, which shows that the page
        // was deleted and not merely taken out of the book.
        wxWeakRef<wxWindow> page(m_book->GetPage(c.removed));
        ASSERT_TRUE(m_book->DeletePage(c.removed));
        EXPECT_FALSE(page) << c.removed;
        ASSERT_EQ(m_book->GetPageCount(), 2u);
        expectShown(c.shown);
        EXPECT_EQ(m_book->GetPageText(static_cast<size_t>(c.shown)), c.shownText);
        EXPECT_EQ(m_book->getTabText(static_cast<size_t>(c.shown))->GetLabel(), c.shownText);
        EXPECT_EQ(m_changes.empty(), !c.event) << c.selected << " " << c.removed;
        // The old sizer goes before its book, so the next make() can give the panel a new one.
        m_panel->SetSizer(nullptr);
        m_book->Destroy();
    }
}

TEST_F(FlatbookTest, InsertingBeforeTheSelectedPageKeepsThatPageSelected)
{
    make();
    m_book->ChangeSelection(1);
    ASSERT_TRUE(m_book->InsertPage(0, new wxPanel(m_book), "New"));
    // The order is now New, Page 1, Page 2, Page 3: the selected page is the same, but its index
    // has moved from 1 to 2.
    expectShown(2);
    EXPECT_EQ(m_book->GetPageText(2), "Page 2");
    EXPECT_EQ(m_book->getTabText(0)->GetLabel(), "New");
    ASSERT_TRUE(m_book->InsertPage(1, new wxPanel(m_book), "Chosen", true));
    expectShown(1);
}

TEST_F(FlatbookTest, LinesFrameThePageAreaAndTheTabsUnlessBorderless)
{
    const struct
    {
        long style;
        int pageAreaInset;
        int firstTabLeft;
        int lastTabRight;
    } cases[] = {{0, 1, 1, 1}, {wxBORDER_NONE, 0, 0, 0}};
    for (const auto& c : cases) {
        make(c.style);
        const wxRect area = m_book->getPageArea()->GetRect();
        const wxSize frame = m_book->getPageArea()->GetParent()->GetClientSize();
        EXPECT_EQ(area.x, c.pageAreaInset) << c.style;
        EXPECT_EQ(area.y, 0) << c.style;
        // GetRight() is the last column inside the rectangle, hence the extra 1. An area at x 1
        // and 98 wide in a frame of 100 ends at 98, which leaves 100 - 98 - 1 = 1 pixel.
        EXPECT_EQ(frame.x - area.GetRight() - 1, c.pageAreaInset) << c.style;
        EXPECT_EQ(frame.y - area.GetBottom() - 1, c.pageAreaInset) << c.style;

        EXPECT_EQ(frameIn(0).x, c.firstTabLeft) << c.style;
        // The line between two tabs stays in both styles; borderless removes just the outer ones.
        EXPECT_EQ(frameIn(1).x, 1) << c.style;
        const wxSize holder = m_book->getTab(2)->GetClientSize();
        EXPECT_EQ(holder.x - frameIn(2).GetRight() - 1, c.lastTabRight) << c.style;
        // The selected tab has no bottom line: it joins the page area.
        EXPECT_EQ(frameIn(0).GetBottom(), m_book->getTab(0)->GetClientSize().y - 1) << c.style;
        // An unselected tab ends one row higher than the selected one, and the holder shows
        // through there as its bottom line.
        EXPECT_EQ(frameIn(1).GetBottom(), holder.y - 2) << c.style;
        m_panel->SetSizer(nullptr);
        m_book->Destroy();
    }
}

TEST_F(FlatbookTest, TabsShareTheStripAlikeAndALongTextDoesNotWidenItsTab)
{
    make();
    m_book->AddPage(new wxPanel(m_book), wxString('x', 300));
    m_panel->Layout();
    pumpEvents();
    const int width = m_book->getTabStrip()->GetClientSize().x;
    for (size_t i = 0; i < 4; ++i) {
        // The division drops up to three left-over pixels, so a tab may be one pixel off the
        // quarter.
        EXPECT_NEAR(m_book->getTab(i)->GetSize().x, width / 4, 1) << i;
    }
    EXPECT_LE(m_book->getTabText(3)->GetSize().x, width / 4);
}

TEST_F(FlatbookTest, DeletingAllPagesLeavesNoTabNoPageAndNoSelection)
{
    make();
    wxWeakRef<wxWindow> page(m_book->GetPage(1));
    ASSERT_TRUE(m_book->DeleteAllPages());
    EXPECT_FALSE(page);
    EXPECT_EQ(m_book->GetPageCount(), 0u);
    EXPECT_EQ(m_book->GetSelection(), wxNOT_FOUND);
    EXPECT_EQ(m_book->getTab(0), nullptr);
    EXPECT_TRUE(m_book->getTabStrip()->GetChildren().empty());
    // An emptied book must act like a new one: the next page added is selected.
    m_book->AddPage(new wxPanel(m_book), "Again");
    expectShown(0);
}
