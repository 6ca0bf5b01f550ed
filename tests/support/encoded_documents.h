// SPDX-License-Identifier: GPL-3.0-or-later
// Document files as the readers meet them: text compressed as the program's
// files are, in any of the encodings an XML parser honours, and documents
// whose markup only a parser that decodes them sees.
#pragma once

#include <string>

#include <wx/mstream.h>
#include <wx/zstream.h>

// The text compressed as zlib (or, with wxZLIB_GZIP, gzip) data.
inline std::string compress(const std::string& text, int flags = wxZLIB_ZLIB)
{
    wxMemoryOutputStream out;
    {
        wxZlibOutputStream zlib(out, -1, flags);
        zlib.Write(text.data(), text.size());
        zlib.Close();
    }
    std::string bytes(out.GetLength(), '\0');
    out.CopyTo(&bytes[0], bytes.size());
    return bytes;
}

enum class TextEncoding
{
    utf8,
    utf16le,
    utf16be,
    utf32le,
    utf32be,
    // One byte a character: only characters below 256.
    latin1
};

// The characters (code points of the text, none a surrogate) as bytes.
inline std::string encodeText(const std::u32string& text, TextEncoding encoding)
{
    std::string bytes;
    const auto put = [&bytes](char32_t unit, int size, bool bigEndian) {
        for (int i = 0; i < size; ++i) {
            const int shift = 8 * (bigEndian ? size - 1 - i : i);
            bytes += static_cast<char>((unit >> shift) & 0xFF);
        }
    };
    for (const char32_t c : text) {
        switch (encoding) {
        case TextEncoding::utf8:
            if (c < 0x80) {
                bytes += static_cast<char>(c);
            } else if (c < 0x800) {
                bytes += static_cast<char>(0xC0 | (c >> 6));
                bytes += static_cast<char>(0x80 | (c & 0x3F));
            } else if (c < 0x10000) {
                bytes += static_cast<char>(0xE0 | (c >> 12));
                bytes += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
                bytes += static_cast<char>(0x80 | (c & 0x3F));
            } else {
                bytes += static_cast<char>(0xF0 | (c >> 18));
                bytes += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
                bytes += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
                bytes += static_cast<char>(0x80 | (c & 0x3F));
            }
            break;
        case TextEncoding::utf16le:
        case TextEncoding::utf16be:
            if (c >= 0x10000) {
                put(0xD800 + ((c - 0x10000) >> 10), 2, encoding == TextEncoding::utf16be);
                put(0xDC00 + ((c - 0x10000) & 0x3FF), 2, encoding == TextEncoding::utf16be);
            } else {
                put(c, 2, encoding == TextEncoding::utf16be);
            }
            break;
        case TextEncoding::utf32le:
        case TextEncoding::utf32be:
            put(c, 4, encoding == TextEncoding::utf32be);
            break;
        case TextEncoding::latin1:
            bytes += static_cast<char>(c);
            break;
        }
    }
    return bytes;
}

inline std::u32string asciiText(const std::string& text)
{
    return std::u32string(text.begin(), text.end());
}

// A well-formed document of the root holding one resize job whose "width"
// nests depth elements, in UTF-16 or UTF-32 (with its byte-order mark when
// marked, with an XML declaration of the name when declared is given), built
// so that a check that reads its bytes as ASCII sees hardly any nesting:
// between the levels stand characters whose two low bytes read "<" and a
// quote, a quote and ">" (a start tag whose attribute value hides thousands
// of levels), and "</" (an end tag), each text to the parser.
inline std::string hiddenlyNested(const std::string& root, size_t depth, TextEncoding encoding, bool marked = true,
                                  const char* declared = nullptr)
{
    const bool bigEndian = encoding == TextEncoding::utf16be || encoding == TextEncoding::utf32be;
    // The character whose bytes are these two, first byte first, beside
    // the zero bytes of a wider unit.
    const auto bytesAs = [bigEndian](unsigned char first, unsigned char second) {
        return static_cast<char32_t>(bigEndian ? (first << 8) | second : (second << 8) | first);
    };
    const char32_t startsTagAndQuote = bytesAs('<', '"');
    const char32_t endsQuoteAndTag = bytesAs('"', '>');
    const char32_t startsEndTag = bytesAs('<', '/');
    // Each hidden run stays within the length one attribute value may have.
    const size_t levelsPerRun = 8000;
    const auto hidden = [&](const std::u32string& tag) {
        std::u32string text;
        for (size_t done = 0; done < depth; done += levelsPerRun) {
            text += startsTagAndQuote;
            for (size_t i = done; i < depth && i < done + levelsPerRun; ++i) {
                text += tag;
            }
            text += endsQuoteAndTag;
            text += startsEndTag;
            text += U'>';
        }
        return text;
    };
    std::u32string text = marked ? U"\uFEFF" : U"";
    if (declared != nullptr) {
        text += asciiText(std::string("<?xml version=\"1.0\" encoding=\"") + declared + "\"?>");
    }
    text += U"<" + asciiText(root) + U"><jobs><job type=\"resize\"><width>" + hidden(U"<a>") + hidden(U"</a>") +
            U"</width></job></jobs></" + asciiText(root) + U">";
    return encodeText(text, encoding);
}

// The same in UTF-16 of the byte order, marked.
inline std::string hiddenlyNestedUtf16(const std::string& root, size_t depth, bool bigEndian)
{
    return hiddenlyNested(root, depth, bigEndian ? TextEncoding::utf16be : TextEncoding::utf16le);
}
