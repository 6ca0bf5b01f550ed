// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/base/FontCatalogue.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <iconv.h>
#include <sys/mman.h>
#include <unistd.h>

#include <fontconfig/fontconfig.h>
#include <hb.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SFNT_NAMES_H

#include "main/platform.h"
#include "main/utils.h"

namespace {

// Counted in characters, not bytes: 63 characters can take up to 252 bytes of UTF-8.
const size_t kNameLimit = 63;

// A language id has a meaning only within its platform: 0 is the plain value for Unicode (0) and
// English for Macintosh (1), while Windows (3) numbers US English 0x0409 and British English
// 0x0809.
bool isEnglish(const FT_SfntName& name)
{
    switch (name.platform_id) {
    case 0:
    case 1:
        return name.language_id == 0;
    case 3:
        return name.language_id == 0x0409 || name.language_id == 0x0809;
    default:
        return false;
    }
}

// The first match in the font's table order wins, and a negative encodingId accepts any encoding.
// On false, out is untouched. The string in out belongs to the face, so it must be read before
// FT_Done_Face.
bool findSfntName(FT_Face face, FT_UShort nameId, FT_UShort platformId, int encodingId, FT_SfntName& out)
{
    const FT_UInt count = FT_Get_Sfnt_Name_Count(face);
    for (FT_UInt i = 0; i < count; ++i) {
        FT_SfntName name;
        if (FT_Get_Sfnt_Name(face, i, &name) != 0) {
            continue;
        }
        if (name.name_id == nameId && name.platform_id == platformId &&
            (encodingId < 0 || name.encoding_id == encodingId) && isEnglish(name)) {
            out = name;
            return true;
        }
    }
    return false;
}

// All or nothing: an encoding iconv does not know, or bytes that are invalid in it, give an empty
// text rather than a partial one.
std::string convert(const char* from, const FT_Byte* bytes, FT_UInt length)
{
    iconv_t cd = iconv_open("UTF-8", from);
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        return std::string();
    }
    std::string in(reinterpret_cast<const char*>(bytes), length);
    // Neither source encoding needs more than four UTF-8 bytes for one input byte, so the output
    // cannot run out of room. The extra 4 keeps the buffer non-empty for a name of length 0.
    std::string out(length * 4 + 4, '\0');
    char* inPtr = &in[0];
    size_t inLeft = in.size();
    char* outPtr = &out[0];
    size_t outLeft = out.size();
    const size_t status = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    iconv_close(cd);
    if (status == static_cast<size_t>(-1)) {
        return std::string();
    }
    // iconv leaves the unused room in outLeft. "Arial" in UTF-16BE is 10 bytes, so the buffer has
    // 44; 5 are written, 39 are left and the text shrinks to 5.
    out.resize(out.size() - outLeft);
    return out;
}

// The first 63 characters of a UTF-8 text.
std::string limitCharacters(const std::string& text)
{
    size_t characters = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        // Bytes of the form 10xxxxxx continue a character; any other byte starts one. The cut
        // falls on the first byte of character 64, so no character is split.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            if (characters == kNameLimit) {
                return text.substr(0, i);
            }
            ++characters;
        }
    }
    return text;
}

// A name record as UTF-8: Windows and Unicode records hold UTF-16BE,
// Macintosh Roman records their own 8-bit encoding.
bool readSfntName(FT_Face face, FT_UShort nameId, std::string& out)
{
    FT_SfntName name;
    if (findSfntName(face, nameId, 3, 1, name) || findSfntName(face, nameId, 0, -1, name)) {
        out = limitCharacters(convert("UTF-16BE", name.string, name.string_len));
        return true;
    }
    if (findSfntName(face, nameId, 1, 0, name)) {
        out = limitCharacters(convert("MACINTOSH", name.string, name.string_len));
        return true;
    }
    return false;
}

// Compares character values without the locale, so "Zapf" sorts before "arial".
bool lessCaseSensitive(const wxString& a, const wxString& b)
{
    return a.compare(b) < 0;
}

} // namespace

FontCatalogue::FontCatalogue()
{
    scan();
}

FontCatalogue* sharedFontCatalogue()
{
    // Made at the first call, which scans the fonts, and never deleted, so the pointer stays valid
    // until the process ends. Callers must not delete it.
    static FontCatalogue* const shared = new FontCatalogue;
    return shared;
}

// Rebuilds everything from nothing. The cached name list is emptied too, since familyNames()
// notices a change by its size. If FreeType does not start, the catalogue stays empty.
void FontCatalogue::scan()
{
    m_families.clear();
    m_faces.clear();
    m_familyNames.clear();
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) {
        return;
    }
    for (const Face& face : installedFaces()) {
        std::string family;
        std::string style;
        // A face that does not open or has no readable English family name is left out. A missing
        // style is accepted as an empty one.
        if (readFontFace(library, face, family, style) != 0 || family.empty()) {
            continue;
        }
        std::vector<wxString>& styles = m_families[family];
        // The first file to claim a "Family: Style" key keeps it, so the order of installedFaces()
        // decides between two files with the same names.
        m_faces.emplace(family + ": " + style, face);
        const wxString wideStyle = fromUtf8(style);
        if (std::find(styles.begin(), styles.end(), wideStyle) == styles.end()) {
            styles.push_back(wideStyle);
        }
    }
    FT_Done_FreeType(library);
}

wxArrayString FontCatalogue::familyNames()
{
    // The list is filled at the first request after a scan. Each family adds one name, so equal
    // sizes mean that it is complete.
    if (m_familyNames.size() != m_families.size()) {
        m_familyNames.clear();
        for (const auto& entry : m_families) {
            m_familyNames.push_back(fromUtf8(entry.first));
        }
        std::sort(m_familyNames.begin(), m_familyNames.end(), lessCaseSensitive);
    }
    return m_familyNames;
}

wxArrayString FontCatalogue::styleNames(const std::string& family) const
{
    // Sorts a copy, leaving the stored styles in scan order. An unknown family gives an empty
    // list.
    wxArrayString names;
    const auto found = m_families.find(family);
    if (found != m_families.end()) {
        for (const wxString& style : found->second) {
            names.push_back(style);
        }
        std::sort(names.begin(), names.end(), lessCaseSensitive);
    }
    return names;
}

wxArrayString FontCatalogue::styleNames(const wxString& family) const
{
    // The families are keyed by their UTF-8 names, as scan() read them.
    return styleNames(toUtf8(family));
}

std::string FontCatalogue::fontFile(const std::string& family, const std::string& style) const
{
    // The key must be joined exactly as in scan(), for example "DejaVu Sans: Bold". The result is
    // empty for an unknown pair and also when faceFile() cannot extract the face.
    const auto found = m_faces.find(family + ": " + style);
    return found != m_faces.end() ? faceFile(found->second) : std::string();
}

std::string FontCatalogue::faceFile(const Face& face)
{
    if (face.index == 0) {
        return face.file;
    }
    static std::mutex lock;
    static std::map<std::pair<std::string, int>, std::string> made;
    // Held until the return, so two threads asking for the same face do not both build it and
    // leave two descriptors open.
    const std::lock_guard<std::mutex> guard(lock);
    const auto known = made.find({face.file, face.index});
    if (known != made.end()) {
        return known->second;
    }
    std::string path;
    // The face's tables, shared ones included, written as a font of their
    // own: the file is the library's only way to a face, and it opens the
    // first face of any file it is given.
    hb_blob_t* collection = hb_blob_create_from_file_or_fail(face.file.c_str());
    // HarfBuzz gives a single font's face for any index: only a collection
    // with that many faces holds it.
    hb_face_t* source = collection != nullptr && static_cast<unsigned>(face.index) < hb_face_count(collection)
                            ? hb_face_create(collection, static_cast<unsigned>(face.index))
                            : nullptr;
    hb_face_t* alone = hb_face_builder_create();
    unsigned tableCount = 0;
    // The call without a buffer returns the number of tables; the second one below fills the tags.
    if (source != nullptr && (tableCount = hb_face_get_table_tags(source, 0, nullptr, nullptr)) > 0) {
        std::vector<hb_tag_t> tags(tableCount);
        hb_face_get_table_tags(source, 0, &tableCount, tags.data());
        for (unsigned i = 0; i < tableCount; ++i) {
            hb_blob_t* table = hb_face_reference_table(source, tags[i]);
            hb_face_builder_add_table(alone, tags[i], table);
            // The builder holds its own reference to the table, so this one is given back at once.
            hb_blob_destroy(table);
        }
        hb_blob_t* font = hb_face_reference_blob(alone);
        unsigned length = 0;
        const char* bytes = hb_blob_get_data(font, &length);
        // Kept open for the process: the path names the descriptor.
        const int fd = length > 0 ? memfd_create("quorin-font-face", MFD_CLOEXEC) : -1;
        if (fd >= 0) {
            size_t written = 0;
            // write may take fewer bytes than asked, so the loop goes on from where it stopped. An
            // error or a zero leaves written short of length, and the descriptor is then closed
            // and no path is given.
            while (written < length) {
                const ssize_t n = ::write(fd, bytes + written, length - written);
                if (n <= 0) {
                    break;
                }
                written += static_cast<size_t>(n);
            }
            if (written == length) {
                // Descriptor 7 gives "/proc/self/fd/7". "self" is whichever process opens the
                // path, so it is of no use to another program.
                path = "/proc/self/fd/" + std::to_string(fd);
            } else {
                ::close(fd);
            }
        }
        // The bytes belong to this blob, so it is released after the writing.
        hb_blob_destroy(font);
    }
    // HarfBuzz's destroy calls accept null, which source and collection may be here.
    hb_face_destroy(alone);
    hb_face_destroy(source);
    hb_blob_destroy(collection);
    // A failure is not remembered, so the next request tries again.
    if (!path.empty()) {
        made.emplace(std::make_pair(face.file, face.index), path);
    }
    return path;
}

wxArrayString FontCatalogue::fontSizes()
{
    wxArrayString sizes;
    // Listed by value; sorted as text, "10" would come before "6".
    for (const char* size : {"6", "8", "9", "10", "11", "12", "14", "18", "24", "30", "36", "48", "60", "72"}) {
        sizes.push_back(size);
    }
    return sizes;
}

std::vector<FontCatalogue::Face> FontCatalogue::installedFaces()
{
    // When set, the variable replaces the system's fonts instead of adding to them; set but empty,
    // it yields no fonts.
    const char* override = std::getenv("QUORIN_FONT_DIRS");
    FcConfig* config = nullptr;
    if (override != nullptr) {
        // A configuration of those folders' files alone, without a cache to
        // write; our walk enters a folder once, where fontconfig's would
        // follow a link back up the tree without end.
        config = FcConfigCreate();
        for (const std::string& folder : split(override, ':')) {
            if (folder.empty() || !isDirectory(folder)) {
                continue;
            }
            walkFolder(folder, true, [config](const std::string&, const std::vector<std::string>& files) {
                for (const std::string& file : files) {
                    // The result is ignored: a file that fontconfig cannot read as a font adds
                    // nothing.
                    FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(file.c_str()));
                }
                return true;
            });
        }
    } else {
        config = FcInitLoadConfigAndFonts();
    }
    std::vector<Face> faces;
    if (config == nullptr) {
        return faces;
    }
    FcPattern* pattern = FcPatternCreate();
    // The empty pattern matches every font, and the object set asks for file and index alone. The
    // cast makes the end mark a pointer, which a variadic call needs.
    FcObjectSet* objects = FcObjectSetBuild(FC_FILE, FC_INDEX, static_cast<char*>(nullptr));
    FcFontSet* fonts = pattern != nullptr && objects != nullptr ? FcFontList(config, pattern, objects) : nullptr;
    for (int i = 0; fonts != nullptr && i < fonts->nfont; ++i) {
        FcChar8* file = nullptr;
        int index = 0;
        if (FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &file) != FcResultMatch || file == nullptr) {
            continue;
        }
        // Without an index in the pattern, 0 stands. Index 2 is a collection's third face and is
        // kept; 65536 has 1 in its upper bits and is dropped.
        FcPatternGetInteger(fonts->fonts[i], FC_INDEX, 0, &index);
        // The upper bits number a variable font's named instances, which
        // draw as its one face; the lower ones a collection's faces.
        if (index >= 0 && (index >> 16) == 0) {
            faces.push_back({reinterpret_cast<const char*>(file), index});
        }
    }
    // The file strings belong to this set; the faces hold copies by now.
    if (fonts != nullptr) {
        FcFontSetDestroy(fonts);
    }
    if (objects != nullptr) {
        FcObjectSetDestroy(objects);
    }
    if (pattern != nullptr) {
        FcPatternDestroy(pattern);
    }
    FcConfigDestroy(config);
    // In name order: "the first file found wins" stays the same from run to run.
    std::sort(faces.begin(), faces.end(), [](const Face& a, const Face& b) {
        return a.file != b.file ? nameOrderLess(a.file, b.file) : a.index < b.index;
    });
    // unique compares neighbours, so it relies on the sort above. Overlapping folders in the
    // variable can bring in the same file twice.
    faces.erase(std::unique(faces.begin(), faces.end(),
                            [](const Face& a, const Face& b) { return a.file == b.file && a.index == b.index; }),
                faces.end());
    return faces;
}

// Returns FreeType's error code, 0 for success. If the face does not open, family and style keep
// what they held.
int FontCatalogue::readFontFace(FT_Library library, const Face& font, std::string& family, std::string& style)
{
    FT_Open_Args args{};
    args.flags = FT_OPEN_PATHNAME;
    // FreeType's field is not const, but the path is just read.
    args.pathname = const_cast<char*>(font.file.c_str());
    FT_Face face = nullptr;
    const FT_Error opened = FT_Open_Face(library, &args, font.index, &face);
    if (opened != 0) {
        return opened;
    }
    family.clear();
    style.clear();
    // Name id 1 is the family and 2 the style. A font without such records leaves both empty, and
    // scan() then passes over it.
    readSfntName(face, 1, family);
    readSfntName(face, 2, style);
    return FT_Done_Face(face);
}
