// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/controls/NumberText.h"

#include <cmath>
#include <locale>
#include <sstream>

#include "main/platform.h"

namespace {

bool isDigit(wxUniChar c)
{
    return c >= '0' && c <= '9';
}

bool isSpace(wxUniChar c)
{
    return c == ' ' || c == '\t';
}

// The characters from at that are digits, appended to the number's C text.
size_t takeDigits(const wxString& text, size_t at, std::string& number)
{
    while (at < text.length() && isDigit(text[at])) {
        number += static_cast<char>(text[at].GetValue());
        ++at;
    }
    return at;
}

} // namespace

// The locale is asked once, at the first call; the answer then holds for the rest of the process.
wxUniChar userDecimalSeparator()
{
    static const wxUniChar separator = fromUtf8(localeDecimalSeparator())[0];
    return separator;
}

wxString inUserNotation(const std::string& cNotation, wxUniChar separator)
{
    wxString text = fromUtf8(cNotation);
    text.Replace(".", wxString(separator));
    return text;
}

// Scans once from the left with two texts: scanned takes whatever fits so far, number keeps the
// last stretch that was complete. The value comes from number, the form mostly from where the scan
// stopped. With "." as separator, "12,5" stops at the comma: form other, value 12, length 2.
TypedNumber readTypedNumber(const wxString& text, wxUniChar separator)
{
    const size_t size = text.length();
    size_t at = 0;
    while (at < size && isSpace(text[at])) {
        ++at;
    }
    const size_t start = at;
    // The C text of the longest number from the start, and where it ends.
    std::string number;
    size_t numberEnd = 0;
    std::string scanned;
    if (at < size && (text[at] == '+' || text[at] == '-')) {
        scanned += static_cast<char>(text[at].GetValue());
        ++at;
    }
    const size_t integerStart = at;
    at = takeDigits(text, at, scanned);
    // Digits on either side of the separator are enough: ".5" and "5." are numbers, "." alone is
    // only a beginning.
    bool hasDigits = at > integerStart;
    if (at < size && text[at] == separator) {
        scanned += '.';
        const size_t fractionStart = at + 1;
        at = takeDigits(text, fractionStart, scanned);
        hasDigits = hasDigits || at > fractionStart;
    }
    if (hasDigits) {
        // Kept before the exponent is tried: "1e" still yields 1 with length 1, while the scan
        // goes on to 2, which makes the form a beginning.
        number = scanned;
        numberEnd = at;
        if (at < size && (text[at] == 'e' || text[at] == 'E')) {
            scanned += 'e';
            ++at;
            if (at < size && (text[at] == '+' || text[at] == '-')) {
                scanned += static_cast<char>(text[at].GetValue());
                ++at;
            }
            const size_t exponentStart = at;
            at = takeDigits(text, exponentStart, scanned);
            if (at > exponentStart) {
                number = scanned;
                numberEnd = at;
            }
        }
    }

    TypedNumber read;
    bool finite = true;
    if (numberEnd > 0) {
        std::istringstream in(number);
        in.imbue(std::locale::classic());
        double value = 0.0;
        in >> value;
        // A number too large for a double, such as "1e999", gets neither value nor length, and its
        // form stays other.
        finite = !in.fail() && std::isfinite(value);
        if (finite) {
            read.value = value;
            read.length = numberEnd;
        }
    }
    size_t end = at;
    while (end < size && isSpace(text[end])) {
        ++end;
    }
    if (start == size) {
        read.form = TypedNumber::whole;
    } else if (end == size && finite) {
        // Only spaces and tabs may follow what was scanned: "12 " is whole, while "1 2" stays
        // other with the value 1.
        read.form = numberEnd == at ? TypedNumber::whole : TypedNumber::beginning;
    }
    return read;
}

bool isDecimalMark(wxUniChar c)
{
    return c == '.' || c == ',' || c == userDecimalSeparator();
}
