// What the file readers take from the application object, without its
// windows: the names and the version its saved files carry.
#include "GuiApp.h"

wxString GuiApp::getAppName()
{
    return "Quorin";
}

wxString GuiApp::getVendorName()
{
    return "Quorin";
}

wxString GuiApp::getVersionString()
{
    return "1.0";
}
