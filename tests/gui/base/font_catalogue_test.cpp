// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <cstdlib>
#include <unistd.h>

#include "gui/base/FontCatalogue.h"
#include "main/platform.h"
#include "support/fixtures.h"

namespace {

const std::string kDejaVu = "/usr/share/fonts/truetype/dejavu/";

// A catalogue over a folder of the test's own, so that the installed fonts
// don't matter.
struct FontFolder
{
    TempDir dir;
    FontFolder()
    {
        makeDirs(dir.file("sub"), 0755);
        copy("DejaVuSans.ttf", "a-first.ttf");
        copy("DejaVuSans.ttf", "b-second.ttf");  // same family and style: the first wins
        copy("DejaVuSans-Bold.ttf", "sub/Bold.TTF");  // extension case does not matter
        copy("DejaVuSans-Oblique.ttf", "collection.ttc");  // told by its content, not its name
        copy("DejaVuSans-BoldOblique.ttf", ".hidden.ttf");
        writeTextFile(dir.file("broken.ttf"), "not a font");
        setenv("QUORIN_FONT_DIRS", (dir.path() + ":" + dir.file("missing")).c_str(), 1);
    }
    ~FontFolder() { unsetenv("QUORIN_FONT_DIRS"); }
    void copy(const std::string& from, const std::string& to)
    {
        writeTextFile(dir.file(to), readFile(kDejaVu + from));
    }
};

} // namespace

TEST(FontCatalogue, FamiliesStylesAndFilesOfTheScannedFolders)
{
    FontFolder folder;
    FontCatalogue catalogue;
    const wxArrayString families = catalogue.familyNames();
    ASSERT_EQ(families.size(), 1u);
    EXPECT_EQ(families[0], "DejaVu Sans");
    const wxArrayString styles = catalogue.styleNames(std::string("DejaVu Sans"));
    ASSERT_EQ(styles.size(), 3u);
    EXPECT_EQ(styles[0], "Bold");
    EXPECT_EQ(styles[1], "Book");
    EXPECT_EQ(styles[2], "Oblique");
    EXPECT_EQ(catalogue.fontFile("DejaVu Sans", "Book"), folder.dir.file("a-first.ttf"));
    EXPECT_EQ(catalogue.fontFile("DejaVu Sans", "Bold"), folder.dir.file("sub/Bold.TTF"));
    EXPECT_EQ(catalogue.fontFile("DejaVu Sans", "Oblique"), folder.dir.file("collection.ttc"));
    EXPECT_EQ(catalogue.fontFile("DejaVu Sans", "Bold Oblique"), "");
    EXPECT_TRUE(catalogue.styleNames(wxString("Arial")).empty());
    EXPECT_EQ(catalogue.fontFile("Arial", "Regular"), "");
}

TEST(FontCatalogue, SymlinkLoopsInAFontFolderAreWalkedOnce)
{
    FontFolder folder;
    // Two links back up the tree: without a guard the walk never ends.
    ASSERT_EQ(symlink("..", folder.dir.file("sub/up").c_str()), 0);
    ASSERT_EQ(symlink(".", folder.dir.file("self").c_str()), 0);
    std::vector<std::string> files;
    for (const FontCatalogue::Face& face : FontCatalogue::installedFaces()) {
        files.push_back(face.file);
    }
    // Font files only, each once, in name order (the links' ways to them left out).
    EXPECT_EQ(files, (std::vector<std::string>{folder.dir.file("a-first.ttf"), folder.dir.file("b-second.ttf"),
                                               folder.dir.file("collection.ttc"), folder.dir.file("sub/Bold.TTF")}));
    FontCatalogue catalogue;
    EXPECT_EQ(catalogue.styleNames(std::string("DejaVu Sans")).size(), 3u);
}

TEST(FontCatalogue, SizesAreFixed)
{
    const wxArrayString sizes = FontCatalogue::fontSizes();
    ASSERT_EQ(sizes.size(), 14u);
    EXPECT_EQ(sizes.front(), "6");
    EXPECT_EQ(sizes.back(), "72");
}

TEST(FontCatalogue, InstalledFontsAreFoundWithoutOverride)
{
    unsetenv("QUORIN_FONT_DIRS");
    FontCatalogue catalogue;
    EXPECT_FALSE(catalogue.fontFile("DejaVu Sans", "Book").empty());
}

TEST(FontCatalogue, TheUsersOwnFontsAreThoseOfItsDataFolder)
{
    unsetenv("QUORIN_FONT_DIRS");
    TempDir data;
    const char* old = std::getenv("XDG_DATA_HOME");
    const std::string previous = old != nullptr ? old : "";
    makeDirs(data.file("fonts"), 0755);
    // Its name sorts before the system's copy: the first file found wins.
    writeTextFile(data.file("fonts/mine.ttf"), readFile(kDejaVu + "DejaVuSans-Bold.ttf"));
    setenv("XDG_DATA_HOME", data.path().c_str(), 1);
    FontCatalogue catalogue;
    EXPECT_EQ(catalogue.fontFile("DejaVu Sans", "Bold"), data.file("fonts/mine.ttf"));
    if (old != nullptr) {
        setenv("XDG_DATA_HOME", previous.c_str(), 1);
    } else {
        unsetenv("XDG_DATA_HOME");
    }
}
