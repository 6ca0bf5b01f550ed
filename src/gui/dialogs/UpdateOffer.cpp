// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/dialogs/UpdateOffer.h"

#include <wx/msgdlg.h>

// Asks in a modal message box whether to install the given version and maps the button pressed to
// an UpdateAnswer; acting on the answer is left to the caller.
UpdateAnswer askUpdateOffer(wxWindow* parent, const wxString& version)
{
    wxMessageDialog question(
        parent,
        wxString::Format(_("A new version of Quorin (v%s) is available for free download.\n\nIt's highly recommended "
                           "to install this update, so you can take advantage of new features, bug fixes and "
                           "enhancements."),
                         version),
        _("New update available"), wxYES_NO | wxCANCEL | wxCENTRE);
    // Only the labels change: the buttons still return wxID_YES, wxID_NO and wxID_CANCEL.
    question.SetYesNoCancelLabels(_("Update now"), _("Skip this update"), _("Remind me later"));
    switch (question.ShowModal()) {
    case wxID_YES:
        return UpdateAnswer::UpdateNow;
    case wxID_NO:
        return UpdateAnswer::Skip;
    default:
        return UpdateAnswer::RemindLater;
    }
}
