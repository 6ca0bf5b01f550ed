// SPDX-License-Identifier: GPL-3.0-or-later
// The installed fonts, read from the font files' own name tables: sorted
// family names, the styles of each family, the file of a family and style,
// and the point sizes the program offers.
#pragma once

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <sys/types.h>

#include <wx/arrstr.h>

typedef struct FT_LibraryRec_* FT_Library;

class FontCatalogue
{
public:
    FontCatalogue();

    void scan();
    wxArrayString familyNames();
    wxArrayString styleNames(const std::string& family) const;
    wxArrayString styleNames(const wxString& family) const;
    std::string fontFile(const std::string& family, const std::string& style) const;
    static wxArrayString fontSizes();

    // The folders searched: $QUORIN_FONT_DIRS (colon-separated) when set,
    // else the system's and the user's font folders.
    static std::vector<std::string> fontFolders();
    static std::vector<std::string> fontFilesInFolders(const std::vector<std::string>& folders);
    static std::vector<std::string> fontFilesInFolder(const std::string& folder);
    static int readFontFace(FT_Library library, const std::string& path, std::string& family, std::string& style);

private:
    // The folders entered so far, by device and inode, are not entered again.
    static std::vector<std::string> fontFilesInFolder(const std::string& folder,
                                                      std::set<std::pair<dev_t, ino_t>>& entered);

    std::map<std::string, std::vector<wxString>> m_families;
    std::map<std::string, std::string> m_files;
    wxArrayString m_familyNames;
};

// The program's one shared catalogue: scanned on the first call (on the GUI
// thread: the application object asks while its splash shows) and kept until
// the process ends. The text job's panels fill their font boxes from it.
FontCatalogue* sharedFontCatalogue();
