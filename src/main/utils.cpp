#include "main/utils.h"

#include <cmath>
#include <fstream>
#include <iterator>
#include <locale>
#include <sstream>

#include <wx/filename.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/window.h>

#include "main/platform.h"
#include "main/sha256.h"

std::string resourcePath(const std::string& name, bool check, const std::string& expectedDigest)
{
    const std::string path = resourcesDir() + "/" + name;
    if (!check) {
        return path;
    }
    if (!pathExists(path)) {
        wxLogFatalError("Invalid resource");
    }
    if (expectedDigest.empty()) {
        return path;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        wxLogFatalError("Invalid resource");
    }
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad() || sha256Hex(bytes) != expectedDigest) {
        wxLogFatalError("Invalid resource");
    }
    return path;
}

wxBitmap loadBitmap(const wxString& path, wxBitmapType type, wxWindow* window)
{
    return loadScaledBitmap(path, type, window != nullptr ? window->GetContentScaleFactor() : 1.0);
}

wxBitmap loadResourceBitmap(const std::string& name, wxWindow* window)
{
    return loadBitmap(fromUtf8(resourcePath(name)), wxBITMAP_TYPE_PNG, window);
}

wxBitmap loadScaledBitmap(const wxString& path, wxBitmapType type, double scale)
{
    if (scale <= 1.0) {
        return wxBitmap(path, type);
    }
    wxFileName file(path);
    file.MakeAbsolute();
    wxFileName hiRes(file);
    hiRes.SetName(file.GetName() + "@2x");
    wxImage image;
    double fileScale = 1.0;
    if (hiRes.Exists()) {
        image.LoadFile(hiRes.GetFullPath(), type);
        fileScale = 2.0;
    } else {
        image.LoadFile(file.GetFullPath(), type);
    }
    if (!image.IsOk()) {
        return wxBitmap();
    }
    const double factor = scale / fileScale;
    const int width = static_cast<int>(image.GetWidth() * factor);
    const int height = static_cast<int>(image.GetHeight() * factor);
    image.Rescale(width, height, wxIMAGE_QUALITY_BICUBIC);
    // The toolkit draws a bitmap of the screen's scale at its logical size.
    return wxBitmap(image, -1, scale);
}

int dipToPixels(int value, wxWindow* window)
{
    if (window == nullptr) {
        return value;
    }
    const int converted = window->FromDIP(value);
    if (converted == value) {
        return value;
    }
    return static_cast<int>(std::floor(value * window->GetContentScaleFactor()));
}

std::string toString(double value)
{
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << value;
    return out.str();
}

double toDouble(const std::string& text)
{
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    double value = 0.0;
    in >> value;
    return std::isfinite(value) ? value : 0.0;
}

std::vector<std::string> split(const std::string& text, char delimiter)
{
    std::vector<std::string> pieces;
    std::string piece;
    for (char c : text) {
        if (c == delimiter) {
            if (!piece.empty()) {
                pieces.push_back(piece);
                piece.clear();
            }
        } else {
            piece += c;
        }
    }
    if (!piece.empty()) {
        pieces.push_back(piece);
    }
    return pieces;
}

double clamp(double value, double low, double high)
{
    if (low > value) {
        return low;
    }
    if (value > high) {
        return high;
    }
    return value;
}

double radiansToDegrees(double radians)
{
    return radians * 180.0 / M_PI;
}

void replaceAll(std::string& text, const std::string& from, const std::string& to)
{
    if (from.empty()) {
        return;
    }
    size_t pos = 0;
    while ((pos = text.find(from, pos)) != std::string::npos) {
        text.replace(pos, from.size(), to);
        pos += to.size();
    }
}

std::string urlEncode(const std::string& text)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
            c == '.' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}
