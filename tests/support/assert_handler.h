// SPDX-License-Identifier: GPL-3.0-or-later
// A failed toolkit assertion fails the running test instead of waiting at a
// dialog.
#pragma once

#include <gtest/gtest.h>
#include <wx/debug.h>
#include <wx/string.h>

inline void failOnAssert(const wxString& file, int line, const wxString& func, const wxString& cond,
                         const wxString& msg)
{
    ADD_FAILURE() << "toolkit assertion " << cond.utf8_str().data() << " in " << func.utf8_str().data() << " at "
                  << file.utf8_str().data() << ":" << line << ": " << msg.utf8_str().data();
}
