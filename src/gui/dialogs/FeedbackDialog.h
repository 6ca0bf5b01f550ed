// SPDX-License-Identifier: GPL-3.0-or-later
// The dialog that sends the user's comment, and the e-mail address when the
// user ticks its box, to the web service, and tells how it went. The request
// runs on the GUI thread, bounded by the web layer's time-outs.
#pragma once

#include <string>

#include <wx/dialog.h>

#include "gui/base/WebRequest.h"

class wxCheckBox;
class wxTextCtrl;

class FeedbackDialog : public wxDialog
{
public:
    explicit FeedbackDialog(wxWindow* parent);

    // A typed or pasted text that would go beyond it is refused.
    static constexpr size_t maxCommentLength = 5000;

    // The request's query: the common fields, comment, take_email and email
    // (empty unless the box is ticked).
    WebQueryFields feedbackFields() const;
    // True when the service answered exactly "success".
    bool sendFeedback();

    wxTextCtrl* getCommentCtrl() const { return m_commentCtrl; }
    wxCheckBox* getEmailCheck() const { return m_emailCheck; }
    wxTextCtrl* getEmailCtrl() const { return m_emailCtrl; }

private:
    void onSend(wxCommandEvent& event);
    void onCancel(wxCommandEvent& event);
    void onEmailCheck(wxCommandEvent& event);

    wxTextCtrl* m_commentCtrl = nullptr;
    wxCheckBox* m_emailCheck = nullptr;
    wxTextCtrl* m_emailCtrl = nullptr;
};
