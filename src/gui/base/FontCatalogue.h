// SPDX-License-Identifier: GPL-3.0-or-later
// The installed fonts, listed by fontconfig and named from the font files'
// own name tables: sorted family names, the styles of each family, the file
// to draw a family and style with, and the point sizes the program offers.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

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
    // The file the library draws the family's style with: the font file, or
    // for a face past the first of a collection that face alone (the
    // library draws a collection's first face only); empty when unknown.
    std::string fontFile(const std::string& family, const std::string& style) const;
    static wxArrayString fontSizes();

    // A face of a font file: its index in a collection (.ttc), 0 otherwise.
    struct Face
    {
        std::string file;
        int index = 0;
    };
    // The installed faces as fontconfig lists them (the system's fonts and
    // the user's, $XDG_DATA_HOME/fonts and ~/.fonts, every face of a
    // collection), or only those in the folders of $QUORIN_FONT_DIRS
    // (colon-separated) when it is set; in name order of their files, a
    // collection's in its order.
    static std::vector<Face> installedFaces();
    // A file of the face alone that the library can draw with: the font file
    // itself for a first face; else the face's tables as a font of their
    // own, made once a process in memory; empty when it cannot be made.
    static std::string faceFile(const Face& face);
    // The family and style names of the face from its own name table.
    static int readFontFace(FT_Library library, const Face& face, std::string& family, std::string& style);

private:
    std::map<std::string, std::vector<wxString>> m_families;
    std::map<std::string, Face> m_faces;
    wxArrayString m_familyNames;
};

// The program's one shared catalogue: scanned on the first call (on the GUI
// thread: the application object asks while its splash shows) and kept until
// the process ends. The text job's panels fill their font boxes from it.
FontCatalogue* sharedFontCatalogue();
