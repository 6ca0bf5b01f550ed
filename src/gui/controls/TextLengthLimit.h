// SPDX-License-Identifier: GPL-3.0-or-later
// Holds a text field to what the program can keep of it. A change that would
// take the field beyond its limit (typed, pasted or dropped, wherever it
// goes) is refused whole: the text goes back to what it was, the caret to
// where the change began, so that nothing the user wrote is lost, and the
// bell says so. A field is never cut silently.
#pragma once

#include <cstddef>

class wxTextCtrl;

// Followed for as long as the field lives. A text that stands beyond the
// limit already may only shrink.
void limitTextLength(wxTextCtrl* field, size_t maxLength);
