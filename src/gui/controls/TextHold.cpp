// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/controls/TextHold.h"

#include <wx/textentry.h>
#include <wx/utils.h>
#include <wx/window.h>

struct TextHold::State
{
    wxWindow* window;
    wxTextEntry* entry;
    Rule rule;
    wxString allowed;

    void refuse()
    {
        const wxString text = entry->GetValue();
        // A change since, by the program or the user, may have mended it.
        if (rule(text, allowed)) {
            allowed = text;
            return;
        }
        size_t start = 0;
        while (start < text.length() && start < allowed.length() && text[start] == allowed[start]) {
            ++start;
        }
        entry->ChangeValue(allowed);
        entry->SetInsertionPoint(static_cast<long>(start));
        wxBell();
    }
};

TextHold::TextHold(wxWindow* window, wxTextEntry* entry, Rule rule)
    : m_state(new State{window, entry, std::move(rule), entry->GetValue()})
{
    const std::shared_ptr<State> state = m_state;
    // The field's text may not change while it reports a change: the refusal
    // follows. A refusal still due when the field goes goes with it.
    window->Bind(wxEVT_TEXT, [state](wxCommandEvent& event) {
        const wxString text = state->entry->GetValue();
        if (state->rule(text, state->allowed)) {
            state->allowed = text;
        } else {
            state->window->CallAfter([state] { state->refuse(); });
        }
        event.Skip();
    });
}

wxString TextHold::allowed() const
{
    return m_state ? m_state->allowed : wxString();
}

void TextHold::allow(const wxString& text)
{
    if (m_state) {
        m_state->allowed = text;
    }
}
