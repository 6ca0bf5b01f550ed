// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/controls/Listbook.h"

#include <algorithm>
#include <cmath>

#include <wx/dcclient.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include "gui/base/ThemeColours.h"
#include "gui/base/bitmaps.h"
#include "gui/controls/OneWayScroll.h"
#include "main/utils.h"

// Implements a book whose tabs are small panels in a column beside the pages, with pinned tabs in
// an area of their own below the scrolling list. Regular pages come first and the last
// m_pinnedCount pages are the pinned ones, so a page index alone gives the area and the position
// of its tab. The vectors of images, dimmed and selected flags run parallel to the pages and
// change together with the tabs. Selection changes end in DoSetSelection(), which shows the page
// and restyles the tabs. Moving, pinning and dropping a dragged tab all go through relocatePage(),
// which removes the page and inserts it again.
wxDEFINE_EVENT(EVT_LISTBOOK_TAB_RIGHT_CLICK, wxBookCtrlEvent);
wxDEFINE_EVENT(EVT_LISTBOOK_PAGE_MOVED, wxBookCtrlEvent);
wxDEFINE_EVENT(EVT_LISTBOOK_PAGE_PINNED, wxBookCtrlEvent);

// Position of a tab in its panel's sizer; -1 when it is not there.
static int sizerIndexOf(wxWindow* panel, wxWindow* tab)
{
    const wxSizerItemList& items = panel->GetSizer()->GetChildren();
    int index = 0;
    for (const wxSizerItem* item : items) {
        if (item->GetWindow() == tab) {
            return index;
        }
        ++index;
    }
    return -1;
}

// The tab comes from the data given to Bind() and not from the event object, which is the icon or
// the label when onTabChildMouse() has passed the event on.
static wxWindow* tabOf(const wxMouseEvent& event)
{
    const TabEventData* data = static_cast<const TabEventData*>(event.GetEventUserData());
    return data != nullptr ? data->m_tab : nullptr;
}

void ListbookAutoScrollTimer::Notify()
{
    m_book->onAutoScrollTimer();
}

// Builds the column of scrolling list and pinned area, a dividing line and the page area. The
// handlers are bound last because they use panels created on the way.
Listbook::Listbook(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
    : wxSimplebook(parent, id, pos, size, style), m_pageAreaColour(*colourBackgroundAlt)
{
    m_tabFont = GetFont();
    m_tabFontBold = m_tabFont.Bold();
    const int line = dipToPixels(1, this);

    m_tabList = new wxScrolledWindow(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                     wxVSCROLL | wxTAB_TRAVERSAL | wxNO_BORDER);
    m_tabList->SetScrollRate(0, 5);
    scrollOneWay(m_tabList, wxVERTICAL);
    m_tabPanel = new wxPanel(m_tabList, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER);
    m_tabPanel->SetSizer(new wxBoxSizer(wxVERTICAL));
    wxBoxSizer* listSizer = new wxBoxSizer(wxVERTICAL);
    listSizer->Add(m_tabPanel, 0, wxEXPAND | wxTOP | wxBOTTOM, m_tabListMargin);
    m_tabList->SetSizer(listSizer);

    m_pinnedArea = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER);
    wxWindow* pinnedLine = new wxPanel(m_pinnedArea, wxID_ANY, wxDefaultPosition, wxSize(-1, line));
    pinnedLine->SetMinSize(wxSize(-1, line));
    pinnedLine->SetBackgroundColour(*colourBorder);
    m_pinnedTabPanel =
        new wxPanel(m_pinnedArea, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER);
    m_pinnedTabPanel->SetSizer(new wxBoxSizer(wxVERTICAL));
    wxBoxSizer* pinnedSizer = new wxBoxSizer(wxVERTICAL);
    pinnedSizer->Add(pinnedLine, 0, wxEXPAND);
    pinnedSizer->Add(m_pinnedTabPanel, 0, wxEXPAND | wxTOP | wxBOTTOM, m_tabListMargin);
    m_pinnedArea->SetSizer(pinnedSizer);
    // Shown by showPinnedArea() once a page is pinned.
    m_pinnedArea->Hide();

    wxWindow* columnLine = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxSize(line, -1));
    columnLine->SetMinSize(wxSize(line, -1));
    columnLine->SetBackgroundColour(*colourBorder);

    m_pageContainer = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER);
    m_pageArea = new wxPanel(m_pageContainer, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER);
    wxBoxSizer* containerSizer = new wxBoxSizer(wxVERTICAL);
    containerSizer->Add(m_pageArea, 1, wxEXPAND);
    m_pageContainer->SetSizer(containerSizer);

    wxBoxSizer* column = new wxBoxSizer(wxVERTICAL);
    column->Add(m_tabList, 1, wxEXPAND);
    column->Add(m_pinnedArea, 0, wxEXPAND);
    wxBoxSizer* bookSizer = new wxBoxSizer(wxHORIZONTAL);
    // Proportions 2 and 4 give the tabs a third of the width: about 200 of 600 pixels, with 400
    // for the pages.
    bookSizer->Add(column, 2, wxEXPAND);
    bookSizer->Add(columnLine, 0, wxEXPAND);
    bookSizer->Add(m_pageContainer, 4, wxEXPAND);
    SetSizer(bookSizer);

    setFixedColours(this, *colourBackground);
    setPageAreaColour(*colourBackground);

    m_autoScrollTimer.reset(new ListbookAutoScrollTimer(this));

    m_tabList->Bind(wxEVT_SIZE, &Listbook::onTabListSize, this);
    m_tabList->Bind(wxEVT_LEFT_DOWN, &Listbook::onTabListLeftDown, this);
    m_pageArea->Bind(wxEVT_SIZE, &Listbook::onPageAreaSize, this);
}

Listbook::~Listbook()
{
    // The timer calls back into the book, so it stops before anything else goes.
    m_autoScrollTimer->Stop();
    // A window must not go while it holds the mouse.
    if (m_dragTab != nullptr) {
        if (m_dragTab->HasCapture()) {
            m_dragTab->ReleaseMouse();
        }
        wxSetCursor(wxNullCursor);
    }
}

bool Listbook::InsertPage(size_t index, wxWindow* page, const wxString& text, bool select, int imageId)
{
    if (page == nullptr || index > GetPageCount()) {
        return false;
    }
    // A page put among the pinned pages belongs to them; counting it keeps
    // every tab in the panel of its area.
    const bool intoPinnedArea = m_pinnedCount > 0 && index > static_cast<size_t>(getUnpinnedPageCount());
    if (intoPinnedArea) {
        ++m_pinnedCount;
    }
    // The pinned count is raised before this call because the new tab's area is worked out from
    // it; a failed insertion takes it back.
    if (!insertPage(index, page, text, select, imageId)) {
        if (intoPinnedArea) {
            --m_pinnedCount;
        }
        return false;
    }
    return true;
}

// Does the insertion for InsertPage() and relocatePage(). The caller must have set m_pinnedCount
// to the value that holds once the page is in.
bool Listbook::insertPage(size_t index, wxWindow* page, const wxString& text, bool select, int imageId)
{
    page->Reparent(m_pageArea);
    if (!select) {
        page->Hide();
    }
    const int selection = GetSelection();
    // The base class may select a page while inserting, when the new tab does not exist yet.
    // DoSetSelection() ignores such calls while this flag is set.
    m_updatingPages = true;
    const bool inserted = wxSimplebook::InsertPage(index, page, text, false, imageId);
    m_updatingPages = false;
    if (!inserted) {
        return false;
    }
    // The simple book leaves its selection index behind when a page goes in
    // before the selected one.
    if (selection != wxNOT_FOUND && static_cast<int>(index) <= selection) {
        m_selection = selection + 1;
    }
    // Comes after the base insertion, since the tab's area and position are computed from the new
    // page count.
    insertTab(index, text, imageId);
    if (select) {
        SetSelection(index);
    }
    return true;
}

wxWindow* Listbook::DoRemovePage(size_t index)
{
    if (index >= GetPageCount()) {
        return nullptr;
    }
    Freeze();
    const size_t count = GetPageCount();
    // The tab goes while its page is still counted; afterwards the index would lead to a different
    // tab.
    removeTab(index);
    // With 5 pages, 2 of them pinned, indices 3 and 4 count a pinned page out.
    if (index >= count - m_pinnedCount) {
        --m_pinnedCount;
    }
    showPinnedArea();
    const int selection = GetSelection();
    m_updatingPages = true;
    wxWindow* page = wxSimplebook::DoRemovePage(index);
    m_updatingPages = false;
    if (page != nullptr) {
        page->Hide();
    }
    // The selection keeps its index where it can, never on a pinned page.
    const int target = std::min(selection, getUnpinnedPageCount() - 1);
    // With no regular page left or nothing selected, the target is negative and the request for
    // wxNOT_FOUND leaves no page shown.
    SetSelection(target < 0 ? static_cast<size_t>(wxNOT_FOUND) : static_cast<size_t>(target));
    layoutTabs();
    Thaw();
    return page;
}

// Brings the selection index, the highlighted tab and the visible page into line. Other methods
// call SetSelection() to get here, also to show the same page again after a removal.
int Listbook::DoSetSelection(size_t index, int flags)
{
    if (m_updatingPages) {
        return GetSelection();
    }
    if (m_silentSelection) {
        flags &= ~SetSelection_SendEvent;
    }
    const bool valid = index < GetPageCount();
    // The base class asserts on an index out of range: such a request only
    // shows no page and no highlighted tab, the selection index stays.
    const int result = valid ? wxSimplebook::DoSetSelection(index, flags) : GetSelection();
    // Asked again instead of taking the index, because a handler of the page-changing event can
    // veto the change.
    const int shown = valid ? GetSelection() : wxNOT_FOUND;
    highlightTab(shown);
    for (size_t i = 0; i < GetPageCount(); ++i) {
        if (static_cast<int>(i) != shown) {
            GetPage(i)->Hide();
        }
    }
    if (shown == wxNOT_FOUND) {
        return result;
    }
    // The base class does nothing for an index that is already selected. After a request that hid
    // all pages, selecting the same index again relies on this to bring the page back.
    wxWindow* page = GetPage(shown);
    page->SetSize(GetPageRect());
    page->Show();
    page->Raise();
    scrollToTab(shown);
    return result;
}

bool Listbook::DeleteAllPages()
{
    Freeze();
    // Tabs and flags go first and in one step. The loop below then calls the base class's
    // DoRemovePage() directly, as the override would look for tabs and flags that are gone.
    clearTabs();
    m_pageImages.clear();
    m_tabDimmed.clear();
    m_tabSelected.clear();
    m_pinnedCount = 0;
    m_pinnedArea->Hide();
    // Removed through the simple book one by one, so that its page texts go too.
    m_updatingPages = true;
    while (GetPageCount() > 0) {
        delete wxSimplebook::DoRemovePage(GetPageCount() - 1);
    }
    m_updatingPages = false;
    // The base removals ran with selection calls ignored, so the index is reset by hand.
    m_selection = wxNOT_FOUND;
    InvalidateBestSize();
    layoutTabs();
    Thaw();
    return true;
}

int Listbook::GetPageImage(size_t index) const
{
    return index < m_pageImages.size() ? m_pageImages[index] : NO_IMAGE;
}

wxRect Listbook::GetPageRect() const
{
    // Before the constructor has created the page area there is no room to report.
    if (m_pageArea == nullptr) {
        return wxRect();
    }
    return wxRect(wxPoint(0, 0), m_pageArea->GetClientSize());
}

bool Listbook::SetBackgroundColour(const wxColour& colour)
{
    // The tabs keep their colour here; updateTab() reads the list's background the next time it
    // styles one.
    if (m_tabList != nullptr) {
        m_tabList->SetBackgroundColour(colour);
        m_pinnedArea->SetBackgroundColour(colour);
        m_pinnedTabPanel->SetBackgroundColour(colour);
    }
    return wxSimplebook::SetBackgroundColour(colour);
}

wxSize Listbook::DoGetBestSize() const
{
    // The tab column and the pages together, as the sizer lays them out.
    return wxControl::DoGetBestSize();
}

bool Listbook::deleteUnpinnedPages()
{
    Freeze();
    // The following pages move down after each removal, so index 0 is always the next one. With 5
    // pages, 2 of them pinned, three rounds leave just the pinned pages.
    for (int i = getUnpinnedPageCount(); i > 0; --i) {
        DeletePage(0);
    }
    Thaw();
    return true;
}

// While at least one of these objects lives, layoutTabs() only notes that a layout is wanted. They
// may be nested: the last one to go does the work once, and only if it was asked for. The book
// must outlive them.
Listbook::DeferredLayout::DeferredLayout(Listbook* book) : m_book(book)
{
    ++m_book->m_layoutDeferrals;
}

Listbook::DeferredLayout::~DeferredLayout()
{
    if (--m_book->m_layoutDeferrals == 0 && m_book->m_layoutPending) {
        m_book->layoutTabs();
    }
}

// Pinned pages are the last m_pinnedCount ones. An index past the end also yields true, so callers
// check the range first where it matters.
bool Listbook::isPinnedPage(size_t index) const
{
    return index >= GetPageCount() - m_pinnedCount;
}

// This count is also the index of the first pinned page.
int Listbook::getUnpinnedPageCount() const
{
    return static_cast<int>(GetPageCount()) - m_pinnedCount;
}

// The book owns the list from here on and lets go of the previous one. Tabs take images from it
// when updateTab() next styles them.
void Listbook::assignDimmedImageList(wxImageList* list)
{
    m_dimmedImageList.reset(list);
}

void Listbook::setTabListMargin(int margin)
{
    m_tabListMargin = margin;
    m_tabList->GetSizer()->GetItem(static_cast<size_t>(0))->SetBorder(margin);
    // Looked up by window, because the first item of this sizer is the dividing line.
    m_pinnedArea->GetSizer()->GetItem(m_pinnedTabPanel)->SetBorder(margin);
    layoutTabs();
}

void Listbook::setPageAreaColour(const wxColour& colour)
{
    m_pageArea->SetBackgroundColour(colour);
    m_pageAreaColour = colour;
    m_pageArea->Refresh();
}

void Listbook::setTabDimmed(size_t index, bool dimmed)
{
    if (index >= m_tabDimmed.size() || m_tabDimmed[index] == dimmed) {
        return;
    }
    m_tabDimmed[index] = dimmed;
    updateTab(index);
}

bool Listbook::isTabDimmed(size_t index) const
{
    return index < m_tabDimmed.size() && m_tabDimmed[index];
}

bool Listbook::isTabSelected(size_t index) const
{
    return index < m_tabSelected.size() && m_tabSelected[index];
}

// Moves a page within its own area; crossing between regular and pinned pages is left to
// setPagePinned(). The target is the index the page has after the move.
bool Listbook::movePage(size_t from, size_t to)
{
    if (from == to) {
        return true;
    }
    const size_t count = GetPageCount();
    if (from >= count) {
        return false;
    }
    const size_t regular = static_cast<size_t>(getUnpinnedPageCount());
    const bool pinnedArea = from >= regular;
    const size_t first = pinnedArea ? regular : 0;
    // With 5 pages, 2 of them pinned, page 1 may go to 0..2 and page 3 to 3..4. Without regular
    // pages every index is pinned, so regular - 1 is not evaluated at 0.
    const size_t last = pinnedArea ? count - 1 : regular - 1;
    if (to < first || to > last) {
        return false;
    }
    relocatePage(from, to, m_pinnedCount, EVT_LISTBOOK_PAGE_MOVED);
    return true;
}

void Listbook::setPagePinned(size_t index, bool pinned)
{
    if (index >= GetPageCount()) {
        return;
    }
    const bool wasPinned = isPinnedPage(index);
    int pinnedCount = m_pinnedCount;
    if (pinned && !wasPinned) {
        ++pinnedCount;
    } else if (!pinned && wasPinned) {
        --pinnedCount;
    }
    // Pinned: the last page of the book; unpinned: the last regular page.
    const size_t last = GetPageCount() - 1;
    // With 5 pages, 2 of them pinned, pinning page 0 sends it to 4. Unpinning page 3 leaves one
    // pinned page and gives 4 - 1 = 3, the end of the four regular pages.
    relocatePage(index, pinned ? last : last - pinnedCount, pinnedCount, EVT_LISTBOOK_PAGE_PINNED);
}

// Takes the page out and puts it back at its final index: moving A from 0 to 2 in A B C D gives B
// C D, then B C A D. The tab is not moved but destroyed and built anew, with the parent and
// handlers of its area. pinnedCount is the number of pinned pages after the move.
void Listbook::relocatePage(size_t from, size_t to, int pinnedCount, wxEventType type)
{
    // Read before the removal, which erases the page's text, image and dimmed flag.
    wxWindow* page = GetPage(from);
    const wxString text = GetPageText(from);
    const int image = m_pageImages[from];
    const bool dimmed = m_tabDimmed[from];
    wxWindow* selected = GetCurrentPage();

    Freeze();
    // Removing the page selects a neighbour for a moment; listeners must not hear of that or of
    // the way back.
    m_silentSelection = true;
    RemovePage(from);
    // The removal counted a pinned page out; the new count holds from here.
    m_pinnedCount = pinnedCount;
    // Not InsertPage(), which would count a page going among the pinned ones a second time.
    insertPage(to, page, text, false, image);
    m_tabDimmed[to] = dimmed;
    updateTab(to);
    showPinnedArea();
    // Whichever page was selected stays selected, at its new index.
    if (selected != nullptr) {
        SetSelection(static_cast<size_t>(FindPage(selected)));
    }
    m_silentSelection = false;
    Thaw();
    Layout();
    postBookEvent(type, static_cast<int>(to));
}

// Null for an index out of range or a tab not yet in its sizer. With 5 pages, 2 of them pinned,
// index 4 is the second item of the pinned panel.
wxWindow* Listbook::getTab(size_t index) const
{
    if (index >= GetPageCount()) {
        return nullptr;
    }
    wxSizer* sizer = getTabArea(index)->GetSizer();
    const size_t areaIndex = getAreaIndex(index);
    if (areaIndex >= sizer->GetItemCount()) {
        return nullptr;
    }
    return sizer->GetItem(areaIndex)->GetWindow();
}

wxWindow* Listbook::getTabArea(size_t index) const
{
    return index < static_cast<size_t>(getUnpinnedPageCount()) ? m_tabPanel : m_pinnedTabPanel;
}

size_t Listbook::getAreaIndex(size_t index) const
{
    const size_t regular = static_cast<size_t>(getUnpinnedPageCount());
    return index < regular ? index : index - regular;
}

// The page must be counted already, since index decides here between a regular and a pinned tab.
// The names given to the icon and the label are those by which updateTab() finds them.
wxWindow* Listbook::createTab(size_t index, const wxString& text, int imageId)
{
    const bool pinned = isPinnedPage(index);
    wxPanel* tab = new wxPanel(getTabArea(index), wxID_ANY, wxDefaultPosition, wxDefaultSize,
                               wxTAB_TRAVERSAL | wxNO_BORDER);
    tab->SetMinSize(wxSize(-1, dipToPixels(32, this)));

    wxImageList* images = GetImageList();
    const bool hasImage = images != nullptr && imageId >= 0 && imageId < images->GetImageCount();
    wxStaticBitmap* icon = new wxStaticBitmap(tab, wxID_ANY, hasImage ? images->GetBitmap(imageId) : wxBitmap(),
                                              wxDefaultPosition, wxDefaultSize, 0, "tabBitmap");
    // A sizer gives hidden windows no room, so without an image the text moves to the left.
    icon->Show(hasImage);
    // Job names may hold "&", which a label would take for a mnemonic.
    wxStaticText* label = new wxStaticText(tab, wxID_ANY, text, wxDefaultPosition,
                                           wxDefaultSize, wxST_NO_AUTORESIZE | wxST_ELLIPSIZE_END, "tabText");
    label->SetFont(m_tabFont);
    label->SetToolTip(wxControl::RemoveMnemonics(text));

    wxBoxSizer* sizer = new wxBoxSizer(wxHORIZONTAL);
    sizer->AddSpacer(dipToPixels(10, this));
    sizer->Add(icon, 0, wxALIGN_CENTER_VERTICAL);
    sizer->AddSpacer(dipToPixels(5, this));
    sizer->Add(label, 1, wxALIGN_CENTER_VERTICAL);
    sizer->AddSpacer(dipToPixels(5, this));
    tab->SetSizer(sizer);

    if (pinned) {
        // Pinned tabs can only be selected: they take no part in dragging and send no right-click
        // event.
        tab->Bind(wxEVT_LEFT_DOWN, &Listbook::onPinnedTabLeftDown, this, wxID_ANY, wxID_ANY, new TabEventData(tab));
        // Mouse events do not travel to the parent by themselves, so clicks on the icon or the
        // label are passed on to the tab.
        for (wxWindow* part : {static_cast<wxWindow*>(icon), static_cast<wxWindow*>(label)}) {
            part->Bind(wxEVT_LEFT_DOWN, &Listbook::onTabChildMouse, this);
        }
    } else {
        // Each binding gets its own data object, because the event system deletes the object with
        // the binding.
        tab->Bind(wxEVT_LEFT_DOWN, &Listbook::onTabLeftDown, this, wxID_ANY, wxID_ANY, new TabEventData(tab));
        tab->Bind(wxEVT_RIGHT_DOWN, &Listbook::onTabRightDown, this, wxID_ANY, wxID_ANY, new TabEventData(tab));
        tab->Bind(wxEVT_LEFT_UP, &Listbook::onTabLeftUp, this, wxID_ANY, wxID_ANY, new TabEventData(tab));
        tab->Bind(wxEVT_MOTION, &Listbook::onTabMotion, this, wxID_ANY, wxID_ANY, new TabEventData(tab));
        tab->Bind(wxEVT_MOUSE_CAPTURE_LOST, &Listbook::onTabCaptureLost, this);
        tab->Bind(wxEVT_PAINT, &Listbook::onTabPaint, this);
        for (wxWindow* part : {static_cast<wxWindow*>(icon), static_cast<wxWindow*>(label)}) {
            for (const wxEventTypeTag<wxMouseEvent>& type : {wxEVT_LEFT_DOWN, wxEVT_RIGHT_DOWN, wxEVT_LEFT_UP, wxEVT_MOTION}) {
                part->Bind(type, &Listbook::onTabChildMouse, this);
            }
        }
    }
    return tab;
}

void Listbook::insertTab(size_t index, const wxString& text, int imageId)
{
    // A running drag holds tab positions that the insertion would make wrong.
    endTabDrag(true);
    // The flags grow before updateTab() reads them.
    m_pageImages.insert(m_pageImages.begin() + index, imageId);
    m_tabDimmed.insert(m_tabDimmed.begin() + index, false);
    m_tabSelected.insert(m_tabSelected.begin() + index, false);
    wxWindow* tab = createTab(index, text, imageId);
    getTabArea(index)->GetSizer()->Insert(getAreaIndex(index), tab, 1, wxEXPAND);
    updateTab(index);
    showPinnedArea();
    layoutTabs();
}

void Listbook::removeTab(size_t index)
{
    // Also frees the mouse in case the tab about to be destroyed holds it.
    endTabDrag(true);
    wxWindow* tab = getTab(index);
    if (tab != nullptr) {
        getTabArea(index)->GetSizer()->Detach(tab);
        tab->Destroy();
    }
    m_pageImages.erase(m_pageImages.begin() + index);
    m_tabDimmed.erase(m_tabDimmed.begin() + index);
    m_tabSelected.erase(m_tabSelected.begin() + index);
}

void Listbook::clearTabs()
{
    endTabDrag(true);
    m_tabPanel->GetSizer()->Clear(true);
    m_pinnedTabPanel->GetSizer()->Clear(true);
}

// Styles a tab from its flags. Highlighting comes before dimming, and dimming before pinning; a
// tab that is both highlighted and dimmed keeps the accent background and gets a paler text than
// the accent.
void Listbook::updateTab(size_t index)
{
    wxWindow* tab = getTab(index);
    if (tab == nullptr) {
        return;
    }
    wxStaticBitmap* icon = static_cast<wxStaticBitmap*>(tab->FindWindow("tabBitmap"));
    wxStaticText* label = static_cast<wxStaticText*>(tab->FindWindow("tabText"));
    const bool highlighted = m_tabSelected[index];
    const bool dimmed = m_tabDimmed[index];
    const bool pinned = isPinnedPage(index);

    wxColour background = m_tabList->GetBackgroundColour();
    wxColour textColour = *colourText;
    bool bold = false;
    wxImageList* images = GetImageList();
    if (highlighted) {
        background = *colourAccent;
        textColour = dimmed ? colourAccent->ChangeLightness(150) : *colourWhite;
        bold = true;
    } else if (dimmed) {
        textColour = *colourTextDimmed;
        bold = pinned;
        // Only dimmed tabs that are not highlighted use this list. In the other cases the normal
        // image is set again, which undoes an earlier dimming.
        if (m_dimmedImageList) {
            images = m_dimmedImageList.get();
        }
    } else if (pinned) {
        textColour = *colourAccent;
        bold = true;
    }

    tab->SetBackgroundColour(background);
    const int image = m_pageImages[index];
    if (images != nullptr && image >= 0 && image < images->GetImageCount()) {
        icon->SetBitmap(images->GetBitmap(image));
    }
    label->SetFont(bold ? m_tabFontBold : m_tabFont);
    label->SetForegroundColour(textColour);
    tab->Refresh();
}

void Listbook::highlightTab(int index)
{
    Freeze();
    for (size_t i = 0; i < m_tabSelected.size(); ++i) {
        // An index of wxNOT_FOUND equals no position and so clears every highlight.
        m_tabSelected[i] = static_cast<int>(i) == index;
        updateTab(i);
    }
    Refresh();
    Thaw();
}

// Scrolls just far enough to bring a regular tab into view, and not at all when it is in view
// already. The calculation runs in scroll units, as Scroll() expects.
void Listbook::scrollToTab(size_t index)
{
    // Pinned tabs never scroll away.
    if (index >= static_cast<size_t>(getUnpinnedPageCount())) {
        return;
    }
    wxWindow* tab = getTab(index);
    int unitX = 0;
    int unit = 0;
    m_tabList->GetScrollPixelsPerUnit(&unitX, &unit);
    if (tab == nullptr || unit <= 0) {
        return;
    }
    int viewX = 0;
    int viewY = 0;
    m_tabList->GetViewStart(&viewX, &viewY);
    const double height = m_tabList->GetClientSize().y;
    // The position is relative to the tab panel, which itself starts below the margin.
    const double y = tab->GetPosition().y + m_tabListMargin;
    const double tabHeight = tab->GetSize().y;
    const int visible = static_cast<int>(std::ceil(height / unit));
    const int top = static_cast<int>(std::floor(y / unit));
    const int bottom = static_cast<int>(std::ceil((y + tabHeight) / unit));
    if (top < viewY) {
        m_tabList->Scroll(viewX, top);
    } else if (viewY + visible < bottom) {
        // With units of 5 pixels, a view 100 high at the top shows 20 units. A tab from 120 to 152
        // ends in unit 31, so the view moves to unit 11 and covers 55 to 155.
        m_tabList->Scroll(viewX, bottom - visible);
    }
}

void Listbook::showPinnedArea()
{
    if (m_pinnedArea->IsShown() != (m_pinnedCount > 0)) {
        m_pinnedArea->Show(m_pinnedCount > 0);
        // Showing or hiding the area changes the room left to the tab list above it.
        Layout();
    }
}

void Listbook::layoutTabs()
{
    if (m_layoutDeferrals > 0) {
        m_layoutPending = true;
        return;
    }
    m_layoutPending = false;
    // From the inside out: the tab panels are laid out before FitInside() works out the scrollable
    // size of the list.
    m_tabPanel->Layout();
    m_pinnedTabPanel->Layout();
    m_pinnedArea->Layout();
    m_tabList->FitInside();
    m_tabList->Layout();
    Layout();
}

// The event is queued, so handlers run after the current change is complete. The index it carries
// is the one valid at posting.
void Listbook::postBookEvent(wxEventType type, int selection)
{
    wxBookCtrlEvent event(type, GetId(), selection, wxNOT_FOUND);
    event.SetEventObject(this);
    wxPostEvent(this, event);
}

void Listbook::onTabListSize(wxSizeEvent& event)
{
    event.Skip();
    // Long texts are cut with an ellipsis instead of widening the list.
    const wxSize maximum(m_tabList->GetClientSize().x, -1);
    m_tabPanel->SetMaxSize(maximum);
    m_pinnedTabPanel->SetMaxSize(maximum);
}

void Listbook::onTabListLeftDown(wxMouseEvent& event)
{
    // A click on the free part of the list leaves no tab highlighted and no page shown, though the
    // book keeps its selection index.
    SetSelection(static_cast<size_t>(wxNOT_FOUND));
    event.Skip();
}

void Listbook::onPageAreaSize(wxSizeEvent& event)
{
    event.Skip();
    wxWindow* page = GetCurrentPage();
    if (page != nullptr) {
        // Only the current page follows a resize at once; the others get their size when
        // DoSetSelection() shows them.
        page->SetSize(GetPageRect());
    }
}

void Listbook::onTabLeftDown(wxMouseEvent& event)
{
    wxWindow* tab = tabOf(event);
    // Regular pages come first, so the position in this sizer is the page index as well.
    const int index = tab != nullptr ? sizerIndexOf(m_tabPanel, tab) : -1;
    if (index >= 0) {
        SetSelection(static_cast<size_t>(index));
        tab->SetFocus();
        beginTabDrag(tab);
    }
    event.Skip();
}

void Listbook::onTabRightDown(wxMouseEvent& event)
{
    wxWindow* tab = tabOf(event);
    const int index = tab != nullptr ? sizerIndexOf(m_tabPanel, tab) : -1;
    if (index >= 0) {
        postBookEvent(EVT_LISTBOOK_TAB_RIGHT_CLICK, index);
    }
    endTabDrag(true);
    event.Skip();
}

void Listbook::onTabMotion(wxMouseEvent& event)
{
    if (event.ButtonIsDown(wxMOUSE_BTN_ANY)) {
        updateTabDrag();
    }
    event.Skip();
}

void Listbook::onTabLeftUp(wxMouseEvent& event)
{
    endTabDrag(false);
    event.Skip();
}

// The drag is dropped without a move.
void Listbook::onTabCaptureLost(wxMouseCaptureLostEvent&)
{
    // The toolkit has taken the capture already: nothing to release.
    endTabDrag(true, false);
}

void Listbook::onTabPaint(wxPaintEvent& event)
{
    wxWindow* tab = static_cast<wxWindow*>(event.GetEventObject());
    // A paint handler has to create its DC even when there is no drop line to draw.
    wxPaintDC dc(tab);
    drawDropIndicator(tab, dc);
}

void Listbook::beginTabDrag(wxWindow* tab)
{
    endTabDrag(true);
    m_dragTab = tab;
    // With the mouse captured, motion and the release of the button still reach this tab when the
    // pointer leaves it.
    tab->CaptureMouse();
    // Equal positions mean there is nothing to drop, so a plain click moves no page.
    m_dragFrom = m_dragTo = sizerIndexOf(m_tabPanel, tab);
    // The timer keeps the list scrolling while the pointer rests above or below it without moving.
    m_autoScrollTimer->Start(m_autoScrollInterval);
    Refresh();
}

void Listbook::updateTabDrag()
{
    if (m_dragTab == nullptr) {
        return;
    }
    wxSetCursor(wxCursor(wxCURSOR_HAND));
    // Only the tabs in sight: those scrolled away lie under other windows.
    const wxPoint pointer = wxGetMousePosition();
    if (m_tabList->GetScreenRect().Contains(pointer)) {
        int index = 0;
        for (const wxSizerItem* item : m_tabPanel->GetSizer()->GetChildren()) {
            wxWindow* tab = item->GetWindow();
            if (tab != nullptr && tab->GetScreenRect().Contains(pointer)) {
                // With the pointer over no visible tab, the last target stays in force.
                m_dragTo = index;
                break;
            }
            ++index;
        }
    }
    Refresh();
}

// Ends a drag from any cause; without a running drag it does nothing, so callers need not check.
// Unless cancelled, a changed position leads to a move.
void Listbook::endTabDrag(bool cancel, bool releaseCapture)
{
    if (m_dragTab == nullptr) {
        return;
    }
    if (releaseCapture && m_dragTab->HasCapture()) {
        m_dragTab->ReleaseMouse();
    }
    m_autoScrollTimer->Stop();
    wxSetCursor(wxNullCursor);
    if (!cancel && m_dragFrom != m_dragTo) {
        // After the current event; the page is found again by itself.
        wxWindow* page = GetPage(static_cast<size_t>(m_dragFrom));
        const size_t to = static_cast<size_t>(m_dragTo);
        // The move destroys the dragged tab, whose mouse handler is still running here. Until the
        // call comes the page may have changed its index or gone; FindPage() only compares the
        // pointer.
        CallAfter([this, page, to] {
            const int from = FindPage(page);
            if (from != wxNOT_FOUND) {
                movePage(static_cast<size_t>(from), to);
            }
        });
    }
    m_dragTab = nullptr;
    m_dragFrom = -1;
    m_dragTo = -1;
    Refresh();
}

void Listbook::onAutoScrollTimer()
{
    if (m_dragTab != nullptr) {
        autoScroll();
    }
}

// Scrolls faster the further the pointer is from the list, and not at all while it is level with
// it.
void Listbook::autoScroll()
{
    const int y = wxGetMousePosition().y;
    const int top = m_tabList->GetScreenPosition().y;
    const int height = m_tabList->GetSize().y;
    int viewX = 0;
    int viewY = 0;
    m_tabList->GetViewStart(&viewX, &viewY);
    double target = viewY;
    if (y < top) {
        target = viewY + (y - top) * m_autoScrollFactor;
    } else if (y >= top + height) {
        // The first pixel below the list counts as distance 1: with the list ending at 300, a
        // pointer at 300 gives 1 and one at 310 gives 11, each times the factor.
        target = viewY + (y - (top + height) + 1) * m_autoScrollFactor;
    } else {
        return;
    }
    // -1 would mean "leave the position" to the toolkit.
    m_tabList->Scroll(viewX, std::max(0, static_cast<int>(std::trunc(target))));
}

// Each tab draws its own part of the line, so the mark across a gap comes from the two tabs beside
// it.
void Listbook::drawDropIndicator(wxWindow* tab, wxDC& dc)
{
    if (m_dragTab == nullptr || m_dragTo == m_dragFrom) {
        return;
    }
    const int index = sizerIndexOf(m_tabPanel, tab);
    const wxSize size = dc.GetSize();
    const int thickness = dipToPixels(1, this);
    const bool down = m_dragTo > m_dragFrom;
    // The gap the tab goes into: below the target moving down, above it moving up.
    const int above = down ? m_dragTo : m_dragTo - 1;
    const int below = above + 1;
    dc.SetPen(wxPen(*colourAccent, 1, wxPENSTYLE_SOLID));
    dc.SetBrush(wxBrush(*colourAccent, wxBRUSHSTYLE_SOLID));
    if (index == above) {
        dc.DrawRectangle(0, size.y - thickness, size.x, thickness + 1);
    }
    if (index == below) {
        dc.DrawRectangle(0, 0, size.x, thickness);
    }
}

void Listbook::onPinnedTabLeftDown(wxMouseEvent& event)
{
    wxWindow* tab = tabOf(event);
    const int index = tab != nullptr ? sizerIndexOf(m_pinnedTabPanel, tab) : -1;
    if (index >= 0) {
        // Positions in the pinned panel start at 0, so the number of regular pages is added to get
        // the page index.
        SetSelection(static_cast<size_t>(index + getUnpinnedPageCount()));
        tab->SetFocus();
    }
    event.Skip();
}

void Listbook::onTabChildMouse(wxMouseEvent& event)
{
    // On to the tab panel, whose handler knows the tab.
    event.Skip();
    // One level leads from the icon or the label to the tab and no further, so the list does not
    // take the click for one on its free part.
    event.ResumePropagation(1);
}
