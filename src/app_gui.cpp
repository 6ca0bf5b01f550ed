// SPDX-License-Identifier: GPL-3.0-or-later
// The program's entry: the toolkit runs the application object.
#include <wx/app.h>
#include <wx/log.h>

#include "GuiApp.h"

int main(int argc, char** argv)
{
    // Until the toolkit holds a display its messages can go nowhere else: a
    // box shown without one ends the process by a signal.
    delete wxLog::SetActiveTarget(new wxLogStderr);
    wxApp::SetInstance(new GuiApp);
    const int status = wxEntry(argc, argv);
    return GuiApp::showedHelp() ? 0 : status;
}
