// Test entry of the engine: the toolkit's base is initialised, and a failed
// toolkit assertion fails the test instead of waiting at a dialog.
#include <gtest/gtest.h>
#include <wx/init.h>
#include <wx/log.h>

#include "main/image.h"

static void failOnAssert(const wxString& file, int line, const wxString& func, const wxString& cond,
                         const wxString& msg)
{
    ADD_FAILURE() << "toolkit assertion " << cond.utf8_str().data() << " in " << func.utf8_str().data() << " at "
                  << file.utf8_str().data() << ":" << line << ": " << msg.utf8_str().data();
}

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    wxInitializer toolkit;
    if (!toolkit.IsOk()) {
        return 1;
    }
    wxSetAssertHandler(failOnAssert);
    wxLog::SetActiveTarget(new wxLogStderr);
    ensureMagickInitialized();
    return RUN_ALL_TESTS();
}
