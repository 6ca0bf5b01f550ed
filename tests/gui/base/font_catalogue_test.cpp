// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <cstdint>
#include <cstdlib>
#include <unistd.h>

#include <Magick++.h>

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

uint32_t bigEndian(const std::string& bytes, size_t at)
{
    uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i) {
        value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    }
    return value;
}

void putBigEndian(std::string& bytes, size_t at, uint32_t value)
{
    for (size_t i = 0; i < 4; ++i) {
        bytes[at + 3 - i] = static_cast<char>(value >> (8 * i));
    }
}

// A font collection (.ttc) of the given fonts, in their order: its header,
// then each font with the offsets of its tables counted from the start of
// the collection.
std::string collectionOf(const std::vector<std::string>& fonts)
{
    std::string header = "ttcf";
    header += std::string("\0\1\0\0", 4);
    header += std::string(4 + 4 * fonts.size(), '\0');
    putBigEndian(header, 8, static_cast<uint32_t>(fonts.size()));
    std::string body;
    for (size_t f = 0; f < fonts.size(); ++f) {
        body.resize((body.size() + 3) / 4 * 4, '\0');
        const uint32_t base = static_cast<uint32_t>(header.size() + body.size());
        putBigEndian(header, 12 + 4 * f, base);
        std::string font = fonts[f];
        const size_t tables = (static_cast<unsigned char>(font[4]) << 8) | static_cast<unsigned char>(font[5]);
        for (size_t t = 0; t < tables; ++t) {
            putBigEndian(font, 12 + 16 * t + 8, bigEndian(font, 12 + 16 * t + 8) + base);
        }
        body += font;
    }
    return header + body;
}

// The pixels of a word drawn with a font file.
std::string drawnWith(const std::string& font)
{
    Magick::Image image(Magick::Geometry(160, 48), Magick::Color("white"));
    image.font(font);
    image.fontPointsize(28);
    image.annotate("Quorin", Magick::Geometry(0, 0, 4, 36), Magick::NorthWestGravity);
    Magick::Blob pixels;
    image.write(&pixels, "GRAY");
    return std::string(static_cast<const char*>(pixels.data()), pixels.length());
}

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

TEST(FontCatalogue, EveryFaceOfACollectionIsListedAndDrawnAsItself)
{
    TempDir dir;
    writeTextFile(dir.file("pair.ttc"),
                  collectionOf({readFile(kDejaVu + "DejaVuSans.ttf"), readFile(kDejaVu + "DejaVuSerif-Bold.ttf")}));
    setenv("QUORIN_FONT_DIRS", dir.path().c_str(), 1);
    const std::vector<FontCatalogue::Face> faces = FontCatalogue::installedFaces();
    ASSERT_EQ(faces.size(), 2u);
    EXPECT_EQ(faces[0].index, 0);
    EXPECT_EQ(faces[1].index, 1);
    FontCatalogue catalogue;
    unsetenv("QUORIN_FONT_DIRS");
    EXPECT_EQ(catalogue.familyNames().size(), 2u);
    EXPECT_EQ(catalogue.fontFile("DejaVu Sans", "Book"), dir.file("pair.ttc"));
    // The library draws the second face as the font file of its own would
    // draw, not as the collection's first face.
    const std::string second = catalogue.fontFile("DejaVu Serif", "Bold");
    ASSERT_FALSE(second.empty());
    EXPECT_NE(second, dir.file("pair.ttc"));
    EXPECT_EQ(catalogue.fontFile("DejaVu Serif", "Bold"), second);
    EXPECT_EQ(drawnWith(second), drawnWith(kDejaVu + "DejaVuSerif-Bold.ttf"));
    EXPECT_NE(drawnWith(second), drawnWith(dir.file("pair.ttc")));
    // A face a file does not hold has no file to draw with.
    EXPECT_EQ(FontCatalogue::faceFile({dir.file("pair.ttc"), 2}), "");
    EXPECT_EQ(FontCatalogue::faceFile({kDejaVu + "DejaVuSans.ttf", 1}), "");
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
