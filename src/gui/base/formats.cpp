// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/base/formats.h"

#include <algorithm>

#include <wx/intl.h>

#include "main/platform.h"

namespace {

// Holds two tables of image formats, those the queue opens and those it can merely name, and
// builds the texts of file dialogs from the first. inputFormatExtensions and inputFormatNames walk
// the same table in the same order, so entry i of one belongs to entry i of the other;
// openImageFileWildcard pairs them by that index. Extensions stand in lower case and without a
// dot.
struct InputFormat
{
    const char* name;
    std::vector<std::string> extensions;
};

const std::vector<InputFormat>& inputFormats()
{
    static const std::vector<InputFormat> formats = {
        {"JPEG", {"jpg", "jpeg", "jpe"}},
        {"JPEG 2000", {"jp2", "jpx"}},
        {"PNG", {"png"}},
        {"BMP", {"bmp"}},
        {"CompuServe GIF", {"gif"}},
        {"TIFF", {"tiff", "tif"}},
        {"Targa (TGA)", {"tga"}},
        {"Photoshop (PSD)", {"psd"}},
        {"Microsoft Icon (ICO)", {"ico"}},
        {"RAW", {"arw", "srf", "sr2", "crw", "cr2", "e3f", "dcs", "dcr", "drf", "k25", "kdc", "mrw", "nef", "nrw",
                 "orf", "raf", "x3f", "pef", "ptx", "dng"}}};
    return formats;
}

// Image formats of cameras, phones and the web that the queue does not open:
// a folder's files of these are told as left out, never passed over unsaid.
const std::vector<InputFormat>& unopenedFormats()
{
    static const std::vector<InputFormat> formats = {
        {"HEIC", {"heic", "heif", "hif"}}, {"WebP", {"webp"}},     {"AVIF", {"avif"}},
        {"JPEG XL", {"jxl"}},              {"CR3", {"cr3"}},       {"RW2", {"rw2"}},
        {"3FR", {"3fr"}},                  {"IIQ", {"iiq"}},       {"SVG", {"svg", "svgz"}},
        {"OpenEXR", {"exr"}},              {"Portable anymap", {"pbm", "pgm", "ppm", "pnm"}},
    };
    return formats;
}

} // namespace

std::string unopenedImageFormat(const std::string& extension)
{
    for (const InputFormat& format : unopenedFormats()) {
        // The comparison is exact: "heic" gives "HEIC", while "HEIC" or ".heic" as the extension
        // gives the empty text.
        if (std::find(format.extensions.begin(), format.extensions.end(), extension) != format.extensions.end()) {
            return format.name;
        }
    }
    return std::string();
}

std::vector<std::vector<std::string>> inputFormatExtensions()
{
    std::vector<std::vector<std::string>> extensions;
    for (const InputFormat& format : inputFormats()) {
        extensions.push_back(format.extensions);
    }
    return extensions;
}

std::vector<wxString> inputFormatNames()
{
    std::vector<wxString> names;
    for (const InputFormat& format : inputFormats()) {
        wxString patterns;
        for (const std::string& extension : format.extensions) {
            // The first pattern goes in without a comma, so the JPEG entry reads "JPEG (*.jpg,
            // *.jpeg, *.jpe)".
            patterns += (patterns.empty() ? "*." : ", *.") + fromUtf8(extension);
        }
        names.push_back(wxString(format.name) + " (" + patterns + ")");
    }
    return names;
}

std::string fileDialogPatterns(const std::string& extension)
{
    return "*." + extension + ";*." + toUtf8(fromUtf8(extension).Upper());
}

std::string openImageFileWildcard(bool withSummaries)
{
    const std::vector<std::vector<std::string>> extensions = inputFormatExtensions();
    const std::vector<wxString> names = inputFormatNames();
    std::string result;
    std::string all;
    for (size_t i = 0; i < names.size(); ++i) {
        if (i > 0) {
            result += "|";
        }
        // An entry is a description and its patterns with a "|" between, the form the toolkit's
        // file dialogs parse: "PNG (*.png)|*.png;*.PNG".
        result += toUtf8(names[i]) + "|";
        for (size_t j = 0; j < extensions[i].size(); ++j) {
            const std::string patterns = fileDialogPatterns(extensions[i][j]);
            result += (j > 0 ? ";" : "") + patterns;
            all += (all.empty() ? "" : ";") + patterns;
        }
    }
    if (withSummaries) {
        // Put in front in reverse order, so that "All images" ends up first and "All files"
        // second. The translated "All files|*|" carries its own separators, and a translation must
        // keep both: the last one parts it from the first format.
        result = toUtf8(_("All files|*|")) + result;
        result = toUtf8(_("All images")) + "|" + all + "|" + result;
    }
    return result;
}
