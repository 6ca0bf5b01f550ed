/*
 * Passes dropped files to the frame, whose result answers the drop.
 */
#include "gui/InputFileDropTarget.h"

#include "gui/MainFrame.h"

bool InputFileDropTarget::OnDropFiles(wxCoord, wxCoord, const wxArrayString& files)
{
    return m_frame->openFiles(files, true);
}
