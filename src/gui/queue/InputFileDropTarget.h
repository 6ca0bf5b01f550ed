// SPDX-License-Identifier: GPL-3.0-or-later
// Takes files dropped anywhere on a main window to that window's opening of
// files by kind.
#pragma once

#include <wx/dnd.h>

class QueueOwner;

class InputFileDropTarget : public wxFileDropTarget
{
public:
    explicit InputFileDropTarget(QueueOwner* frame) : m_frame(frame) {}
    bool OnDropFiles(wxCoord x, wxCoord y, const wxArrayString& files) override;

private:
    QueueOwner* m_frame;
};
