// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/dialogs/GettingStartedDialog.h"

#include <wx/button.h>
#include <wx/config.h>
#include <wx/generic/statbmpg.h>
#include <wx/sizer.h>

#include "gui/base/WindowPlace.h"

GettingStartedDialog::GettingStartedDialog(wxWindow* parent, const wxString& title, const wxString& buttonLabel,
                                           const wxBitmap& picture, const wxString& key)
    : wxDialog(parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize, wxCAPTION | wxCLOSE_BOX, "dialog"),
      m_key(key)
{
    m_picture = new wxGenericStaticBitmap(this, wxID_ANY, picture, wxDefaultPosition, wxDefaultSize, 0,
                                          "staticBitmap");
    // On the picture, not beside it: the button sits centred near its bottom edge.
    m_button = new wxButton(m_picture, wxID_OK, buttonLabel, wxDefaultPosition, wxDefaultSize, 0,
                            wxDefaultValidator, "button");
    m_button->SetDefault();
    m_button->Bind(wxEVT_BUTTON, &GettingStartedDialog::onStart, this);

    wxBoxSizer* row = new wxBoxSizer(wxHORIZONTAL);
    row->AddStretchSpacer(1);
    row->Add(m_button, 0, wxALL | wxALIGN_BOTTOM, FromDIP(30));
    row->AddStretchSpacer(1);
    m_picture->SetSizer(row);

    wxBoxSizer* column = new wxBoxSizer(wxVERTICAL);
    column->Add(m_picture, 1, wxEXPAND);
    SetSizer(column);

    const double scale = picture.IsOk() && picture.GetScaleFactor() > 0 ? picture.GetScaleFactor() : 1.0;
    if (picture.IsOk()) {
        SetClientSize(wxSize(static_cast<int>(picture.GetWidth() / scale), static_cast<int>(picture.GetHeight() / scale)));
    }
    placeOverParent(this);
    Bind(wxEVT_CLOSE_WINDOW, &GettingStartedDialog::onClose, this);
    Bind(wxEVT_CHAR_HOOK, &GettingStartedDialog::onCharHook, this);
    Bind(wxEVT_INIT_DIALOG, [this](wxInitDialogEvent& event) {
        m_button->SetFocus();
        event.Skip();
    });
}

wxString GettingStartedDialog::getSeenConfigKey() const
{
    return "/GettingStartedDialog/Seen/" + m_key;
}

int GettingStartedDialog::showIfNotSeen()
{
    if (!m_key.empty() && wxConfigBase::Get()->ReadLong(getSeenConfigKey(), 0) != 0) {
        return wxID_OK;
    }
    return ShowModal();
}

// The close ends the dialog: the toolkit's own handling of the button would
// end it a second time.
void GettingStartedDialog::onStart(wxCommandEvent&)
{
    m_endCode = wxID_OK;
    Close(false);
}

// The button lies on the picture, a control that the toolkit's keyboard
// navigation never enters: Tab takes the keyboard to it here, and Return
// starts wherever the keyboard is.
void GettingStartedDialog::onCharHook(wxKeyEvent& event)
{
    switch (event.GetKeyCode()) {
    case WXK_TAB:
        m_button->SetFocus();
        break;
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER: {
        wxCommandEvent click(wxEVT_BUTTON, wxID_OK);
        click.SetEventObject(m_button);
        m_button->ProcessWindowEvent(click);
        break;
    }
    default:
        event.Skip();
    }
}

void GettingStartedDialog::onClose(wxCloseEvent&)
{
    if (!m_key.empty()) {
        wxConfigBase::Get()->Write(getSeenConfigKey(), 1L);
    }
    EndDialog(m_endCode);
    m_endCode = wxID_CANCEL;
}
