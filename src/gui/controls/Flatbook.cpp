// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/controls/Flatbook.h"

#include <algorithm>

#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "gui/base/ThemeColours.h"
#include "gui/base/bitmaps.h"

namespace {

// Adds a strip of clickable tabs, built from nested panels, to the toolkit's simple book. Pages
// are children of m_pageArea and not of the book, so adding or removing one touches three lists
// that must keep the same order: the base book's pages, the page area's sizer and m_tabs.
// InsertPage and DoRemovePage keep them in step, DoSetSelection restyles the tabs and lays out the
// page shown, and a click on a tab ends in SetSelection. Lines are not painted: they are sizer
// borders through which the colour of the panel behind shows.
const int tabHeight = 30;

// The frame is the holder's only window, the tab panel the frame's, the
// text the tab panel's.
wxWindow* onlyChild(wxWindow* window)
{
    return window->GetChildren().empty() ? nullptr : window->GetChildren().front();
}

} // namespace

Flatbook::Flatbook(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
    : wxSimplebook(parent, id, pos, size, style | wxBK_TOP), m_pageAreaColour(*colourBackgroundAlt),
      m_borderColour(*colourBorder), m_borderless((style & wxBORDER_NONE) != 0)
{
    m_tabFont = GetFont();
    m_tabFontBold = m_tabFont.Bold();
    const int line = dipToPixels(1, this);

    m_tabStrip = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER);
    m_tabStrip->SetSizer(new wxBoxSizer(wxHORIZONTAL));
    m_borderPanel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER);
    m_pageArea = new wxPanel(m_borderPanel, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER);
    m_pageArea->SetSizer(new wxBoxSizer(wxVERTICAL));
    m_pageArea->Bind(wxEVT_SIZE, &Flatbook::onPageAreaSize, this);
    wxBoxSizer* frame = new wxBoxSizer(wxVERTICAL);
    // The margin lets m_borderPanel's colour show as a line on three sides. The top has none,
    // since the unselected tabs bring that line with them.
    frame->Add(m_pageArea, 1, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, m_borderless ? 0 : line);
    m_borderPanel->SetSizer(frame);

    setFixedColours(this, *colourTabStrip);
    setPageAreaColour(*colourBackground);
    setBorderColour(*colourBorder);

    wxBoxSizer* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_tabStrip, 0, wxEXPAND);
    sizer->Add(m_borderPanel, 1, wxEXPAND);
    SetSizer(sizer);
}

// Colours the strip too, because styleTab takes the background of unselected tabs from it; tabs
// already made follow at their next styling.
bool Flatbook::SetBackgroundColour(const wxColour& colour)
{
    if (m_tabStrip != nullptr) {
        m_tabStrip->SetBackgroundColour(colour);
    }
    return wxSimplebook::SetBackgroundColour(colour);
}

void Flatbook::setPageAreaColour(const wxColour& colour)
{
    m_pageArea->SetBackgroundColour(colour);
    m_pageAreaColour = colour;
}

// Colours the frame of the page area at once. A tab copies the colour in createTab, so set it
// before adding pages.
void Flatbook::setBorderColour(const wxColour& colour)
{
    m_borderPanel->SetBackgroundColour(colour);
    m_borderColour = colour;
}

bool Flatbook::InsertPage(size_t index, wxWindow* page, const wxString& text, bool select, int imageId)
{
    if (page == nullptr || index > GetPageCount()) {
        return false;
    }
    page->Reparent(m_pageArea);
    m_pageArea->GetSizer()->Insert(index, page, 1, wxEXPAND);
    m_pageArea->Layout();
    insertTab(index, text);
    // The simple book would leave its selection index behind when a page
    // goes in before the selected one.
    const int selection = GetSelection();
    // With page 1 selected, an insert at 0 or 1 makes the selection 2, an insert at 2 leaves it.
    // This comes before the base call, which may select the new page and then has to start from
    // the right old one.
    if (selection != wxNOT_FOUND && static_cast<int>(index) <= selection) {
        m_selection = selection + 1;
    }
    if (!wxSimplebook::InsertPage(index, page, text, select, imageId)) {
        // Undoes the steps above, so that selection, tabs and sizer match the unchanged page list
        // again.
        m_selection = selection;
        removeTab(index);
        m_pageArea->GetSizer()->Detach(page);
        return false;
    }
    // insertTab styled the new tab while the page count was still one short. The last tab's right
    // line depends on that count, so all tabs are styled again.
    styleTabs(GetSelection());
    m_pageArea->Layout();
    return true;
}

wxWindow* Flatbook::DoRemovePage(size_t index)
{
    if (index >= GetPageCount()) {
        return nullptr;
    }
    // The page leaves the sizer while GetPage can still find it; the base call comes last and
    // hands the page back undeleted.
    m_pageArea->GetSizer()->Detach(GetPage(index));
    m_pageArea->Layout();
    removeTab(index);
    return wxSimplebook::DoRemovePage(index);
}

int Flatbook::DoSetSelection(size_t index, int flags)
{
    const int previous = wxSimplebook::DoSetSelection(index, flags);
    // Uses GetSelection and not the index asked for, since a handler of the page-changing event
    // may veto the change.
    styleTabs(GetSelection());
    if (GetCurrentPage() != nullptr) {
        // The sizer gives hidden windows no room, so it has to run again after one page was hidden
        // and another shown.
        m_pageArea->Layout();
        GetCurrentPage()->Layout();
    }
    return previous;
}

bool Flatbook::DeleteAllPages()
{
    clearTabs();
    // Without a selection the removals below do not move it on to a neighbour that is about to go
    // as well.
    m_selection = wxNOT_FOUND;
    InvalidateBestSize();
    // Removed through the simple book one by one, so that its page texts go too.
    while (GetPageCount() > 0) {
        wxWindow* page = GetPage(GetPageCount() - 1);
        m_pageArea->GetSizer()->Detach(page);
        // The qualified call passes by this class's own DoRemovePage, whose tab work clearTabs has
        // already done. The book gives the page up without deleting it, hence the delete that
        // follows.
        wxSimplebook::DoRemovePage(GetPageCount() - 1);
        delete page;
    }
    m_pageArea->Layout();
    return true;
}

wxRect Flatbook::GetPageRect() const
{
    if (m_pageArea == nullptr) {
        return wxRect();
    }
    // Relative to the page area, the parent of the pages, hence the origin at 0,0.
    return wxRect(wxPoint(0, 0), m_pageArea->GetClientSize());
}

wxSize Flatbook::DoGetBestSize() const
{
    // The strip over the pages, as the sizers lay them out.
    return wxControl::DoGetBestSize();
}

wxWindow* Flatbook::getTab(size_t index) const
{
    return index < m_tabs.size() ? m_tabs[index] : nullptr;
}

// Goes down from the holder through frame and panel to the label; a missing level gives null.
wxStaticText* Flatbook::getTabText(size_t index) const
{
    wxWindow* tab = getTab(index);
    wxWindow* frame = tab != nullptr ? onlyChild(tab) : nullptr;
    wxWindow* panel = frame != nullptr ? onlyChild(frame) : nullptr;
    return panel != nullptr ? wxDynamicCast(onlyChild(panel), wxStaticText) : nullptr;
}

wxWindow* Flatbook::createTab(const wxString& text)
{
    const int line = dipToPixels(1, this);
    wxPanel* holder = new wxPanel(m_tabStrip, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxNO_BORDER);
    // The holder's background is the line colour: it shows wherever styleTab leaves a border
    // around the frame.
    holder->SetBackgroundColour(m_borderColour);
    holder->SetMinSize(wxSize(-1, dipToPixels(tabHeight, this) + line));
    wxPanel* frame = new wxPanel(holder, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxNO_BORDER);
    wxPanel* panel = new wxPanel(frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER);
    panel->SetFont(m_tabFont);
    wxStaticText* label = new wxStaticText(panel, wxID_ANY, text, wxDefaultPosition, wxDefaultSize,
                                           wxALIGN_CENTRE_HORIZONTAL | wxST_ELLIPSIZE_END, "staticText");
    label->SetFont(m_tabFont);
    // A long text is cut, not given room: every tab keeps its share of the strip.
    label->SetMinSize(wxSize(0, -1));

    wxBoxSizer* panelSizer = new wxBoxSizer(wxHORIZONTAL);
    panelSizer->Add(label, 1, wxALIGN_CENTER_VERTICAL);
    panel->SetSizer(panelSizer);
    wxBoxSizer* frameSizer = new wxBoxSizer(wxVERTICAL);
    frameSizer->Add(panel, 1, wxEXPAND);
    frame->SetSizer(frameSizer);
    // Left empty here: styleTab puts the frame in, so a new tab must be styled before it can show
    // its text.
    holder->SetSizer(new wxBoxSizer(wxVERTICAL));

    // The click carries the holder and not an index, which would shift as pages come and go. The
    // binding owns the data object.
    panel->Bind(wxEVT_LEFT_DOWN, &Flatbook::onTabLeftDown, this, wxID_ANY, wxID_ANY, new FlatbookTabData(holder));
    label->Bind(wxEVT_LEFT_DOWN, &Flatbook::onTabTextLeftDown, this);
    return holder;
}

void Flatbook::insertTab(size_t index, const wxString& text)
{
    wxWindow* tab = createTab(text);
    m_tabs.insert(m_tabs.begin() + static_cast<long>(index), tab);
    m_tabStrip->GetSizer()->Insert(index, tab, 1, wxEXPAND);
    m_tabStrip->Layout();
    styleTab(index, false);
}

void Flatbook::removeTab(size_t index)
{
    wxWindow* tab = getTab(index);
    if (tab == nullptr) {
        return;
    }
    m_tabs.erase(m_tabs.begin() + static_cast<long>(index));
    m_tabStrip->GetSizer()->Detach(tab);
    tab->Destroy();
    m_tabStrip->Layout();
}

void Flatbook::clearTabs()
{
    m_tabs.clear();
    // Clear(true) also destroys the tab windows, so m_tabs drops its pointers to them first.
    m_tabStrip->GetSizer()->Clear(true);
    m_tabStrip->Layout();
}

void Flatbook::styleTab(size_t index, bool selected)
{
    wxWindow* holder = getTab(index);
    if (holder == nullptr) {
        return;
    }
    wxWindow* frame = onlyChild(holder);
    wxWindow* panel = onlyChild(frame);
    wxStaticText* label = getTabText(index);
    const int line = dipToPixels(1, this);
    const size_t count = GetPageCount();

    int borders = 0;
    if (m_borderless) {
        borders = index > 0 ? wxLEFT : 0;
    } else {
        // Each tab brings its left line and the last one a right line too, so neighbours share a
        // single line: of three tabs, only index 2 has both.
        borders = wxTOP | wxLEFT | (count > 0 && index == count - 1 ? wxRIGHT : 0);
    }
    const wxColour& background = selected ? m_pageArea->GetBackgroundColour() : m_tabStrip->GetBackgroundColour();
    // The selected tab has no bottom line and takes the page area's colour, so it opens into the
    // page below.
    if (!selected) {
        borders |= wxBOTTOM;
    }
    frame->SetBackgroundColour(background);
    panel->SetBackgroundColour(background);
    panel->SetMaxSize(wxSize(-1, dipToPixels(tabHeight, this) + (selected ? 0 : line)));
    label->SetFont(selected ? m_tabFontBold : m_tabFont);
    label->SetForegroundColour(selected ? *colourAccentText : *colourText);

    wxSizer* sizer = holder->GetSizer();
    // The border flags belong to the sizer item, so the frame is taken out and added anew. On a
    // tab's first styling there is nothing to detach yet.
    sizer->Detach(frame);
    sizer->Add(frame, 1, borders | wxEXPAND, line);
    holder->Layout();
    holder->Refresh();
}

void Flatbook::styleTabs(int selected)
{
    // A selection of wxNOT_FOUND (-1) equals no index and leaves every tab unselected.
    for (size_t i = 0; i < m_tabs.size(); ++i) {
        styleTab(i, static_cast<int>(i) == selected);
    }
}

void Flatbook::onTabLeftDown(wxMouseEvent& event)
{
    const FlatbookTabData* data = static_cast<const FlatbookTabData*>(event.GetEventUserData());
    const auto found = data != nullptr ? std::find(m_tabs.begin(), m_tabs.end(), data->m_tab) : m_tabs.end();
    if (found != m_tabs.end()) {
        SetSelection(static_cast<size_t>(found - m_tabs.begin()));
    }
    event.Skip();
}

void Flatbook::onTabTextLeftDown(wxMouseEvent& event)
{
    // On to the tab panel, whose handler knows the tab.
    event.Skip();
    // Mouse events do not climb to the parent by themselves; this lets the event go up exactly one
    // level, and Skip keeps it unhandled so that it does.
    event.ResumePropagation(1);
}

void Flatbook::onPageAreaSize(wxSizeEvent& event)
{
    event.Skip();
    // Hidden pages are left alone; DoSetSelection lays them out when they are shown.
    if (GetCurrentPage() != nullptr) {
        GetCurrentPage()->SetSize(GetPageRect());
    }
}
