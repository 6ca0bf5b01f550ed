// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/queue/InputFileDropTarget.h"

#include "gui/queue/QueueOwner.h"

// Hands the dropped paths to the owner's openFiles and returns its result.
bool InputFileDropTarget::OnDropFiles(wxCoord, wxCoord, const wxArrayString& files)
{
    return m_frame->openFiles(files, true);
}
