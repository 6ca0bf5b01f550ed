// What the tests of the file layer build files from: settings written as a
// list, and bytes compressed as the program's files are.
#pragma once

#include <initializer_list>
#include <string>
#include <utility>

#include <wx/mstream.h>
#include <wx/string.h>
#include <wx/zstream.h>

#include "gui/documents/JobSettings.h"

inline JobSettings settingsOf(std::initializer_list<std::pair<const char*, wxString>> entries)
{
    JobSettings settings;
    for (const auto& entry : entries) {
        settings.add(entry.first, entry.second);
    }
    return settings;
}

// The text compressed as zlib (or, with wxZLIB_GZIP, gzip) data.
inline std::string compress(const std::string& text, int flags = wxZLIB_ZLIB)
{
    wxMemoryOutputStream out;
    {
        wxZlibOutputStream zlib(out, -1, flags);
        zlib.Write(text.data(), text.size());
        zlib.Close();
    }
    std::string bytes(out.GetLength(), '\0');
    out.CopyTo(&bytes[0], bytes.size());
    return bytes;
}
