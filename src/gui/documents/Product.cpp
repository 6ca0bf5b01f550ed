// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/documents/Product.h"

#include <cstdio>

// Supplies the names, version and extensions for saved files; the version text is built from the
// numbers parsed out of QUORIN_VERSION.
wxString productAppName()
{
    return "Quorin";
}

wxString productVendorName()
{
    return "Quorin";
}

void productVersionNumbers(int& major, int& minor, int& micro)
{
    // sscanf leaves numbers it does not reach untouched, so "1.2" needs this to give micro 0.
    major = minor = micro = 0;
    std::sscanf(QUORIN_VERSION, "%d.%d.%d", &major, &minor, &micro);
}

wxString productVersionString()
{
    int major, minor, micro;
    productVersionNumbers(major, minor, micro);
    wxString text = wxString::Format("%ld.%ld", static_cast<long>(major), static_cast<long>(minor));
    // 1.2.3 gives "1.2.3", while 1.2.0 stays "1.2".
    if (micro > 0) {
        text += wxString::Format(".%ld", static_cast<long>(micro));
    }
    return text;
}

std::string workspaceExtension()
{
    return "qrs";
}

std::string jobListExtension()
{
    return "qrj";
}
