// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/controls/Headerbox.h"

#include <wx/sizer.h>

#include "gui/base/ThemeColours.h"

// Builds a themed title row whose text sits in a horizontal sizer, and keeps the panel's own label
// and the visible title in step when the text changes later.
Headerbox::Headerbox(wxWindow* parent, wxWindowID id, const wxString& label)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER)
{
    setFixedColours(this, *colourBackground, *colourAccentText);
    m_title = new wxStaticText(this, wxID_ANY, label, wxDefaultPosition, wxDefaultSize, wxALIGN_CENTRE);
    m_title->SetFont(m_title->GetFont().Bold());

    wxBoxSizer* sizer = new wxBoxSizer(wxHORIZONTAL);
    // Proportion 1 lets the title take the spare width, so its text stays centred.
    sizer->Add(m_title, 1, wxALIGN_CENTER_VERTICAL | wxBOTTOM, FromDIP(2));
    sizer->SetMinSize(FromDIP(wxSize(-1, 30)));
    SetSizer(sizer);
}

void Headerbox::SetLabel(const wxString& label)
{
    wxPanel::SetLabel(label);
    m_title->SetLabel(label);
    Layout();
}
