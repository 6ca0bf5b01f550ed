// SPDX-License-Identifier: GPL-3.0-or-later
// Numbers as the user reads and types them: in the notation of the user's
// numeric locale, whose decimal separator may be a comma, while the program
// itself keeps the "C" notation for everything it stores and computes.
#pragma once

#include <string>

#include <wx/string.h>

// The decimal separator of the user's numbers (localeDecimalSeparator).
wxUniChar userDecimalSeparator();

// A number written in "C" notation (by a stream imbued with the classic
// locale) as the user reads it: its "." becomes the separator.
wxString inUserNotation(const std::string& cNotation, wxUniChar separator = userDecimalSeparator());

// What a text typed where a number belongs holds, in the notation of the
// separator: decimal digits with at most one separator, a sign in front and
// an exponent after ("nan", "inf" and hexadecimal never count).
struct TypedNumber
{
    // One number, with spaces around it (an empty text is the number 0);
    // the beginning of one still being typed ("-", "1e", the separator); or
    // neither, as "12,5" is where the separator is ".".
    enum Form
    {
        whole,
        beginning,
        other
    };
    Form form = other;
    // The finite number the text begins with, 0 when it begins with none.
    double value = 0.0;
    // The characters of that number, spaces in front included; 0 when none.
    size_t length = 0;
};
TypedNumber readTypedNumber(const wxString& text, wxUniChar separator = userDecimalSeparator());

// Whether the character is a decimal mark of some notation: one after a
// number read in another notation would leave the rest of that number behind.
bool isDecimalMark(wxUniChar c);
