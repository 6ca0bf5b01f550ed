// SPDX-License-Identifier: GPL-3.0-or-later
// The question that offers a newer version of the program, with the three
// answers "Update now", "Skip this update" and "Remind me later" (closing
// the question counts as the last).
#pragma once

#include <wx/string.h>

class wxWindow;

enum class UpdateAnswer
{
    UpdateNow,
    Skip,
    RemindLater
};

UpdateAnswer askUpdateOffer(wxWindow* parent, const wxString& version);
