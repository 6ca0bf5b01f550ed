// SPDX-License-Identifier: GPL-3.0-or-later
// A picture with one button on it, shown once per key: closing the dialog
// records its key as seen in the configuration, and a caller can ask to show
// it only while the key has not been seen. The program's welcome dialog is
// one ("welcome").
#pragma once

#include <wx/dialog.h>

class wxButton;
class wxGenericStaticBitmap;

class GettingStartedDialog : public wxDialog
{
public:
    // An empty key shows the dialog every time and records nothing.
    GettingStartedDialog(wxWindow* parent, const wxString& title, const wxString& buttonLabel,
                         const wxBitmap& picture, const wxString& key);

    // Shows the dialog modal unless its key is recorded as seen (then wxID_OK).
    virtual int showIfNotSeen();
    wxString getSeenConfigKey() const;

private:
    void onStart(wxCommandEvent& event);
    void onClose(wxCloseEvent& event);
    void onCharHook(wxKeyEvent& event);

    wxString m_key;
    wxGenericStaticBitmap* m_picture = nullptr;
    wxButton* m_button = nullptr;
    // What the next close ends the dialog with: the button's OK, else Cancel.
    int m_endCode = wxID_CANCEL;
};
