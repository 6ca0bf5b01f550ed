#include "gui/controls/TextLengthLimit.h"

#include <memory>

#include <wx/textctrl.h>
#include <wx/utils.h>

namespace {

struct LimitedText
{
    wxTextCtrl* field;
    size_t maxLength;
    // The text as it last stood within the limit.
    wxString accepted;

    // A change that shortens the text is always taken, even of a text that
    // came in beyond the limit.
    bool isRefused(const wxString& text) const { return text.length() > maxLength && text.length() > accepted.length(); }

    void refuse()
    {
        const wxString text = field->GetValue();
        if (!isRefused(text)) {
            accepted = text;
            return;
        }
        size_t start = 0;
        while (start < text.length() && start < accepted.length() && text[start] == accepted[start]) {
            ++start;
        }
        field->ChangeValue(accepted);
        field->SetInsertionPoint(static_cast<long>(start));
        wxBell();
    }
};

} // namespace

void limitTextLength(wxTextCtrl* field, size_t maxLength)
{
    const std::shared_ptr<LimitedText> limited(new LimitedText{field, maxLength, field->GetValue()});
    // The field's text may not change while it reports a change: the refusal
    // follows. A refusal still due when the field goes goes with it.
    field->Bind(wxEVT_TEXT, [limited](wxCommandEvent& event) {
        if (limited->isRefused(limited->field->GetValue())) {
            limited->field->CallAfter([limited] { limited->refuse(); });
        } else {
            limited->accepted = limited->field->GetValue();
        }
        event.Skip();
    });
}
