// SPDX-License-Identifier: GPL-3.0-or-later
// Test entry of the windows: a toolkit application without a main loop of
// its own; tests pump events with wxYield where they need them. A failed
// toolkit assertion fails the test instead of showing a dialog.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/image.h>
#include <wx/log.h>

#include "gui/base/FontCatalogue.h"
#include "gui/base/fonts.h"
#include "main/image.h"
#include "support/assert_handler.h"

class TestApp : public wxApp
{
public:
    bool OnInit() override { return true; }
};

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    wxApp::SetInstance(new TestApp);
    if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) {
        return 1;
    }
    wxSetAssertHandler(failOnAssert);
    wxLog::SetActiveTarget(new wxLogStderr);
    wxInitAllImageHandlers();
    initFonts();
    // The shared font catalogue of the text job's panels holds the fonts the
    // program installs, whatever else the machine has (an "Arial").
    setenv("QUORIN_FONT_DIRS", "/usr/share/fonts/truetype/dejavu", 1);
    sharedFontCatalogue();
    unsetenv("QUORIN_FONT_DIRS");
    ensureMagickInitialized();
    const int result = RUN_ALL_TESTS();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return result;
}
