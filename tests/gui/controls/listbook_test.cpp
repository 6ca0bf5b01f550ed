// SPDX-License-Identifier: GPL-3.0-or-later
#include <functional>

#include <gtest/gtest.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include "gui/controls/Listbook.h"
#include "gui/base/ThemeColours.h"
#include "support/control_test_support.h"

namespace {

// Builds a solid bitmap of 24 by 24, the size the image lists in SetUp() are created with. As the
// colour is uniform, one sampled pixel is enough to tell which image a tab shows.
wxBitmap square(unsigned char r, unsigned char g, unsigned char b)
{
    wxImage image(24, 24);
    image.SetRGB(wxRect(0, 0, 24, 24), r, g, b);
    return wxBitmap(image);
}

// Identifies a tab's icon by the pixel at (5, 5) of its "tabBitmap" child. The cast is unchecked,
// so the tab must have a wxStaticBitmap under that name.
wxColour iconColour(wxWindow* tab)
{
    const wxBitmap bitmap = static_cast<wxStaticBitmap*>(tab->FindWindow("tabBitmap"))->GetBitmap();
    const wxImage image = bitmap.ConvertToImage();
    return wxColour(image.GetRed(5, 5), image.GetGreen(5, 5), image.GetBlue(5, 5));
}

// Finds the label by its window name. The result is a child of the tab and belongs to it, so it
// must not be kept once the tab is destroyed.
wxStaticText* tabText(wxWindow* tab)
{
    return static_cast<wxStaticText*>(tab->FindWindow("tabText"));
}

}  // namespace

// Fixture with a Listbook filling the test panel, two image lists and a recorder for four kinds of
// book event. Tests build pages with addPage() or fill(), act on the book, and compare its state
// and the recorded indexes with what they expect. Some events are posted, so a test must call
// pumpEvents() before it looks for them.
class ListbookTest : public ControlTest
{
protected:
    void SetUp() override
    {
        ControlTest::SetUp();
        m_book = new Listbook(m_panel);
        wxImageList* images = new wxImageList(24, 24);
        images->Add(square(200, 0, 0));
        images->Add(square(0, 0, 200));
        // Both lists are indexed alike: image 0 is red here and light grey in the dimmed list,
        // image 1 is blue and a darker grey. A tab's icon colour therefore tells both its image
        // index and whether it is drawn dimmed.
        m_book->AssignImageList(images);
        wxImageList* dimmed = new wxImageList(24, 24);
        dimmed->Add(square(180, 180, 180));
        dimmed->Add(square(120, 120, 120));
        m_book->assignDimmedImageList(dimmed);
        wxBoxSizer* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(m_book, 1, wxEXPAND);
        m_panel->SetSizer(sizer);
        m_panel->Layout();

        // The handlers only append the reported index, so the vectors show the order as well as
        // the number of events delivered.
        m_book->Bind(wxEVT_BOOKCTRL_PAGE_CHANGED, [this](wxBookCtrlEvent& event) {
            m_changed.push_back(event.GetSelection());
        });
        m_book->Bind(EVT_LISTBOOK_PAGE_MOVED, [this](wxBookCtrlEvent& event) {
            // Checked on every move event in every test: it carries the new index in
            // GetSelection() and leaves the old selection unset.
            EXPECT_EQ(event.GetOldSelection(), wxNOT_FOUND);
            m_moved.push_back(event.GetSelection());
        });
        m_book->Bind(EVT_LISTBOOK_PAGE_PINNED, [this](wxBookCtrlEvent& event) {
            m_pinned.push_back(event.GetSelection());
        });
        m_book->Bind(EVT_LISTBOOK_TAB_RIGHT_CLICK, [this](wxBookCtrlEvent& event) {
            m_rightClicks.push_back(event.GetSelection());
        });
    }

    // The name serves both as window name and as tab text, which lets pageNames() detect a tab
    // that got separated from its page. With the defaults the page is not selected and uses image
    // 0.
    wxWindow* addPage(const wxString& name, bool select = false, int image = 0)
    {
        wxWindow* page = new wxPanel(m_book, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, name);
        EXPECT_TRUE(m_book->AddPage(page, name, select, image));
        return page;
    }

    // Regular pages r0.. and, pinned after them, p0..
    void fill(int regular, int pinned = 0)
    {
        for (int i = 0; i < regular + pinned; ++i) {
            addPage(wxString::Format(i < regular ? "r%d" : "p%d", i < regular ? i : i - regular));
        }
        for (int i = 0; i < pinned; ++i) {
            // The index stays the same because pinning moves the page to the end and the next one
            // slides into its place. With fill(2, 2), r0 r1 p0 p1 becomes r0 r1 p1 p0 and then r0
            // r1 p0 p1, so the pages end in the order they were added. The names match the areas
            // only if the book was empty before.
            m_book->setPagePinned(regular, true);
        }
        // Pinning posts events. They have to be delivered before the vectors are cleared, or they
        // would turn up later among those of the test itself.
        pumpEvents();
        clearEvents();
    }

    // Forgets only what was already delivered; events still in the queue are recorded later unless
    // pumpEvents() runs first.
    void clearEvents()
    {
        m_changed.clear();
        m_moved.clear();
        m_pinned.clear();
        m_rightClicks.clear();
    }

    // Joins the page names in book order, for example "r0 r1 p0", and on the way checks that every
    // tab's text and tooltip still belong to the page at the same index.
    wxString pageNames() const
    {
        wxString names;
        for (size_t i = 0; i < m_book->GetPageCount(); ++i) {
            names += (i > 0 ? " " : "") + m_book->GetPage(i)->GetName();
            EXPECT_EQ(m_book->GetPageText(i), m_book->GetPage(i)->GetName());
            EXPECT_EQ(tabText(m_book->getTab(i))->GetToolTipText(), m_book->GetPage(i)->GetName());
        }
        return names;
    }

    // Follows the book's index, which can name a page that is currently hidden; shownPages() tells
    // whether one is visible.
    wxString selectedName() const
    {
        return m_book->GetSelection() == wxNOT_FOUND ? wxString("none") : m_book->GetCurrentPage()->GetName();
    }

    // Counts instead of returning a flag, so that a page left visible under the selected one is
    // noticed.
    int shownPages() const
    {
        int shown = 0;
        for (size_t i = 0; i < m_book->GetPageCount(); ++i) {
            shown += m_book->GetPage(i)->IsShown() ? 1 : 0;
        }
        return shown;
    }

    // Asks the tabs rather than GetSelection(), since the two may differ: a click on the empty
    // list clears the highlight but keeps the index.
    int highlightedTabs() const
    {
        int count = 0;
        for (size_t i = 0; i < m_book->GetPageCount(); ++i) {
            count += m_book->isTabSelected(i) ? 1 : 0;
        }
        return count;
    }

    // Created with m_panel as parent, which destroys it; the fixture must not delete it.
    Listbook* m_book = nullptr;
    std::vector<int> m_changed;
    std::vector<int> m_moved;
    std::vector<int> m_pinned;
    std::vector<int> m_rightClicks;
};

TEST_F(ListbookTest, FirstPageAddedWithoutSelectStaysUnselectedAndHidden)
{
    wxWindow* page = addPage("r0");
    EXPECT_EQ(m_book->GetSelection(), wxNOT_FOUND);
    EXPECT_FALSE(page->IsShown());
    EXPECT_EQ(highlightedTabs(), 0);
    // The page was created as a child of the book, so adding it has to reparent it to the page
    // area.
    EXPECT_EQ(page->GetParent(), m_book->getPageArea());
}

TEST_F(ListbookTest, PageAddedWithSelectIsShownAndHighlightedWithPageEvents)
{
    addPage("r0");
    wxWindow* page = addPage("r1", true);
    EXPECT_EQ(m_book->GetSelection(), 1);
    EXPECT_TRUE(page->IsShown());
    EXPECT_EQ(shownPages(), 1);
    EXPECT_TRUE(m_book->isTabSelected(1));
    // No pumpEvents() comes before this check: the change event must have been delivered by the
    // time AddPage() returns.
    EXPECT_EQ(m_changed, std::vector<int>{1});
    EXPECT_EQ(m_book->getTab(1)->GetBackgroundColour(), *colourAccent);
}

TEST_F(ListbookTest, InsertingBeforeTheSelectedPageKeepsThatPageSelected)
{
    fill(3);
    m_book->SetSelection(1);
    // The insertion shifts r1 from index 1 to 2, so the selected index has to grow with it for the
    // same page to stay selected.
    m_book->InsertPage(0, new wxPanel(m_book, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, "new"), "new");
    EXPECT_EQ(pageNames(), "new r0 r1 r2");
    EXPECT_EQ(m_book->GetSelection(), 2);
    EXPECT_EQ(selectedName(), "r1");
    EXPECT_TRUE(m_book->isTabSelected(2));
}

// After a removal the selection prefers the page now at the old index and does not cross from the
// regular pages to the pinned ones. In the first case r2 is selected at index 2; removing r0 puts
// r3 there, so r3 becomes the selected page. In the third, index 2 would now be p0, so the
// selection steps back to r1.
TEST_F(ListbookTest, RemovingPagesMovesTheSelectionAsTheBookPromises)
{
    const struct
    {
        const char* what;
        int regular;
        int pinned;
        int selected;
        int removed;
        const char* selectedAfter;
    } cases[] = {
        {"selection keeps its index", 4, 0, 2, 0, "r3"},
        {"removed selected page gives way to the next", 4, 0, 1, 1, "r2"},
        {"last regular page selected, pinned pages follow", 3, 1, 2, 2, "r1"},
        {"first page removed while the first is selected", 2, 0, 0, 0, "r1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts every case from an empty book, since fill() appends and the indexes in the table
        // count from zero.
        m_book->DeleteAllPages();
        fill(c.regular, c.pinned);
        m_book->SetSelection(c.selected);
        m_book->DeletePage(c.removed);
        EXPECT_EQ(selectedName(), c.selectedAfter);
        EXPECT_EQ(shownPages(), 1);
        EXPECT_EQ(highlightedTabs(), 1);
        EXPECT_TRUE(m_book->GetCurrentPage()->IsShown());
    }
}

// With no regular page left the book does not fall back to p0, although that page is now at index
// 0.
TEST_F(ListbookTest, RemovingTheOnlyRegularPageBesidePinnedOnesShowsNothing)
{
    fill(1, 1);
    m_book->SetSelection(0);
    m_book->DeletePage(0);
    EXPECT_EQ(m_book->GetPageCount(), 1u);
    EXPECT_EQ(highlightedTabs(), 0);
    EXPECT_EQ(shownPages(), 0);
}

TEST_F(ListbookTest, MovePageKeepsTextIconDimmingAndSelection)
{
    fill(5, 1);
    m_book->SetSelection(1);
    m_book->setTabDimmed(1, true);
    pumpEvents();
    clearEvents();

    // The target is the index the page has afterwards: r1 leaves index 1, r2 to r4 each move down
    // by one, and r1 lands at 4. Its dimming and highlight travel with it instead of staying at
    // index 1.
    EXPECT_TRUE(m_book->movePage(1, 4));
    EXPECT_EQ(pageNames(), "r0 r2 r3 r4 r1 p0");
    EXPECT_EQ(m_book->GetSelection(), 4);
    EXPECT_TRUE(m_book->isTabDimmed(4));
    EXPECT_FALSE(m_book->isTabDimmed(1));
    EXPECT_TRUE(m_book->isTabSelected(4));
    EXPECT_TRUE(m_changed.empty()) << "no selection event during a move";
    EXPECT_TRUE(m_moved.empty()) << "the move event is posted";
    pumpEvents();
    EXPECT_EQ(m_moved, std::vector<int>{4});
    EXPECT_EQ(m_book->getPinnedPageCount(), 1);
}

TEST_F(ListbookTest, MovingAnotherPageKeepsTheSelectedOneSelected)
{
    fill(4);
    m_book->SetSelection(2);
    // r0 goes from the front to the end, which lowers the selected r2 from index 2 to 1.
    EXPECT_TRUE(m_book->movePage(0, 3));
    EXPECT_EQ(pageNames(), "r1 r2 r3 r0");
    EXPECT_EQ(selectedName(), "r2");
    EXPECT_TRUE(m_book->isTabSelected(1));
    EXPECT_EQ(highlightedTabs(), 1);
}

TEST_F(ListbookTest, MovePageStaysInsideItsArea)
{
    fill(3, 2);
    // Moving a page onto itself succeeds but posts nothing, as the single event at the end of the
    // test shows. The next three calls are refused: from regular to pinned, from pinned to
    // regular, and from an index beyond the five pages.
    EXPECT_TRUE(m_book->movePage(2, 2));
    EXPECT_FALSE(m_book->movePage(0, 3));
    EXPECT_FALSE(m_book->movePage(4, 1));
    EXPECT_FALSE(m_book->movePage(7, 0));
    EXPECT_EQ(pageNames(), "r0 r1 r2 p0 p1");
    EXPECT_TRUE(m_book->movePage(4, 3));
    EXPECT_EQ(pageNames(), "r0 r1 r2 p1 p0");
    EXPECT_EQ(m_book->getPinnedPageCount(), 2);
    EXPECT_EQ(tabText(m_book->getTab(3))->GetLabel(), "p1");
    pumpEvents();
    EXPECT_EQ(m_moved, std::vector<int>{3});
}

TEST_F(ListbookTest, PinningMovesThePageIntoThePinnedAreaAtTheEnd)
{
    fill(4);
    m_book->SetSelection(1);
    pumpEvents();
    clearEvents();
    // The pinned area takes part in the layout only while it has pages; pinning the first one must
    // show it.
    EXPECT_FALSE(m_book->getPinnedArea()->IsShown());

    // r1 moves from index 1 to the end, index 3, and its tab gets the pinned panel as parent. The
    // selection follows the page without a change event, because the selected page is still the
    // same.
    m_book->setPagePinned(1, true);
    EXPECT_EQ(pageNames(), "r0 r2 r3 r1");
    EXPECT_EQ(m_book->getPinnedPageCount(), 1);
    EXPECT_EQ(m_book->getUnpinnedPageCount(), 3);
    EXPECT_TRUE(m_book->isPinnedPage(3));
    EXPECT_FALSE(m_book->isPinnedPage(2));
    EXPECT_TRUE(m_book->getPinnedArea()->IsShown());
    EXPECT_EQ(m_book->getTab(3)->GetParent(), m_book->getPinnedTabPanel());
    EXPECT_EQ(selectedName(), "r1");
    EXPECT_TRUE(m_changed.empty());
    pumpEvents();
    EXPECT_EQ(m_pinned, std::vector<int>{3});

    // Pinning a pinned page moves it to the end of the area; the count stays.
    m_book->setPagePinned(2, true);
    // Index 2 was r3, the last regular page, and goes behind r1. The second call finds r1 at index
    // 2, already pinned, so only the order changes and the count remains 2.
    EXPECT_EQ(pageNames(), "r0 r2 r1 r3");
    EXPECT_EQ(m_book->getPinnedPageCount(), 2);
    m_book->setPagePinned(2, true);
    EXPECT_EQ(pageNames(), "r0 r2 r3 r1");
    EXPECT_EQ(m_book->getPinnedPageCount(), 2);
}

TEST_F(ListbookTest, UnpinningMakesThePageTheLastRegularOne)
{
    fill(2, 2);
    // p0 is the first pinned page, so unpinning it leaves the order alone and only shifts the
    // border between the areas: index 2 now counts as regular.
    m_book->setPagePinned(2, false);
    EXPECT_EQ(pageNames(), "r0 r1 p0 p1");
    EXPECT_EQ(m_book->getPinnedPageCount(), 1);
    EXPECT_EQ(m_book->getTab(2)->GetParent(), m_book->getTabPanel());
}

TEST_F(ListbookTest, PageAddedAfterThePinnedPagesCountsAsPinned)
{
    fill(2, 1);
    // Whether a new page is pinned follows from its position. Appending puts "late" at index 3,
    // behind p0, so it is pinned.
    addPage("late");
    EXPECT_EQ(m_book->getPinnedPageCount(), 2);
    EXPECT_EQ(m_book->getTab(3)->GetParent(), m_book->getPinnedTabPanel());
    // Index 2 is the border itself, where p0 begins. A page inserted there becomes the last
    // regular one and the pinned count stays at 2.
    m_book->InsertPage(2, new wxPanel(m_book, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, "r2"), "r2");
    EXPECT_EQ(m_book->getPinnedPageCount(), 2);
    EXPECT_EQ(m_book->getTab(2)->GetParent(), m_book->getTabPanel());
    EXPECT_EQ(pageNames(), "r0 r1 r2 p0 late");
}

TEST_F(ListbookTest, DeletingPinnedAndAllPagesResetsThePinnedArea)
{
    fill(2, 1);
    m_book->DeletePage(2);
    EXPECT_EQ(m_book->getPinnedPageCount(), 0);
    EXPECT_FALSE(m_book->getPinnedArea()->IsShown());

    // The r0 and r1 from the first fill() are still there, so the book holds six pages when
    // DeleteAllPages() runs.
    fill(2, 2);
    m_book->SetSelection(1);
    EXPECT_TRUE(m_book->DeleteAllPages());
    EXPECT_EQ(m_book->GetPageCount(), 0u);
    EXPECT_EQ(m_book->getPinnedPageCount(), 0);
    EXPECT_EQ(m_book->GetSelection(), wxNOT_FOUND);
    // Checked without pumping events: the tab windows must be gone at once, not merely scheduled
    // for deletion. The fill() that follows shows that the book can be used again.
    EXPECT_EQ(m_book->getTabPanel()->GetChildren().size(), 0u);
    fill(2);
    EXPECT_EQ(pageNames(), "r0 r1");
}

TEST_F(ListbookTest, DeleteUnpinnedPagesKeepsThePinnedOnes)
{
    fill(3, 1);
    EXPECT_TRUE(m_book->deleteUnpinnedPages());
    EXPECT_EQ(pageNames(), "p0");
    EXPECT_EQ(m_book->getPinnedPageCount(), 1);
}

// Checks how the states combine. The highlight decides background and text colour, dimming picks
// the grey text and the dimmed icon, and a pinned tab is bold even when it is not selected.
TEST_F(ListbookTest, TabLookFollowsHighlightDimmingAndPinning)
{
    fill(3, 1);
    m_book->SetSelection(0);
    m_book->setTabDimmed(1, true);
    m_book->setTabDimmed(3, true);
    const wxColour listBackground = m_book->getTabList()->GetBackgroundColour();
    EXPECT_EQ(listBackground, *colourBackground);

    const struct
    {
        size_t tab;
        const char* state;
        wxColour background;
        wxColour text;
        bool bold;
        wxColour icon;
    } cases[] = {
        {0, "highlighted", *colourAccent, *colourWhite, true, wxColour(200, 0, 0)},
        {1, "dimmed", listBackground, *colourTextDimmed, false, wxColour(180, 180, 180)},
        {2, "regular", listBackground, *colourText, false, wxColour(200, 0, 0)},
        {3, "pinned and dimmed", listBackground, *colourTextDimmed, true, wxColour(180, 180, 180)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        wxWindow* tab = m_book->getTab(c.tab);
        EXPECT_EQ(tab->GetBackgroundColour(), c.background);
        EXPECT_EQ(tabText(tab)->GetForegroundColour(), c.text);
        EXPECT_EQ(tabText(tab)->GetFont().GetWeight() == wxFONTWEIGHT_BOLD, c.bold);
        EXPECT_EQ(iconColour(tab), c.icon);
    }

    // Tab 1 is now both selected and dimmed. It gets the lightened accent as text colour instead
    // of white, and its normal icon returns.
    m_book->SetSelection(1);
    EXPECT_EQ(tabText(m_book->getTab(1))->GetForegroundColour(), colourAccent->ChangeLightness(150));
    EXPECT_EQ(iconColour(m_book->getTab(1)), wxColour(200, 0, 0));
    // Without dimming, an unselected pinned tab has accent-coloured text, unlike a regular one.
    m_book->setTabDimmed(3, false);
    EXPECT_EQ(tabText(m_book->getTab(3))->GetForegroundColour(), *colourAccent);
}

TEST_F(ListbookTest, TabShowsItsIconAndTheWholeTextInItsTooltip)
{
    // Tab texts are labels: a doubled ampersand shows as one.
    const wxString longName = "Brightness & contrast with a name far too long for the narrow tab column";
    addPage("Brightness && contrast with a name far too long for the narrow tab column", false, 1);
    // Added without an image. The tab still has a "tabBitmap" child, but hidden, so code looking
    // it up by name finds a window.
    wxPanel* noIcon = new wxPanel(m_book);
    m_book->AddPage(noIcon, "plain");
    wxWindow* tab = m_book->getTab(0);
    EXPECT_EQ(iconColour(tab), wxColour(0, 0, 200));
    EXPECT_EQ(m_book->GetPageImage(0), 1);
    EXPECT_EQ(tabText(tab)->GetToolTipText(), longName);
    EXPECT_EQ(tabText(tab)->GetLabelText(), longName);
    EXPECT_TRUE(tabText(tab)->HasFlag(wxST_ELLIPSIZE_END));
    EXPECT_FALSE(m_book->getTab(1)->FindWindow("tabBitmap")->IsShown());
    m_panel->Layout();
    pumpEvents();
    // The long text must be shortened with an ellipsis rather than widen the tab panel beyond the
    // visible list.
    EXPECT_LE(m_book->getTabPanel()->GetSize().x, m_book->getTabList()->GetClientSize().x);
}

// The label and the icon are windows of their own and receive the mouse events themselves, so
// clicks on them must have the same effect as clicks on the tab.
TEST_F(ListbookTest, ClickingATabOrItsTextSelectsThePage)
{
    fill(3, 1);
    sendMouse(m_book->getTab(2), wxEVT_LEFT_DOWN, 5, 5, true);
    EXPECT_EQ(m_book->GetSelection(), 2);
    sendMouse(tabText(m_book->getTab(1)), wxEVT_LEFT_DOWN, 2, 2, true);
    EXPECT_EQ(m_book->GetSelection(), 1);
    sendMouse(m_book->getTab(3)->FindWindow("tabBitmap"), wxEVT_LEFT_DOWN, 2, 2, true);
    EXPECT_EQ(m_book->GetSelection(), 3);
    EXPECT_EQ(m_changed, (std::vector<int>{2, 1, 3}));
}

TEST_F(ListbookTest, RightClickIsPostedForRegularTabsOnly)
{
    fill(3, 1);
    sendMouse(m_book->getTab(1), wxEVT_RIGHT_DOWN, 5, 5);
    sendMouse(tabText(m_book->getTab(2)), wxEVT_RIGHT_DOWN, 2, 2);
    // The pinned tab gets the same click but must not report it, hence only 1 and 2 below.
    sendMouse(m_book->getTab(3), wxEVT_RIGHT_DOWN, 5, 5);
    EXPECT_TRUE(m_rightClicks.empty()) << "posted, not sent";
    pumpEvents();
    EXPECT_EQ(m_rightClicks, (std::vector<int>{1, 2}));
}

TEST_F(ListbookTest, ClickOnTheEmptyTabListShowsNoPageButKeepsTheIndex)
{
    fill(2);
    m_book->SetSelection(1);
    // A height of 300 lies below the two tabs, on the bare list.
    sendMouse(m_book->getTabList(), wxEVT_LEFT_DOWN, 5, 300, true);
    EXPECT_EQ(m_book->GetSelection(), 1);
    EXPECT_EQ(highlightedTabs(), 0);
    EXPECT_EQ(shownPages(), 0);
    // Selecting the index that is already current must still show the page again, so
    // SetSelection() may not return early just because the index is unchanged.
    m_book->SetSelection(1);
    EXPECT_EQ(shownPages(), 1);
    EXPECT_TRUE(m_book->isTabSelected(1));
}

// Forty tabs are more than the list can show, so selecting the last must scroll down and selecting
// the first must scroll back to the top.
TEST_F(ListbookTest, SelectingATabOutOfSightScrollsItIntoView)
{
    fill(40);
    pumpEvents();
    wxScrolledWindow* list = m_book->getTabList();
    m_book->SetSelection(39);
    pumpEvents();
    int x = 0;
    int y = 0;
    list->GetViewStart(&x, &y);
    EXPECT_GT(y, 0);
    const wxRect tab = m_book->getTab(39)->GetScreenRect();
    const wxRect view = list->GetScreenRect();
    EXPECT_LE(tab.GetBottom(), view.GetBottom() + 1);
    m_book->SetSelection(0);
    list->GetViewStart(&x, &y);
    EXPECT_EQ(y, 0);
}

TEST_F(ListbookTest, SelectedPageFillsThePageArea)
{
    fill(2);
    m_book->SetSelection(0);
    m_panel->SetSize(500, 300);
    m_panel->Layout();
    pumpEvents();
    EXPECT_EQ(m_book->GetCurrentPage()->GetSize(), m_book->getPageArea()->GetClientSize());
    // The rectangle is relative to the page area, hence the origin at (0, 0).
    EXPECT_EQ(m_book->GetPageRect(), wxRect(wxPoint(0, 0), m_book->getPageArea()->GetClientSize()));
}

namespace {

// What the window shows: read from the X server once painted.
wxImage shownPixels(wxWindow* window)
{
    // Refresh() marks the window for repainting, Update() paints it at once, and pumping gives the
    // screen time to catch up before it is read. Anything covering the window would be captured
    // instead.
    window->Refresh();
    window->Update();
    pumpEvents(60);
    return grabScreen(window->GetScreenRect());
}

// Samples the left edge, the middle and the right edge, so a bar that does not span the whole
// width fails.
bool rowIsAccent(const wxImage& image, int y)
{
    for (int x : {0, image.GetWidth() / 2, image.GetWidth() - 1}) {
        const wxColour pixel(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
        if (pixel != *colourAccent) {
            return false;
        }
    }
    return true;
}


} // namespace

// Drives drags with the real pointer instead of synthetic events, so that mouse capture and screen
// positions take part. A test presses on a tab, moves, inspects the drag state while the button is
// down, then releases and pumps events before checking the page order.
class ListbookDragTest : public ListbookTest
{
protected:
    void SetUp() override
    {
        ListbookTest::SetUp();
        // Room above the list for the pointer.
        m_frame->Move(0, 150);
        m_frame->Raise();
        pumpEvents();
    }

    void TearDown() override
    {
        // The button state belongs to the pointer, not to the window, so it is released before the
        // base class tears the window down.
        m_mouse.release();
        ListbookTest::TearDown();
    }

    // Presses on the regular tab and drags the pointer onto the other one.
    void dragOnto(size_t from, wxWindow* target)
    {
        m_mouse.moveTo(m_book->getTab(from));
        m_mouse.press();
        // A failed assertion leaves only this helper, not the calling test, which then goes on
        // without a drag.
        ASSERT_TRUE(m_book->isDraggingTab());
        m_mouse.moveTo(target);
    }

    // The pointer's holder goes out of sight, as when the window manager
    // minimizes the window: the grab breaks, and the toolkit tells the holder.
    void breakPointerGrab()
    {
        // The window is shown and raised again afterwards because later cases need it under the
        // pointer.
        m_frame->Hide();
        pumpEvents();
        m_frame->Show();
        m_frame->Raise();
        pumpEvents();
    }

    // The vertical position in scroll units, not pixels.
    int viewStart() const
    {
        int x = 0;
        int y = 0;
        m_book->getTabList()->GetViewStart(&x, &y);
        return y;
    }

    RealMouse m_mouse;
};

TEST_F(ListbookDragTest, DroppingATabOnAnotherMovesItsPageThereOnceTheReleaseIsHandled)
{
    fill(6, 1);
    // Tab 1 dropped on tab 4 ends at index 4: r1 goes behind r4 and before r5.
    dragOnto(1, m_book->getTab(4));
    EXPECT_EQ(m_book->getDragFrom(), 1);
    EXPECT_EQ(m_book->getDragTo(), 4);
    EXPECT_TRUE(m_book->getTab(1)->HasCapture());
    EXPECT_EQ(selectedName(), "r1") << "the press selects";

    // The bar marks the gap the tab goes into: under tab 4, over tab 5.
    const wxImage target = shownPixels(m_book->getTab(4));
    const wxImage next = shownPixels(m_book->getTab(5));
    const wxImage other = shownPixels(m_book->getTab(3));
    EXPECT_TRUE(rowIsAccent(target, target.GetHeight() - 1));
    EXPECT_FALSE(rowIsAccent(target, 0));
    EXPECT_TRUE(rowIsAccent(next, 0));
    EXPECT_FALSE(rowIsAccent(other, 0));
    EXPECT_FALSE(rowIsAccent(other, other.GetHeight() - 1));

    // Drag state and scroll timer are checked before events are pumped, the page order only
    // afterwards: the release ends the drag first and the move follows.
    m_mouse.release();
    EXPECT_FALSE(m_book->isDraggingTab());
    EXPECT_FALSE(m_book->getAutoScrollTimer()->IsRunning());
    pumpEvents();
    EXPECT_EQ(pageNames(), "r0 r2 r3 r4 r1 r5 p0");
    EXPECT_EQ(m_moved, std::vector<int>{4});
    EXPECT_EQ(m_changed, std::vector<int>{1}) << "only the press changes the selection";
    EXPECT_EQ(selectedName(), "r1");
    EXPECT_TRUE(m_book->isTabSelected(4));
}

// Upwards, the dropped page takes the target's index and pushes the target down, so the gap lies
// above tab 1 and the bar covers its top row and the bottom row of tab 0. r4 ends at index 1.
TEST_F(ListbookDragTest, DraggingUpMarksTheGapAboveTheTarget)
{
    fill(6);
    dragOnto(4, tabText(m_book->getTab(1)));
    EXPECT_EQ(m_book->getDragTo(), 1);
    const wxImage target = shownPixels(m_book->getTab(1));
    const wxImage previous = shownPixels(m_book->getTab(0));
    EXPECT_TRUE(rowIsAccent(target, 0));
    EXPECT_TRUE(rowIsAccent(previous, previous.GetHeight() - 1));
    m_mouse.release();
    pumpEvents();
    EXPECT_EQ(pageNames(), "r0 r4 r1 r2 r3 r5");
    EXPECT_EQ(m_moved, std::vector<int>{1});
}

// Every case starts with r0 r1 r2 p0 and the button pressed on r1. The finish function ends the
// drag in its own way, after which the loop checks that nothing moved and that neither capture nor
// timer is left over.
TEST_F(ListbookDragTest, DragsThatEndWithoutAnotherRegularTargetMoveNothing)
{
    const struct
    {
        const char* what;
        std::function<void()> finish;
        std::vector<int> rightClicks;
    } cases[] = {
        {"a click without moving", [this] { m_mouse.release(); }, {}},
        {"released over the pinned tab",
         [this] {
             m_mouse.moveTo(m_book->getTab(3));
             // The drag starts with the pressed tab as its own target, and a pinned tab does not
             // replace it. From and to are both 1, so the release moves nothing.
             EXPECT_EQ(m_book->getDragTo(), 1) << "the last regular target stays";
             m_mouse.moveTo(m_book->getTab(1));
             m_mouse.moveTo(m_book->getTab(3));
             EXPECT_EQ(m_book->getDragTo(), 1);
             m_mouse.release();
         },
         {}},
        {"cancelled by the right button",
         [this] {
             m_mouse.moveTo(m_book->getTab(0));
             // The dragged tab holds the capture and receives this press although the pointer is
             // over tab 0, so the right click is reported for index 1.
             m_mouse.press(wxMOUSE_BTN_RIGHT);
             m_mouse.release(wxMOUSE_BTN_RIGHT);
             m_mouse.release();
         },
         {1}},
        {"cancelled by a lost capture",
         [this] {
             m_mouse.moveTo(m_book->getTab(0));
             breakPointerGrab();
             EXPECT_FALSE(m_book->isDraggingTab());
             m_mouse.release();
         },
         {}},
        {"cancelled by a page that went meanwhile",
         [this] {
             m_mouse.moveTo(m_book->getTab(0));
             // r2 is neither dragged nor the target, yet its removal cancels the drag, as indexes
             // remembered from before may no longer fit the pages.
             m_book->DeletePage(2);
             EXPECT_FALSE(m_book->isDraggingTab());
             m_mouse.release();
         },
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_book->DeleteAllPages();
        fill(3, 1);
        m_mouse.moveTo(m_book->getTab(1));
        m_mouse.press();
        ASSERT_TRUE(m_book->isDraggingTab());
        c.finish();
        pumpEvents();
        EXPECT_FALSE(m_book->isDraggingTab());
        EXPECT_EQ(wxWindow::GetCapture(), nullptr);
        EXPECT_FALSE(m_book->getAutoScrollTimer()->IsRunning());
        EXPECT_TRUE(m_moved.empty());
        EXPECT_EQ(m_rightClicks, c.rightClicks);
        EXPECT_EQ(selectedName(), "r1");
        EXPECT_EQ(m_book->getPinnedPageCount(), 1);
        // Looks from the end because one case deletes a page, which puts p0 at index 2 instead of
        // 3.
        EXPECT_EQ(m_book->GetPage(m_book->GetPageCount() - 1)->GetName(), "p0");
        clearEvents();
    }
}

// The step is the distance to the nearest edge divided by ten and rounded down, also for negative
// values. At 25 above the list, -2.5 becomes -3, so the view goes 10, 7, 4, 1 and then stops at 0.
// Below, the distance counts from the last row: height + 8 is 9 away and gives 0, height + 9 gives
// 1, and height + 28 gives 2, from 1 to 3. One pixel above already scrolls by one.
TEST_F(ListbookDragTest, EachTickScrollsByATenthOfTheDistanceBeyondTheList)
{
    fill(40);
    wxScrolledWindow* list = m_book->getTabList();
    list->Scroll(0, 10);
    pumpEvents();
    const wxRect view = list->GetScreenRect();
    m_mouse.moveTo(wxPoint(view.x + 20, view.y + 30));
    m_mouse.press();
    ASSERT_TRUE(m_book->isDraggingTab());
    // The press also selects the tab; the expected positions hold only if that did not scroll the
    // list.
    ASSERT_EQ(viewStart(), 10);
    // The running timer would add ticks at its own pace; here Notify() is called by hand, once per
    // row of the table.
    m_book->getAutoScrollTimer()->Stop();

    const struct
    {
        int y;
        int viewStart;
    } ticks[] = {
        {view.y - 25, 7}, {view.y - 25, 4}, {view.y - 25, 1}, {view.y - 25, 0},
        {view.y + 30, 0},                                         // over the list
        {view.y + view.height + 8, 0}, {view.y + view.height + 9, 1}, {view.y + view.height + 28, 3},
        {view.y - 1, 2},
    };
    for (const auto& tick : ticks) {
        m_mouse.moveTo(wxPoint(view.x + 20, tick.y));
        m_book->getAutoScrollTimer()->Notify();
        EXPECT_EQ(viewStart(), tick.viewStart) << "pointer at " << tick.y - view.y;
    }
}

TEST_F(ListbookDragTest, HeldBelowALongListTheTimerScrollsToTabsOutOfSight)
{
    fill(40);
    const wxRect view = m_book->getTabList()->GetScreenRect();
    wxWindow* far = m_book->getTab(35);
    // The test proves something only if tab 35 is out of sight at the start.
    ASSERT_FALSE(view.Contains(far->GetScreenRect()));
    dragOnto(0, m_book->getTab(1));
    // 40 pixels below the last row means four scroll units per tick.
    m_mouse.moveTo(wxPoint(view.x + 20, view.GetBottom() + 40));
    EXPECT_TRUE(m_book->getAutoScrollTimer()->IsRunning());
    // The list's rectangle on screen stays put while the tab's moves with the scrolling, so
    // waiting for one to contain the other waits until the tab is fully visible.
    ASSERT_TRUE(pumpUntil([&] { return view.Contains(far->GetScreenRect()); }));
    // Scrolling alone is not relied on to pick the target; the pointer goes onto the tab, which
    // makes 35 the drop index.
    m_mouse.moveTo(far);
    EXPECT_EQ(m_book->getDragTo(), 35);
    m_mouse.release();
    pumpEvents();
    EXPECT_EQ(m_moved, std::vector<int>{35});
    EXPECT_EQ(m_book->GetPage(35)->GetName(), "r0");
    EXPECT_EQ(selectedName(), "r0");
}
