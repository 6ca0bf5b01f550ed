// SPDX-License-Identifier: GPL-3.0-or-later
// An editable combo box that completes what the user types: after each
// printable key the first item that begins with the typed prefix, letter
// case aside, fills the text field, its completed tail selected, so that
// typing on replaces the tail and narrows the match.
#pragma once

#include <wx/arrstr.h>
#include <wx/combobox.h>

class AutoComboBox : public wxComboBox
{
public:
    // Uncreated, for the toolkit's factory.
    AutoComboBox() = default;
    AutoComboBox(wxWindow* parent, wxWindowID id, const wxString& value, const wxPoint& pos, const wxSize& size,
                 const wxArrayString& choices, long style = 0, const wxValidator& validator = wxDefaultValidator,
                 const wxString& name = "Auto Text Control");

    void onKeyUp(wxKeyEvent& event);

private:
    wxDECLARE_DYNAMIC_CLASS(AutoComboBox);
    wxDECLARE_EVENT_TABLE();
};
