// SPDX-License-Identifier: GPL-3.0-or-later
// A book control with a flat horizontal tab strip above the page area. The
// tabs share the strip's width; the selected tab takes the page area's
// colour and bold accent text, so that it looks joined to the page under it.
// Thin lines in the border colour part the tabs and, unless the book is
// borderless, frame the page area.
#pragma once

#include <vector>

#include <wx/simplebook.h>

class wxStaticText;

// The user data of a tab's bindings: the tab's holder, whose place in the
// strip is the page's index.
class FlatbookTabData : public wxObject
{
public:
    explicit FlatbookTabData(wxWindow* tab) : m_tab(tab) {}
    wxWindow* m_tab;
};

class Flatbook : public wxSimplebook
{
public:
    Flatbook(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
             const wxSize& size = wxDefaultSize, long style = 0);

    // The strip's colour, for tabs styled from now on.
    bool SetBackgroundColour(const wxColour& colour) override;
    void setPageAreaColour(const wxColour& colour);
    const wxColour& getPageAreaColour() const { return m_pageAreaColour; }
    void setBorderColour(const wxColour& colour);
    const wxColour& getBorderColour() const { return m_borderColour; }

    bool InsertPage(size_t index, wxWindow* page, const wxString& text, bool select = false,
                    int imageId = NO_IMAGE) override;
    bool DeleteAllPages() override;

    wxWindow* getTabStrip() const { return m_tabStrip; }
    wxWindow* getPageArea() const { return m_pageArea; }
    // The tab's holder (its lines) and the text in it; null past the last tab.
    wxWindow* getTab(size_t index) const;
    wxStaticText* getTabText(size_t index) const;

protected:
    wxWindow* DoRemovePage(size_t index) override;
    int DoSetSelection(size_t index, int flags = 0) override;
    wxRect GetPageRect() const override;
    void DoSize() override {}
    wxSize DoGetBestSize() const override;

private:
    wxWindow* createTab(const wxString& text);
    void insertTab(size_t index, const wxString& text);
    void removeTab(size_t index);
    void clearTabs();
    void styleTab(size_t index, bool selected);
    void styleTabs(int selected);

    void onTabLeftDown(wxMouseEvent& event);
    void onTabTextLeftDown(wxMouseEvent& event);
    void onPageAreaSize(wxSizeEvent& event);

    wxFont m_tabFont;
    wxFont m_tabFontBold;
    wxColour m_pageAreaColour;
    wxColour m_borderColour;
    // As asked for: the book's own style always carries the toolkit's default border.
    bool m_borderless;
    wxWindow* m_tabStrip = nullptr;
    wxWindow* m_borderPanel = nullptr;
    wxWindow* m_pageArea = nullptr;
    // The tab holders in page order, as the strip's sizer holds them.
    std::vector<wxWindow*> m_tabs;
};
