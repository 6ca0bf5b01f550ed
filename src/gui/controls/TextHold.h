// SPDX-License-Identifier: GPL-3.0-or-later
// Holds a text field to the texts a rule allows. A change to a text that the
// rule refuses (typed, pasted or dropped, wherever it comes from) is undone
// whole once the field has told it: the text goes back to the last one
// allowed, the caret to where the change began, so that nothing the user
// wrote is lost, and the bell says so. A field never keeps silently what
// the program cannot take from it.
#pragma once

#include <functional>
#include <memory>

#include <wx/string.h>

class wxTextEntry;
class wxWindow;

class TextHold
{
public:
    // Whether the text may stand, given the one that stood last.
    using Rule = std::function<bool(const wxString& text, const wxString& allowed)>;

    // Holds nothing.
    TextHold() = default;
    // Follows the field (the entry and its window) for as long as the field
    // lives, whether or not the hold is kept. Its handler of the field's
    // changes runs before those bound earlier, and passes each change on.
    TextHold(wxWindow* window, wxTextEntry* entry, Rule rule);

    // The text as it last stood allowed.
    wxString allowed() const;
    // A text written without a change event, as the one that stands now.
    void allow(const wxString& text);

private:
    struct State;
    std::shared_ptr<State> m_state;
};
