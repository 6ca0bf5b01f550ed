// SPDX-License-Identifier: GPL-3.0-or-later
// The settings of one job: setting keys with their value texts, the value
// kinds every settings panel reads and writes, and their XML form.
#pragma once

#include <map>
#include <string>
#include <vector>

#include <wx/string.h>

class wxXmlNode;

// Ordered map from a setting key to its value text. Keys are ordered byte by
// byte ("Z" before "a"); an entry is only ever added, never replaced.
class JobSettings
{
public:
    typedef std::map<std::string, wxString>::const_iterator const_iterator;

    // Adds the entry when the key is absent; false, with nothing changed,
    // when the key is present already.
    bool add(const std::string& key, const wxString& value);
    // The value of the key, or null when the map does not hold it.
    const wxString* find(const std::string& key) const;

    const_iterator begin() const { return m_entries.begin(); }
    const_iterator end() const { return m_entries.end(); }
    size_t size() const { return m_entries.size(); }
    bool empty() const { return m_entries.empty(); }

    bool operator==(const JobSettings& other) const { return m_entries == other.m_entries; }
    bool operator!=(const JobSettings& other) const { return m_entries != other.m_entries; }

private:
    std::map<std::string, wxString> m_entries;
};

// The entries of above, then those of below whose keys above lacks: later
// settings applied on top of earlier ones.
JobSettings overlaySettings(const JobSettings& below, const JobSettings& above);

// Value kinds. A text is taken only when the whole of it parses: leading
// white space and a sign are allowed, nothing may follow the number, and
// non-finite or hexadecimal numbers never parse.

// The value of a control for an integer field: cut toward zero and held
// within the range of an int, so that no typed number can overflow the field;
// 0 for a value that is not finite.
int truncateToInt(double value);

// "%ld" of truncateToInt of the value.
wxString formatIntegerSetting(double value);
// "%f": six decimals, a point as separator.
wxString formatRealSetting(double value);
// "1" or "0".
wxString formatBooleanSetting(bool value);

bool parseIntegerSetting(const wxString& text, long& value);
bool parseRealSetting(const wxString& text, double& value);
// Any whole number: 0 is false, every other number true.
bool parseBooleanSetting(const wxString& text, bool& value);

// The same parses for a control of the given range: a value that parses is
// clamped into the range, so no file can push a control past its ends.
bool parseIntegerSetting(const wxString& text, double low, double high, double& value);
bool parseRealSetting(const wxString& text, double low, double high, double& value);

// The index of the first word that equals the text exactly; -1 for none.
int parseWordSetting(const wxString& text, const std::vector<std::string>& words);

// One channel of a colour stored as three keys (name + "Red", "Green",
// "Blue"): the number the text starts with (0 when it starts with none),
// wrapped to its low 8 bits.
int parseColorChannelSetting(const wxString& text);

// The text without the characters XML 1.0 cannot hold (control characters,
// lone surrogates, U+FFFE and U+FFFF), so that a saved file always loads.
wxString xmlStorableText(const wxString& text);

// Appends one child element per setting, in key order, each holding its value
// as text (an empty element for an empty value). Keys that cannot be element
// names are left out.
void writeSettingsXml(wxXmlNode* element, const JobSettings& settings);
// The settings held by the element's child elements: the name is the key, the
// first text or CDATA child the value (empty without one). Other kinds of
// children are ignored; of a repeated name the first one counts.
JobSettings readSettingsXml(const wxXmlNode* element);
