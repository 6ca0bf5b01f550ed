// The program's entry: the toolkit runs the application object.
#include <wx/app.h>

#include "GuiApp.h"

int main(int argc, char** argv)
{
    wxApp::SetInstance(new GuiApp);
    return wxEntry(argc, argv);
}
