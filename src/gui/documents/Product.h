// SPDX-License-Identifier: GPL-3.0-or-later
// The product's names, version and file extensions as the saved files carry
// them; the application object answers with these.
#pragma once

#include <string>

#include <wx/string.h>

wxString productAppName();
wxString productVendorName();
// Major, minor and micro of the build's version.
void productVersionNumbers(int& major, int& minor, int& micro);
// "1.0" for 1.0.0: the micro number only when above 0.
wxString productVersionString();
// Without the dot; compared case-sensitively.
std::string workspaceExtension();
std::string jobListExtension();
