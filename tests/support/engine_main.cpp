// SPDX-License-Identifier: GPL-3.0-or-later
// Test entry of the engine: the toolkit's base is initialised, and a failed
// toolkit assertion fails the test instead of waiting at a dialog.
#include <gtest/gtest.h>
#include <wx/init.h>
#include <wx/log.h>

#include "main/image.h"
#include "support/assert_handler.h"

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
