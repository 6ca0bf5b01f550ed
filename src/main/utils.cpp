#include "main/utils.h"

#include <cmath>
#include <fstream>
#include <iterator>
#include <locale>
#include <sstream>

#include <wx/filename.h>
#include <wx/log.h>

#include "main/platform.h"
#include "main/sha256.h"

std::string resourcePath(const std::string& name, bool check, const std::string& expectedDigest)
{
    const std::string path = resourcesDir() + "/" + name;
    if (check && !isIntactResource(path, expectedDigest)) {
        wxLogFatalError("Invalid resource");
    }
    return path;
}

bool isIntactResource(const std::string& path, const std::string& expectedDigest)
{
    if (!pathExists(path)) {
        return false;
    }
    if (expectedDigest.empty()) {
        return true;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return !in.bad() && sha256Hex(bytes) == expectedDigest;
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

bool endsWith(const std::string& text, const std::string& ending)
{
    return text.size() >= ending.size() && text.compare(text.size() - ending.size(), ending.size(), ending) == 0;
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
