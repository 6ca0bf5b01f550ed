// SPDX-License-Identifier: GPL-3.0-or-later
// A title bar: one bold, centred title in the accent colour, at least 30
// device-independent pixels high. Users may add items of their own to its
// horizontal sizer, around the title.
#pragma once

#include <wx/panel.h>
#include <wx/stattext.h>

class Headerbox : public wxPanel
{
public:
    Headerbox(wxWindow* parent, wxWindowID id, const wxString& label);

    // Sets the title and lays the bar out again.
    void SetLabel(const wxString& label) override;

    wxStaticText* getTitle() const { return m_title; }

private:
    wxStaticText* m_title;
};
