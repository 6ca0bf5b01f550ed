// SPDX-License-Identifier: GPL-3.0-or-later
#include "main/utils.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <locale>
#include <sstream>
#include <sys/random.h>

#include <glib.h>

#include <wx/filename.h>
#include <wx/log.h>
#include <wx/thread.h>

#include "main/platform.h"

namespace {

// Where a missing resource was looked for: the resources folder, or every
// folder tried when none of them holds the resources.
std::string resourceSearchText(const std::string& name)
{
    const std::string folder = resourcesDir();
    // The presence of magick/policy.xml decides whether the folder counts as the resources folder;
    // if it does, the message names that one folder, otherwise every folder tried, joined by " or
    // ".
    if (isRegularFile(folder + "/magick/policy.xml")) {
        return "no " + name + " in " + folder;
    }
    std::string tried;
    for (const std::string& each : resourceFolders()) {
        tried += (tried.empty() ? "" : " or ") + each;
    }
    return "no " + name + ": no resources folder at " + tried + " (QUORIN_RESOURCES names one)";
}

} // namespace

std::string resourcePath(const std::string& name, bool check, const std::string& expectedDigest)
{
    const std::string path = resourcesDir() + "/" + name;
    // With no digest given, this asks only that the path exists.
    if (check && !isIntactResource(path, expectedDigest)) {
        // The path is tested again to tell the two failures apart: something there with the wrong
        // content, or nothing there at all.
        fatalError("Invalid resource: " +
                   (pathExists(path) ? path + " is not the file installed" : resourceSearchText(name)));
    }
    return path;
}

void fatalError(const std::string& text)
{
    // On the GUI thread the log shows the text (on standard error, and in a
    // box once the windows can show one) before the process ends; a worker's
    // log would wait for the GUI thread, so a worker writes it itself.
    if (wxThread::IsMain()) {
        // Logging may be switched off at this moment, and the message would then be lost.
        wxLog::EnableLogging(true);
        // The text goes in as an argument, so a percent sign in it is not read as a format.
        wxLogError("%s", fromUtf8(text));
        // The log may hold messages back, and _Exit below runs no destructors or exit handlers
        // that could still show them.
        wxLog::FlushActive();
    } else {
        std::fprintf(stderr, "Error: %s\n", text.c_str());
    }
    std::_Exit(3);
}

std::string sha256Hex(const std::string& bytes)
{
    gchar* digest = g_compute_checksum_for_data(G_CHECKSUM_SHA256, reinterpret_cast<const guchar*>(bytes.data()),
                                                bytes.size());
    // A null digest becomes an empty string; the copy is made before GLib's buffer is freed.
    const std::string hex = digest != nullptr ? digest : "";
    g_free(digest);
    return hex;
}

std::string randomBytes(size_t count)
{
    std::string bytes(count, '\0');
    size_t done = 0;
    while (done < count) {
        // getrandom may deliver fewer bytes than asked, so each round fills on from done.
        const ssize_t got = getrandom(&bytes[done], count - done, 0);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            // A partly filled buffer is dropped, so its remaining zero bytes never pass for random
            // ones.
            return std::string();
        }
        done += static_cast<size_t>(got);
    }
    return bytes;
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
    // A read error can end the bytes early just as the end of the file does, hence the test of
    // bad().
    return !in.bad() && sha256Hex(bytes) == expectedDigest;
}

std::string toString(double value)
{
    std::ostringstream out;
    out.imbue(std::locale::classic());
    // The stream's default precision keeps six significant digits: 1234567.0 becomes
    // "1.23457e+06".
    out << value;
    return out.str();
}

double toDouble(const std::string& text)
{
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    double value = 0.0;
    in >> value;
    // Text after the number is ignored ("1,5" gives 1), and text without a number gives 0.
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
    // The last piece has no delimiter after it; ",a,,b" gives "a" and "b".
    if (!piece.empty()) {
        pieces.push_back(piece);
    }
    return pieces;
}

bool endsWith(const std::string& text, const std::string& ending)
{
    // The size test comes first because the unsigned subtraction would wrap for a shorter text.
    return text.size() >= ending.size() && text.compare(text.size() - ending.size(), ending.size(), ending) == 0;
}

double clamp(double value, double low, double high)
{
    // A NaN fails both comparisons and is returned unchanged.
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
    // An empty string is found at every position, so the loop below would never end.
    if (from.empty()) {
        return;
    }
    size_t pos = 0;
    while ((pos = text.find(from, pos)) != std::string::npos) {
        text.replace(pos, from.size(), to);
        // Going on behind the inserted text keeps it from being searched: "a" to "aa" makes "aba"
        // into "aabaa" and stops.
        pos += to.size();
    }
}

std::string replaceTags(const std::string& text, const std::vector<std::pair<std::string, std::string>>& tags)
{
    std::string out;
    size_t pos = 0;
    while (pos < text.size()) {
        // The first tag in list order that matches at pos wins; an empty one is passed over, since
        // it would match everywhere without moving pos on.
        const auto tag = std::find_if(tags.begin(), tags.end(), [&](const std::pair<std::string, std::string>& t) {
            return !t.first.empty() && text.compare(pos, t.first.size(), t.first) == 0;
        });
        if (tag == tags.end()) {
            out += text[pos++];
        } else {
            out += tag->second;
            pos += tag->first.size();
        }
    }
    return out;
}

std::string urlEncode(const std::string& text)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    // The bytes are taken as unsigned so that those from 0x80 up give table indexes from 0 to 15:
    // 0xC3 becomes "%C3", its high half 12 and its low half 3.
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
