// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/dialogs/FeedbackDialog.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include "GuiApp.h"
#include "gui/base/ThemeColours.h"
#include "gui/base/fonts.h"
#include "gui/base/WindowPlace.h"
#include "gui/controls/Sidenote.h"
#include "gui/controls/TextLengthLimit.h"
#include "gui/controls/WrappingStaticText.h"
#include "main/platform.h"

// Collects a comment and, if the user ticks the box, an e-mail address, and sends both to the
// website in the query of a single request. onSend checks the input and calls sendFeedback, which
// builds the query from feedbackFields and waits for the reply on the GUI thread. The dialog ends
// with wxID_OK only after the server has confirmed; after a failed check or a failed request it
// stays open with the input intact, so the user can correct it or send again.
FeedbackDialog::FeedbackDialog(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, _("Give us feedback"), wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxFRAME_FLOAT_ON_PARENT)
{
    setFixedColours(this, *colourBackground);
    if (fontNormal != nullptr) {
        SetFont(*fontNormal);
    }

    wxBoxSizer* column = new wxBoxSizer(wxVERTICAL);
    // The wrapping texts start with width 0 and break their lines at the width the column offers,
    // so they are added with wxEXPAND to span it.
    column->Add(new WrappingStaticText(
                    this, _("We are constantly trying to improve the software, but we cannot do that without you!")),
                0, wxEXPAND);
    column->AddSpacer(FromDIP(10));
    column->Add(new WrappingStaticText(this, _("Tell us what you like, don't like, or what you would like to see in the "
                                               "upcoming updates. Your feedback and comments would be highly "
                                               "appreciated and will help us serve your needs better.")),
                0, wxEXPAND);
    column->AddSpacer(FromDIP(20));

    column->Add(new wxStaticText(this, wxID_ANY, _("Your comment(s):")), 0, wxEXPAND);
    column->AddSpacer(FromDIP(3));
    m_commentCtrl = new wxTextCtrl(this, wxID_ANY, wxString(), wxDefaultPosition, wxSize(-1, FromDIP(100)),
                                   wxTE_MULTILINE | wxTE_PROCESS_ENTER);
    // The toolkit limits only single-line fields on this platform.
    limitTextLength(m_commentCtrl, maxCommentLength);
    column->Add(m_commentCtrl, 0, wxEXPAND);
    column->AddSpacer(FromDIP(20));

    m_emailCheck = new wxCheckBox(this, wxID_ANY, _("Include e-mailaddress"));
    m_emailCheck->Bind(wxEVT_CHECKBOX, &FeedbackDialog::onEmailCheck, this);
    column->Add(m_emailCheck, 0, wxEXPAND);
    column->AddSpacer(FromDIP(5));
    // Two columns, 10 DIP between rows and 20 between columns. Only the second column grows, so
    // the address field takes the spare width and its label keeps its own.
    wxFlexGridSizer* grid = new wxFlexGridSizer(2, FromDIP(10), FromDIP(20));
    grid->AddGrowableCol(1);
    grid->Add(new wxStaticText(this, wxID_ANY, _("E-mail address:")), 0, wxALIGN_CENTER_VERTICAL);
    m_emailCtrl = new wxTextCtrl(this, wxID_ANY);
    grid->Add(m_emailCtrl, 1, wxEXPAND);
    // The box starts unticked, so the field starts disabled; onEmailCheck keeps the two in step
    // afterwards.
    m_emailCtrl->Enable(m_emailCheck->GetValue());
    column->Add(grid, 0, wxEXPAND);
    column->AddSpacer(FromDIP(20));

    // Without a standard id such as wxID_OK, the dialog's built-in button handling does not close
    // it; onSend alone decides when it ends.
    wxButton* send = new wxButton(this, wxID_ANY, _("Send feedback"));
    wxButton* cancel = new wxButton(this, wxID_CANCEL, _("Cancel"));
    send->SetDefault();
    send->Bind(wxEVT_BUTTON, &FeedbackDialog::onSend, this);
    cancel->Bind(wxEVT_BUTTON, &FeedbackDialog::onCancel, this);
    wxBoxSizer* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(send, 1);
    buttons->AddSpacer(FromDIP(5));
    buttons->Add(cancel, 1);
    column->Add(buttons, 0, wxALIGN_CENTER_HORIZONTAL);
    column->AddSpacer(FromDIP(20));

    column->Add(new Sidenote(this, _("Note"),
                             _("Data will only be sent when you are on a working internet connection. Although we "
                               "might not be able to reply to all the feedback, we will read and consider every "
                               "comment.")),
                0, wxEXPAND);

    wxBoxSizer* margin = new wxBoxSizer(wxVERTICAL);
    margin->Add(column, 1, wxEXPAND | wxALL, FromDIP(15));
    SetSizer(margin);
    // The order matters: the minimum size holds the 500 DIP width when Fit runs, and Layout lets
    // the texts wrap at that width first, so that Fit sees their real heights.
    SetSize(wxSize(FromDIP(500), GetSize().y));
    SetMinSize(GetSize());
    Layout();
    Fit();
    // Placed last, once the size is final.
    placeOverParent(this);
}

// All three fields are added whatever the box says. With an address typed but the box unticked,
// take_email is "0" and email is empty; ticked, they are "1" and the address in UTF-8.
WebQueryFields FeedbackDialog::feedbackFields() const
{
    WebQueryFields fields = wxGetApp().commonQueryFields();
    const bool takeEmail = m_emailCheck->GetValue();
    fields.emplace_back("comment", toUtf8(m_commentCtrl->GetValue()));
    fields.emplace_back("take_email", takeEmail ? "1" : "0");
    // An address the user typed and then unticked stays on this machine.
    fields.emplace_back("email", takeEmail ? toUtf8(m_emailCtrl->GetValue()) : std::string());
    return fields;
}

bool FeedbackDialog::sendFeedback()
{
    wxBusyCursor busy;
    std::string reply;
    // Both parts must hold: the request went through and the reply is exactly "success". Any other
    // text, even that word followed by a line break, counts as a failure. The reply is compared
    // only if webGet returned true.
    return webGet(GuiApp::getWebsiteUrl() + "app-out/feedback" + webQuery(feedbackFields()), reply) &&
           reply == "success";
}

void FeedbackDialog::onSend(wxCommandEvent&)
{
    if (m_commentCtrl->GetValue().empty()) {
        wxMessageBox(_("The comment field cannot be blank"), _("Error"), wxOK | wxCENTRE, this);
        return;
    }
    // An address is required only while the box is ticked; text left in the disabled field is not
    // looked at.
    if (m_emailCheck->GetValue() && m_emailCtrl->GetValue().empty()) {
        wxMessageBox(_("The email field cannot be blank"), _("Error"), wxOK | wxCENTRE, this);
        return;
    }
    if (!sendFeedback()) {
        wxMessageBox(_("Something went wrong when submitting to our server. Our apologies for the inconvenience. "
                       "Please try again later..."),
                     _("Error"), wxOK | wxCENTRE, this);
        return;
    }
    wxMessageBox(_("Thank you for your feedback! We really appreciate you sharing your thoughts with us, so we can "
                   "further improve the software.\n\nIf you have some more feedback or comments in the future, feel "
                   "free to share it with us!"),
                 _("Feedback sent"), wxOK | wxCENTRE, this);
    // Reached only after the user has dismissed the thanks, which need this dialog as their
    // parent.
    EndModal(wxID_OK);
}

// Sends nothing; the typed comment is not kept.
void FeedbackDialog::onCancel(wxCommandEvent&)
{
    EndModal(wxID_CANCEL);
}

// Disabling the field does not clear it, so ticking the box again brings the typed address back.
// This is why feedbackFields goes by the box and not by whether the field is empty.
void FeedbackDialog::onEmailCheck(wxCommandEvent&)
{
    m_emailCtrl->Enable(m_emailCheck->GetValue());
}
