// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/documents/JobSettings.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <locale>
#include <sstream>

#include <wx/xml/xml.h>

#include "main/platform.h"
#include "main/utils.h"

// Keeps settings as text under their keys, converts single values between text and numbers, and
// moves whole sets to and from XML child elements. Because an entry is never replaced, whichever
// value is added first wins, and both overlaySettings and readSettingsXml build on that. The
// ranged and boolean parsers go through the plain ones, and a failed parse leaves the caller's
// value untouched, so a default set beforehand survives. Writing and reading filter keys through
// the same isElementName.
bool JobSettings::add(const std::string& key, const wxString& value)
{
    return m_entries.emplace(key, value).second;
}

const wxString* JobSettings::find(const std::string& key) const
{
    const auto it = m_entries.find(key);
    return it != m_entries.end() ? &it->second : nullptr;
}

JobSettings overlaySettings(const JobSettings& below, const JobSettings& above)
{
    // Starting from the upper settings is what gives them priority: add then fills only the gaps.
    // With above {a=1} and below {a=2, b=3} the result is {a=1, b=3}.
    JobSettings result = above;
    for (const auto& entry : below) {
        result.add(entry.first, entry.second);
    }
    return result;
}

int truncateToInt(double value)
{
    // Both guards come before the cast, because converting NaN or a number outside the range of
    // int is undefined in C++. So 3.9 gives 3, -3.9 gives -3 and 1e12 gives INT_MAX.
    return std::isfinite(value) ? static_cast<int>(clamp(value, INT_MIN, INT_MAX)) : 0;
}

wxString formatIntegerSetting(double value)
{
    return wxString::Format("%ld", static_cast<long>(truncateToInt(value)));
}

wxString formatRealSetting(double value)
{
    std::ostringstream out;
    // The classic locale keeps the decimal separator a point whatever the user's language, so a
    // file can be read under another one. 0.1 becomes "0.100000".
    out.imbue(std::locale::classic());
    out.setf(std::ios::fixed, std::ios::floatfield);
    out.precision(6);
    out << value;
    return fromUtf8(out.str());
}

wxString formatBooleanSetting(bool value)
{
    return value ? wxString("1") : wxString("0");
}

bool parseIntegerSetting(const wxString& text, long& value)
{
    // Kept in a variable because begin and end point into its buffer.
    const std::string bytes = toUtf8(text);
    const char* begin = bytes.c_str();
    char* end = nullptr;
    // strtol sets errno on overflow but never clears it, so an old ERANGE would refuse a good
    // number.
    errno = 0;
    const long parsed = std::strtol(begin, &end, 10);
    // strtol stops at an embedded NUL, which therefore counts as trailing text.
    if (end == begin || end != begin + bytes.size() || errno == ERANGE) {
        return false;
    }
    value = parsed;
    return true;
}

bool parseRealSetting(const wxString& text, double& value)
{
    // The stream reads only decimal notation: "nan", "inf" and "0x10" stop it.
    std::istringstream in(toUtf8(text));
    // Matches formatRealSetting: a point is the separator in every locale.
    in.imbue(std::locale::classic());
    double parsed = 0.0;
    in >> parsed;
    // Reading up to the very end sets eof, so its absence means something follows the number:
    // "1.5" passes, "1.5 " and "1,5" do not. An empty text sets fail.
    if (in.fail() || !in.eof() || !std::isfinite(parsed)) {
        return false;
    }
    value = parsed;
    return true;
}

bool parseBooleanSetting(const wxString& text, bool& value)
{
    long parsed = 0;
    if (!parseIntegerSetting(text, parsed)) {
        return false;
    }
    // "2" and "-1" are true as well; a word such as "true" does not parse and is refused above.
    value = parsed != 0;
    return true;
}

bool parseIntegerSetting(const wxString& text, double low, double high, double& value)
{
    long parsed = 0;
    if (!parseIntegerSetting(text, parsed)) {
        return false;
    }
    // The text must still be a whole number: with a range of 0 to 100, "250" gives 100, but "2.5"
    // is refused, not rounded.
    value = clamp(static_cast<double>(parsed), low, high);
    return true;
}

bool parseRealSetting(const wxString& text, double low, double high, double& value)
{
    double parsed = 0.0;
    if (!parseRealSetting(text, parsed)) {
        return false;
    }
    // The finite check has been made by now, so NaN never reaches clamp.
    value = clamp(parsed, low, high);
    return true;
}

int parseWordSetting(const wxString& text, const std::vector<std::string>& words)
{
    const std::string word = toUtf8(text);
    for (size_t i = 0; i < words.size(); ++i) {
        // Case and white space count: "Left" does not match "left".
        if (words[i] == word) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

int parseColorChannelSetting(const wxString& text)
{
    const std::string bytes = toUtf8(text);
    // Unlike the parsers above this one has no failure result: with no end pointer, trailing text
    // is ignored and a text without a number gives 0.
    const long parsed = std::strtol(bytes.c_str(), nullptr, 10);
    // Going through unsigned makes negative numbers wrap the same way: "300" gives 44 and "-1"
    // gives 255.
    return static_cast<int>(static_cast<unsigned long>(parsed) & 0xff);
}

wxString xmlStorableText(const wxString& text)
{
    wxString result;
    result.reserve(text.length());
    for (wxString::const_iterator it = text.begin(); it != text.end(); ++it) {
        // Of the characters below 0x20 only tab, line feed and carriage return pass; the gap
        // between 0xD7FF and 0xE000 is the surrogate range.
        const wxUint32 c = (*it).GetValue();
        const bool storable = c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
                              (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
        if (storable) {
            result += *it;
        }
    }
    return result;
}

namespace {

// Keys come from the panels (plain ASCII names) or from element names of a
// file. The parser also accepts names no panel has, such as "a:b", which the
// writer could not store in a file every reader takes: such a key is neither
// read nor written, so a list reads back as it was saved.
bool isElementName(const std::string& key)
{
    if (key.empty()) {
        return false;
    }
    for (size_t i = 0; i < key.size(); ++i) {
        // Plain char may be signed; without the cast bytes from 0x80 up would be negative and fail
        // the comparison below. Those bytes are parts of UTF-8 characters, all taken as letters.
        const unsigned char c = static_cast<unsigned char>(key[i]);
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c >= 0x80;
        const bool inner = (c >= '0' && c <= '9') || c == '-' || c == '.';
        // Digits, "-" and "." may not come first: "x2" is a name, "2x" is not.
        if (!letter && (i == 0 || !inner)) {
            return false;
        }
    }
    return true;
}

} // namespace

void writeSettingsXml(wxXmlNode* element, const JobSettings& settings)
{
    for (const auto& entry : settings) {
        if (!isElementName(entry.first)) {
            continue;
        }
        wxXmlNode* child = new wxXmlNode(wxXML_ELEMENT_NODE, fromUtf8(entry.first));
        // The text sits in a child node of its own, as an element node's own content is not
        // written out. Each parent owns the nodes added to it, so nothing is deleted here.
        child->AddChild(new wxXmlNode(wxXML_TEXT_NODE, wxString(), xmlStorableText(entry.second)));
        element->AddChild(child);
    }
}

JobSettings readSettingsXml(const wxXmlNode* element)
{
    JobSettings settings;
    for (const wxXmlNode* child = element->GetChildren(); child != nullptr; child = child->GetNext()) {
        // The white space that indents a file can arrive as text nodes between the elements.
        if (child->GetType() != wxXML_ELEMENT_NODE) {
            continue;
        }
        const std::string key = toUtf8(child->GetName());
        if (!isElementName(key)) {
            continue;
        }
        wxString value;
        // Only the first piece of text counts: where a comment splits the text in two, the second
        // part is not joined on.
        for (const wxXmlNode* content = child->GetChildren(); content != nullptr; content = content->GetNext()) {
            if (content->GetType() == wxXML_TEXT_NODE || content->GetType() == wxXML_CDATA_SECTION_NODE) {
                value = content->GetContent();
                break;
            }
        }
        // The result is ignored on purpose: false means a repeated name, whose earlier value
        // stays.
        settings.add(key, value);
    }
    return settings;
}
