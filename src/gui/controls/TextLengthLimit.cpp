// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/controls/TextLengthLimit.h"

#include <wx/textctrl.h>

#include "gui/controls/TextHold.h"

void limitTextLength(wxTextCtrl* field, size_t maxLength)
{
    // A change that shortens the text is always taken, even of a text that
    // came in beyond the limit.
    TextHold(field, field, [maxLength](const wxString& text, const wxString& allowed) {
        return text.length() <= maxLength || text.length() <= allowed.length();
    });
}
