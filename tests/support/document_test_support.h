// SPDX-License-Identifier: GPL-3.0-or-later
// What the tests of the file layer build files from: settings written as a
// list, and the bytes of encoded_documents.h.
#pragma once

#include <initializer_list>
#include <string>
#include <utility>

#include <wx/string.h>

#include "gui/documents/JobSettings.h"
#include "support/encoded_documents.h"

inline JobSettings settingsOf(std::initializer_list<std::pair<const char*, wxString>> entries)
{
    JobSettings settings;
    for (const auto& entry : entries) {
        settings.add(entry.first, entry.second);
    }
    return settings;
}
