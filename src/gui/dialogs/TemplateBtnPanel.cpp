// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/dialogs/TemplateBtnPanel.h"

#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include "gui/base/ThemeColours.h"
#include "gui/base/fonts.h"
#include "gui/dialogs/NewWorkspaceDialog.h"

// Builds a tile from an icon and a wrapped label and turns mouse events into two states, selected
// and highlighted, which together decide its background. A click goes through select(), which
// clears the tiles the dialog lists for the same page before it sets this one, so m_page has to be
// set before the first click. Enter and leave events of the panel and its two children share one
// counter that drives the highlight.
TemplateBtnPanel::TemplateBtnPanel(wxWindow* parent, NewWorkspaceDialog* dialog, const wxString& label,
                                   const wxFileName& file, const wxBitmap& bitmap, const wxSize& size)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, size, wxBORDER_NONE | wxTAB_TRAVERSAL), m_dialog(dialog),
      m_file(file)
{
    wxStaticBitmap* icon = new wxStaticBitmap(this, wxID_ANY, bitmap);
    // The name as it is: an "&" in it is no mnemonic.
    wxStaticText* text = new wxStaticText(this, wxID_ANY, wxControl::EscapeMnemonics(label), wxDefaultPosition,
                                          wxDefaultSize, wxALIGN_CENTRE_HORIZONTAL);
    text->SetForegroundColour(*colourTextMuted);
    if (fontSmall != nullptr) {
        text->SetFont(*fontSmall);
    }
    // Wrap() measures with the current font, so it comes after SetFont().
    text->Wrap(FromDIP(140));

    wxBoxSizer* column = new wxBoxSizer(wxVERTICAL);
    column->Add(icon, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, FromDIP(3));
    column->AddSpacer(FromDIP(7));
    column->Add(text, 1, wxEXPAND);
    SetSizer(column);

    // The child under the pointer gets the mouse events instead of the panel, so all three windows
    // report to the same handlers.
    for (wxWindow* window : {static_cast<wxWindow*>(this), static_cast<wxWindow*>(icon), static_cast<wxWindow*>(text)}) {
        window->Bind(wxEVT_ENTER_WINDOW, &TemplateBtnPanel::onMouseEnter, this);
        window->Bind(wxEVT_LEAVE_WINDOW, &TemplateBtnPanel::onMouseLeave, this);
        window->Bind(wxEVT_LEFT_DOWN, &TemplateBtnPanel::onLeftDown, this);
        window->Bind(wxEVT_LEFT_DCLICK, &TemplateBtnPanel::onLeftDoubleClick, this);
        window->SetCursor(wxCursor(wxCURSOR_HAND));
    }
}

void TemplateBtnPanel::onMouseEnter(wxMouseEvent& event)
{
    ++m_hoverCount;
    if (m_hoverCount != 0) {
        setHighlighted(true);
    }
    event.Skip();
}

void TemplateBtnPanel::onMouseLeave(wxMouseEvent& event)
{
    --m_hoverCount;
    // Moving from the panel onto the icon with the enter event first counts 1, 2, 1, so the
    // highlight stays on.
    if (m_hoverCount == 0) {
        setHighlighted(false);
    }
    event.Skip();
}

void TemplateBtnPanel::onLeftDown(wxMouseEvent&)
{
    select(true);
}

void TemplateBtnPanel::onLeftDoubleClick(wxMouseEvent&)
{
    select(true);
    m_dialog->finish(wxID_OK);
}

void TemplateBtnPanel::select(bool state)
{
    if (m_selected == state) {
        return;
    }
    // setSelectedState() changes one tile only, so this loop does not call back into select().
    for (TemplateBtnPanel* tile : m_dialog->getTiles(m_page)) {
        tile->setSelectedState(false);
    }
    setSelectedState(state);
}

void TemplateBtnPanel::setSelectedState(bool state)
{
    if (m_selected == state) {
        return;
    }
    setBackground(state ? colourGrey230 : nullptr);
    m_selected = state;
}

void TemplateBtnPanel::setHighlighted(bool state)
{
    if (m_highlighted == state) {
        return;
    }
    if (state) {
        // Selected tiles go from grey230 to grey220 under the mouse, others from the page's
        // background to grey240.
        setBackground(m_selected ? colourGrey220 : colourGrey240);
    } else {
        setBackground(m_selected ? colourGrey230 : nullptr);
    }
    m_highlighted = state;
}

// Without a colour the page's background shows.
void TemplateBtnPanel::setBackground(const wxColour* colour)
{
    SetBackgroundColour(colour != nullptr ? *colour : GetParent()->GetBackgroundColour());
    Refresh();
}
