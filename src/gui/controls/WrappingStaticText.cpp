// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/controls/WrappingStaticText.h"

// The initial width 0 keeps the sizer from sizing the text by its unwrapped label.
WrappingStaticText::WrappingStaticText(wxWindow* parent, const wxString& label, long style)
    : wxStaticText(parent, wxID_ANY, label, wxDefaultPosition, wxSize(0, -1), style | wxST_NO_AUTORESIZE),
      m_unwrappedLabel(label)
{
}

bool WrappingStaticText::InformFirstDirection(int direction, int size, int availableOtherDir)
{
    if (direction == wxVERTICAL) {
        return wxStaticText::InformFirstDirection(direction, size, availableOtherDir);
    }
    SetLabel(m_unwrappedLabel);
    Wrap(static_cast<int>(size * 0.99));
    // Without automatic resizing the label keeps its old best size otherwise.
    InvalidateBestSize();
    return true;
}
