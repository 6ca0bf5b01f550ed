// SPDX-License-Identifier: GPL-3.0-or-later
// Choices picked as the user picks them in the tests of the settings panels.
#pragma once

#include <wx/choice.h>

#include "support/control_test_support.h"

// The selection, then the choice's event, and the events that follow it.
inline void choose(wxChoice* choice, int index)
{
    choice->SetSelection(index);
    wxCommandEvent event(wxEVT_CHOICE, choice->GetId());
    event.SetEventObject(choice);
    event.SetInt(index);
    choice->GetEventHandler()->ProcessEvent(event);
    pumpEvents();
}
