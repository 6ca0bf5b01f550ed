// SPDX-License-Identifier: GPL-3.0-or-later
// Test entry of the application object and its main windows: the real
// application object with its services started (fonts, configuration,
// installation id), without the single-instance check, the splash and a
// main loop of its own; tests pump events with wxYield where they need
// them. A failed toolkit assertion fails the test instead of showing a
// dialog.
#include <gtest/gtest.h>
#include <wx/log.h>

#include "GuiApp.h"
#include "support/assert_handler.h"

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    wxApp::SetInstance(new GuiApp);
    if (!wxEntryStart(argc, argv)) {
        return 1;
    }
    wxSetAssertHandler(failOnAssert);
    delete wxLog::SetActiveTarget(new wxLogStderr);
    if (!wxGetApp().initServices()) {
        return 1;
    }
    const int result = RUN_ALL_TESTS();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return result;
}
