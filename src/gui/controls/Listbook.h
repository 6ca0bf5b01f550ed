// SPDX-License-Identifier: GPL-3.0-or-later
// The book control of the job list: a scrolled vertical list of tabs (icon
// and text) beside the page area, where only the selected page is shown.
// Tabs can be dimmed; the last pages can be pinned into an area of their own
// under the list that never scrolls away. Regular tabs are reordered by
// dragging them; the list scrolls while the pointer is held beyond its ends.
#pragma once

#include <memory>
#include <vector>

#include <wx/bookctrl.h>
#include <wx/imaglist.h>
#include <wx/scrolwin.h>
#include <wx/simplebook.h>
#include <wx/timer.h>

// All three are posted to the book's own queue, with the page index as
// selection and -1 as old selection.
wxDECLARE_EVENT(EVT_LISTBOOK_TAB_RIGHT_CLICK, wxBookCtrlEvent);
wxDECLARE_EVENT(EVT_LISTBOOK_PAGE_MOVED, wxBookCtrlEvent);
wxDECLARE_EVENT(EVT_LISTBOOK_PAGE_PINNED, wxBookCtrlEvent);

// User data of a tab's mouse bindings. The handler looks the tab up in its
// panel's sizer, so the data stays right when tabs come and go before it.
class TabEventData : public wxObject
{
public:
    explicit TabEventData(wxWindow* tab) : m_tab(tab) {}
    wxWindow* m_tab;
};

class Listbook;
class wxDC;

// Scrolls the tab list towards the pointer while a tab is dragged.
class ListbookAutoScrollTimer : public wxTimer
{
public:
    explicit ListbookAutoScrollTimer(Listbook* book) : m_book(book) {}
    void Notify() override;

private:
    Listbook* m_book;
};

class Listbook : public wxSimplebook
{
public:
    Listbook(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
             const wxSize& size = wxDefaultSize, long style = 0);
    ~Listbook() override;

    // A page inserted among the pinned pages (after the first of them) is pinned too.
    bool InsertPage(size_t index, wxWindow* page, const wxString& text, bool select = false,
                    int imageId = NO_IMAGE) override;
    bool DeleteAllPages() override;
    int GetPageImage(size_t index) const override;
    wxRect GetPageRect() const override;
    bool SetBackgroundColour(const wxColour& colour) override;

    bool deleteUnpinnedPages();

    // While one lives, inserted pages wait for their layout, which runs once
    // when the last one goes: laying the whole list out at each insertion
    // made reading many pages cost the square of their number.
    class DeferredLayout
    {
    public:
        explicit DeferredLayout(Listbook* book);
        ~DeferredLayout();
        DeferredLayout(const DeferredLayout&) = delete;
        DeferredLayout& operator=(const DeferredLayout&) = delete;

    private:
        Listbook* m_book;
    };
    bool isLayoutDeferred() const { return m_layoutDeferrals > 0; }

    bool isPinnedPage(size_t index) const;
    int getPinnedPageCount() const { return m_pinnedCount; }
    int getUnpinnedPageCount() const;
    // The book owns the list from then on; same indices as the normal list.
    void assignDimmedImageList(wxImageList* list);
    wxImageList* getDimmedImageList() const { return m_dimmedImageList.get(); }
    // Callers may append windows of their own to the tab list's sizer.
    wxScrolledWindow* getTabList() const { return m_tabList; }
    wxWindow* getTabPanel() const { return m_tabPanel; }
    wxWindow* getPinnedArea() const { return m_pinnedArea; }
    wxWindow* getPinnedTabPanel() const { return m_pinnedTabPanel; }
    wxWindow* getPageContainer() const { return m_pageContainer; }
    wxWindow* getPageArea() const { return m_pageArea; }
    int getTabListMargin() const { return m_tabListMargin; }
    void setTabListMargin(int margin);
    void setPageAreaColour(const wxColour& colour);
    const wxColour& getPageAreaColour() const { return m_pageAreaColour; }
    void setTabDimmed(size_t index, bool dimmed);
    bool isTabDimmed(size_t index) const;
    bool isTabSelected(size_t index) const;

    // Moves a page inside its area (regular or pinned), keeping its text,
    // icon, dimmed flag and selection; no selection event is sent meanwhile.
    // Posts EVT_LISTBOOK_PAGE_MOVED. False for indices in different areas.
    bool movePage(size_t from, size_t to);
    // Pinning makes the page the last one of the book; unpinning makes it the
    // last regular page. Posts EVT_LISTBOOK_PAGE_PINNED.
    void setPagePinned(size_t index, bool pinned);

    // The tab window of a page, or null.
    wxWindow* getTab(size_t index) const;

    // A drag runs from a left press on a regular tab to the release (which
    // moves the page, queued, when it was dropped elsewhere), a right press
    // or the loss of the mouse capture (which cancel it). Adding or removing
    // pages meanwhile cancels it too, so that no index goes stale.
    bool isDraggingTab() const { return m_dragTab != nullptr; }
    int getDragFrom() const { return m_dragFrom; }
    int getDragTo() const { return m_dragTo; }
    wxTimer* getAutoScrollTimer() const { return m_autoScrollTimer.get(); }
    void onAutoScrollTimer();

protected:
    wxWindow* DoRemovePage(size_t index) override;
    int DoSetSelection(size_t index, int flags = 0) override;
    void DoSize() override {}
    wxSize DoGetBestSize() const override;

private:
    bool insertPage(size_t index, wxWindow* page, const wxString& text, bool select, int imageId);
    // Takes a page out and puts it in at the target index (counted after the
    // removal) with its text, icon, dimming and the book's selection kept.
    void relocatePage(size_t from, size_t to, int pinnedCount, wxEventType type);
    wxWindow* getTabArea(size_t index) const;
    size_t getAreaIndex(size_t index) const;
    wxWindow* createTab(size_t index, const wxString& text, int imageId);
    void insertTab(size_t index, const wxString& text, int imageId);
    // These two leave the layout to their caller, which runs it once all is removed.
    void removeTab(size_t index);
    void clearTabs();
    void updateTab(size_t index);
    void highlightTab(int index);
    void scrollToTab(size_t index);
    void showPinnedArea();
    void layoutTabs();
    void postBookEvent(wxEventType type, int selection);
    void beginTabDrag(wxWindow* tab);
    void updateTabDrag();
    void endTabDrag(bool cancel, bool releaseCapture = true);
    void autoScroll();
    void drawDropIndicator(wxWindow* tab, wxDC& dc);

    void onTabListSize(wxSizeEvent& event);
    void onTabListLeftDown(wxMouseEvent& event);
    void onPageAreaSize(wxSizeEvent& event);
    void onTabLeftDown(wxMouseEvent& event);
    void onTabRightDown(wxMouseEvent& event);
    void onPinnedTabLeftDown(wxMouseEvent& event);
    void onTabChildMouse(wxMouseEvent& event);
    void onTabMotion(wxMouseEvent& event);
    void onTabLeftUp(wxMouseEvent& event);
    void onTabCaptureLost(wxMouseCaptureLostEvent& event);
    void onTabPaint(wxPaintEvent& event);

    wxFont m_tabFont;
    wxFont m_tabFontBold;
    wxColour m_pageAreaColour;
    wxScrolledWindow* m_tabList = nullptr;
    wxWindow* m_tabPanel = nullptr;
    wxWindow* m_pinnedArea = nullptr;
    wxWindow* m_pinnedTabPanel = nullptr;
    wxWindow* m_pageContainer = nullptr;
    wxWindow* m_pageArea = nullptr;
    std::vector<int> m_pageImages;
    std::vector<bool> m_tabDimmed;
    std::vector<bool> m_tabSelected;
    std::unique_ptr<wxImageList> m_dimmedImageList;
    int m_tabListMargin = 0;
    int m_pinnedCount = 0;
    bool m_updatingPages = false;
    // While a page is moved or pinned, selection changes send no events.
    bool m_silentSelection = false;
    int m_layoutDeferrals = 0;
    bool m_layoutPending = false;

    wxWindow* m_dragTab = nullptr;
    int m_dragFrom = -1;
    int m_dragTo = -1;
    std::unique_ptr<ListbookAutoScrollTimer> m_autoScrollTimer;
    int m_autoScrollInterval = 100;
    // Scroll units per pixel of distance beyond the list's edge.
    double m_autoScrollFactor = 0.1;
};
