// SPDX-License-Identifier: GPL-3.0-or-later
// Date tags in output names and overlay texts.
#include <algorithm>
#include <regex>
#include <utility>
#include <vector>

#include <wx/arrstr.h>
#include <wx/datetime.h>

#include "main/platform.h"
#include "main/processor.h"

namespace {

std::string formatTime(const wxDateTime& time, const wxString& format)
{
    wxString text;
    if (!format.empty()) {
        // The trailing space lets a format that yields nothing be told apart
        // from a failed one; it is removed again.
        text = time.Format(format + " ");
        text.RemoveLast();
    } else {
        text = time.Format("%Y-%m-%d") + " " + time.Format("%H:%M:%S");
    }
    return toUtf8(text);
}

// The time in the user's format, in the pieces between the separators the
// format itself holds: those are the user's, and make folders in a path.
std::vector<std::string> formatTimePieces(const wxDateTime& time, const wxString& format)
{
    if (format.empty()) {
        return {formatTime(time, format)};
    }
    std::vector<std::string> pieces;
    for (const wxString& piece : wxSplit(format, '/', '\0')) {
        pieces.push_back(piece.empty() ? std::string() : formatTime(time, piece));
    }
    return pieces;
}

bool parseExifTime(const wxString& text, wxDateTime& time)
{
    wxString::const_iterator end;
    if (time.ParseFormat(text, "%Y:%m:%d %T", &end)) {
        return true;
    }
    return time.ParseFormat(text, "%Y-%m-%dT%H:%M:%S", &end) && end == text.end();
}

// A text with its tags expanded, and where each value put in stands.
struct Expansion
{
    std::string text;
    std::vector<std::pair<size_t, size_t>> values;
};

// One pass over the text: the values put in are never searched for tags.
Expansion expand(Magick::Image& magick, const std::string& text,
                 const std::vector<std::pair<std::string, std::string>>& ownTags)
{
    static const std::regex pattern("\\[([a-zA-Z ]+)(:(.+?))?\\]");
    Expansion out;
    std::string rest = text;
    std::smatch match;
    while (std::regex_search(rest, match, pattern)) {
        wxString name = fromUtf8(match[1].str());
        wxString format = fromUtf8(match[3].matched ? match[3].str() : std::string());
        name.Trim(true).Trim(false);
        format.Trim(true).Trim(false);
        // What the tag puts in: values, with the user's separators between them.
        std::vector<std::string> pieces;
        const char* property = nullptr;
        if (name == "exifDateTime") {
            property = "EXIF:DateTime";
        } else if (name == "exifDateTimeDigitized") {
            property = "EXIF:DateTimeDigitized";
        } else if (name == "exifDateTimeOriginal") {
            property = "EXIF:DateTimeOriginal";
        }
        if (property != nullptr) {
            const std::string stored = magick.attribute(property);
            wxDateTime time;
            // A text that is no date goes in as it stands, all of it a value.
            pieces = parseExifTime(fromUtf8(stored), time) ? formatTimePieces(time, format)
                                                           : std::vector<std::string>{stored};
        } else if (name == "dateTimeNow") {
            pieces = formatTimePieces(wxDateTime::Now(), format);
        } else {
            for (const auto& own : ownTags) {
                if (match[0].str() == own.first) {
                    pieces = {own.second};
                }
            }
        }
        out.text += match.prefix().str();
        if (pieces.empty()) {
            out.text += match[0].str();
        }
        for (size_t i = 0; i < pieces.size(); ++i) {
            if (i > 0) {
                out.text += '/';
            }
            out.values.emplace_back(out.text.size(), pieces[i].size());
            out.text += pieces[i];
        }
        rest = match.suffix().str();
    }
    out.text += rest;
    return out;
}

} // namespace

std::string Processor::expandTags(Image* image, const std::string& text)
{
    return expand(image->attributes(), text, {}).text;
}

std::string Processor::expandPathTags(Image* image, const std::string& text,
                                      const std::vector<std::pair<std::string, std::string>>& ownTags,
                                      const std::string& forbidden)
{
    Expansion expansion = expand(image->attributes(), text, ownTags);
    std::string& path = expansion.text;
    std::vector<bool> fromValue(path.size(), false);
    for (const auto& value : expansion.values) {
        for (size_t i = value.first; i < value.first + value.second; ++i) {
            fromValue[i] = true;
            if (path[i] == '/' || forbidden.find(path[i]) != std::string::npos) {
                path[i] = ' ';
            }
        }
    }
    // A name that a value had a part in must not climb, stay or go home.
    for (size_t begin = 0; begin <= path.size();) {
        const size_t end = std::min(path.find('/', begin), path.size());
        const std::string part = path.substr(begin, end - begin);
        const bool valued =
            std::find(fromValue.begin() + begin, fromValue.begin() + end, true) != fromValue.begin() + end;
        if (valued && (part == "." || part == ".." || (begin == 0 && part == "~"))) {
            path.replace(begin, part.size(), part.size(), ' ');
        }
        begin = end + 1;
    }
    return path;
}
