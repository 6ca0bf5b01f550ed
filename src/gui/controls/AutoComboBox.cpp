// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/controls/AutoComboBox.h"

#include <cwctype>

// Completes typed text from the item list when a key is released. onKeyUp takes the text before
// the selection as the prefix, fills in the first item that matches and selects the rest of it,
// which the next key then replaces.
wxIMPLEMENT_DYNAMIC_CLASS(AutoComboBox, wxComboBox);

wxBEGIN_EVENT_TABLE(AutoComboBox, wxComboBox)
    EVT_KEY_UP(AutoComboBox::onKeyUp)
wxEND_EVENT_TABLE()

namespace {

bool startsWithIgnoringCase(const wxString& item, const wxString& prefix)
{
    // This check also keeps item[i] within range below. An empty prefix matches any item.
    if (item.length() < prefix.length()) {
        return false;
    }
    for (size_t i = 0; i < prefix.length(); ++i) {
        if (std::towlower(static_cast<wint_t>(item[i].GetValue())) !=
            std::towlower(static_cast<wint_t>(prefix[i].GetValue()))) {
            return false;
        }
    }
    return true;
}

} // namespace

AutoComboBox::AutoComboBox(wxWindow* parent, wxWindowID id, const wxString& value, const wxPoint& pos,
                           const wxSize& size, const wxArrayString& choices, long style, const wxValidator& validator,
                           const wxString& name)
    : wxComboBox(parent, id, value, pos, size, choices, style, validator, name)
{
}

void AutoComboBox::onKeyUp(wxKeyEvent& event)
{
    // Only printable keys complete: Backspace, Delete and the arrows leave
    // the text as the user made it.
    const int key = event.GetKeyCode();
    if (!((key >= 32 && key <= 126) || (key >= 128 && key <= 254))) {
        event.Skip();
        return;
    }
    const wxString text = GetValue();
    long from = 0;
    long to = 0;
    GetSelection(&from, &to);
    // What the user typed, before the tail completed earlier.
    const wxString prefix = text.Left(static_cast<size_t>(from));
    for (unsigned int i = 0; i < GetCount(); ++i) {
        if (startsWithIgnoringCase(GetString(i), prefix)) {
            // Choosing the item replaces the whole text, so the tail is selected after it. With
            // "Courier" in the list, typing "c" gives from = 1, the text becomes "Courier" and
            // characters 1 to 7 are selected.
            SetSelection(static_cast<int>(i));
            SetSelection(from, GetLastPosition());
            return;
        }
    }
    event.Skip();
}
