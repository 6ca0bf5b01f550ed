// Takes files dropped anywhere on a main window to that window's opening of
// files by kind.
#pragma once

#include <wx/dnd.h>

class MainFrame;

class InputFileDropTarget : public wxFileDropTarget
{
public:
    explicit InputFileDropTarget(MainFrame* frame) : m_frame(frame) {}
    bool OnDropFiles(wxCoord x, wxCoord y, const wxArrayString& files) override;

private:
    MainFrame* m_frame;
};
