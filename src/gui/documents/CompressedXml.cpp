// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/documents/CompressedXml.h"

#include <cctype>
#include <memory>

#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/wfstream.h>
#include <wx/xml/xml.h>
#include <wx/zstream.h>

#include "main/platform.h"
#include "main/safe_file.h"

namespace {

bool readAtMost(wxInputStream& in, size_t limit, std::string& bytes)
{
    char buffer[65536];
    while (true) {
        in.Read(buffer, sizeof buffer);
        const size_t n = in.LastRead();
        bytes.append(buffer, n);
        if (bytes.size() > limit) {
            return false;
        }
        if (n == 0 || !in.IsOk()) {
            return in.GetLastError() == wxSTREAM_EOF;
        }
    }
}

bool startsWith(const std::string& text, size_t pos, const char* prefix)
{
    return text.compare(pos, std::char_traits<char>::length(prefix), prefix) == 0;
}

bool isXmlSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool sameLettersIgnoringCase(const std::string& text, const char* ascii)
{
    const size_t length = std::char_traits<char>::length(ascii);
    if (text.size() != length) {
        return false;
    }
    for (size_t i = 0; i < length; ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(ascii[i]))) {
            return false;
        }
    }
    return true;
}

// Whether the bytes are well-formed UTF-8: each sequence complete, as short
// as its character allows, and neither a surrogate nor beyond U+10FFFF. A
// decoder that took an overlong form of "<" for "<" would see markup where
// the measure below sees text.
bool isWellFormedUtf8(const std::string& text)
{
    for (size_t i = 0; i < text.size();) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        // The length of the sequence and the range of its second byte.
        size_t length = 0;
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            low = lead == 0xE0 ? 0xA0 : low;
            high = lead == 0xED ? 0x9F : high;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            low = lead == 0xF0 ? 0x90 : low;
            high = lead == 0xF4 ? 0x8F : high;
        } else {
            return false;
        }
        if (text.size() - i < length) {
            return false;
        }
        for (size_t k = 1; k < length; ++k) {
            const unsigned char next = static_cast<unsigned char>(text[i + k]);
            if (next < (k == 1 ? low : 0x80) || next > (k == 1 ? high : 0xBF)) {
                return false;
            }
        }
        i += length;
    }
    return true;
}

// Whether the parser reads the text as UTF-8, the encoding every file of
// ours is written in, so that the measure of the tree's cost, taken on the
// bytes, sees the markup the parser sees. The parser honours a byte-order
// mark and a declared encoding, and in another encoding other bytes make the
// markup: UTF-16 text can hide a million levels of nesting, or a DOCTYPE,
// from that measure. So any other encoding is refused unread, and so are
// bytes that are not UTF-8 at all.
bool readsAsUtf8(const std::string& xml)
{
    // No character of a document is NUL, and every other encoding the
    // parser knows without a declaration (UTF-16, UTF-32, with or without a
    // byte-order mark) writes the markup with NUL bytes.
    if (xml.find('\0') != std::string::npos || startsWith(xml, 0, "\xFE\xFF") || startsWith(xml, 0, "\xFF\xFE") ||
        !isWellFormedUtf8(xml)) {
        return false;
    }
    const size_t start = startsWith(xml, 0, "\xEF\xBB\xBF") ? 3 : 0;
    if (!startsWith(xml, start, "<?xml") || xml.size() <= start + 5 || !isXmlSpace(xml[start + 5])) {
        return true;
    }
    // The declaration may name no encoding, or UTF-8 in any case, or the
    // parser's own name of ASCII, whose bytes read the same; a mark of UTF-8
    // before a declaration of another gives way to the declaration.
    const std::string declaration = xml.substr(start, xml.find("?>", start) - start);
    for (size_t at = declaration.find("encoding"); at != std::string::npos;
         at = declaration.find("encoding", at + 1)) {
        size_t i = at + 8;
        while (i < declaration.size() && isXmlSpace(declaration[i])) {
            ++i;
        }
        if (i >= declaration.size() || declaration[i] != '=') {
            return false;
        }
        ++i;
        while (i < declaration.size() && isXmlSpace(declaration[i])) {
            ++i;
        }
        const char quote = i < declaration.size() ? declaration[i] : '\0';
        const size_t close = quote == '"' || quote == '\'' ? declaration.find(quote, i + 1) : std::string::npos;
        if (close == std::string::npos) {
            return false;
        }
        const std::string name = declaration.substr(i + 1, close - i - 1);
        if (!sameLettersIgnoringCase(name, "UTF-8") && !sameLettersIgnoringCase(name, "US-ASCII")) {
            return false;
        }
    }
    return true;
}

// What parsing the text will cost, measured on the text before the toolkit's
// parser builds its tree: the parser frees the tree recursively (a deeply
// nested file would exhaust the stack), keeps every node with its text in
// wide characters, and appends each piece of a text (pieces end at line
// breaks and references) to all of the text before it, so one text costs its
// pieces times its length. Markup is tokenised as the parser does for any
// well-formed prefix; declarations (DOCTYPE with its entities) never occur in
// our files.
class TreeCost
{
public:
    // none, or why the text is not parsed.
    DocumentError measure(const std::string& xml)
    {
        size_t pos = 0;
        while (pos < xml.size()) {
            const size_t open = xml.find('<', pos);
            if (!addText(xml, pos, open == std::string::npos ? xml.size() : open)) {
                return DocumentError::tooLarge;
            }
            if (open == std::string::npos) {
                return DocumentError::none;
            }
            pos = markup(xml, open);
            if (pos == std::string::npos) {
                return m_overLimit ? DocumentError::tooLarge : DocumentError::damaged;
            }
        }
        return DocumentError::none;
    }

private:
    // Beyond this, the pieces of all texts times their lengths take the
    // parser more than about a quarter of a second.
    static constexpr double maxTextWork = 1 << 30;

    // Each false sets m_overLimit.
    bool withinLimit(bool within)
    {
        m_overLimit = m_overLimit || !within;
        return within;
    }

    bool addNode() { return withinLimit(++m_nodes <= maxXmlNodes); }

    bool addText(const std::string& xml, size_t begin, size_t end)
    {
        if (begin >= end) {
            return true;
        }
        const size_t length = end - begin;
        size_t pieces = 1;
        for (size_t i = begin; i < end; ++i) {
            pieces += xml[i] == '\n' || xml[i] == '&';
        }
        m_text += length;
        m_textWork += static_cast<double>(pieces) * static_cast<double>(length);
        return addNode() &&
               withinLimit(length <= maxXmlTextRun && m_text <= maxXmlTextBytes && m_textWork <= maxTextWork);
    }

    // Measures the markup at pos; returns the position after it, npos when
    // it is unfinished or over a limit.
    size_t markup(const std::string& xml, size_t pos)
    {
        const char* close = nullptr;
        size_t skip = 0;
        if (startsWith(xml, pos, "<!--")) {
            close = "-->";
            skip = 4;
        } else if (startsWith(xml, pos, "<![CDATA[")) {
            close = "]]>";
            skip = 9;
        } else if (startsWith(xml, pos, "<?")) {
            close = "?>";
            skip = 2;
        } else if (startsWith(xml, pos, "<!")) {
            return std::string::npos;
        }
        if (close != nullptr) {
            const size_t end = xml.find(close, pos + skip);
            if (end == std::string::npos || !addText(xml, pos + skip, end) || !addNode()) {
                return std::string::npos;
            }
            return end + std::char_traits<char>::length(close);
        }
        const bool endTag = startsWith(xml, pos, "</");
        size_t end = pos + 1;
        char quote = 0;
        size_t valueStart = 0;
        for (; end < xml.size(); ++end) {
            const char c = xml[end];
            if (quote != 0) {
                if (c == quote) {
                    quote = 0;
                    // An attribute's value comes in one piece.
                    m_text += end - valueStart;
                    if (!addNode() || !withinLimit(end - valueStart <= maxXmlTextRun && m_text <= maxXmlTextBytes)) {
                        return std::string::npos;
                    }
                }
            } else if (c == '"' || c == '\'') {
                quote = c;
                valueStart = end + 1;
            } else if (c == '>') {
                break;
            }
        }
        if (end == xml.size()) {
            return std::string::npos;
        }
        if (endTag) {
            --m_depth;
        } else if (!addNode() || (xml[end - 1] != '/' && ++m_depth > maxXmlDepth)) {
            return std::string::npos;
        }
        return end + 1;
    }

    int m_depth = 0;
    bool m_overLimit = false;
    size_t m_nodes = 0;
    size_t m_text = 0;
    double m_textWork = 0.0;
};

} // namespace

bool saveCompressedXml(const wxXmlDocument& document, wxOutputStream& out)
{
    // A failed write is reported by the result, not by the toolkit's log.
    wxLogNull noLog;
    wxZlibOutputStream zlib(out, -1, wxZLIB_ZLIB);
    const bool saved = document.Save(zlib, 2);
    const bool closed = zlib.Close();
    return saved && closed && out.GetLastError() == wxSTREAM_NO_ERROR;
}

bool saveCompressedXmlFile(const wxXmlDocument& document, const std::string& path, std::string* error)
{
    return writeFileAtomically(
        path, [&document](wxOutputStream& out) { return saveCompressedXml(document, out); }, error);
}

bool loadCompressedXml(const std::string& bytes, wxXmlDocument& document, DocumentError* error)
{
    const auto fail = [error](DocumentError why) {
        if (error != nullptr) {
            *error = why;
        }
        return false;
    };
    wxLogNull noLog;
    std::string xml;
    {
        wxMemoryInputStream compressed(bytes.data(), bytes.size());
        wxZlibInputStream zlib(compressed, wxZLIB_AUTO);
        if (!readAtMost(zlib, maxInflatedXmlBytes, xml)) {
            return fail(xml.size() > maxInflatedXmlBytes ? DocumentError::tooLarge : DocumentError::damaged);
        }
    }
    if (!readsAsUtf8(xml)) {
        return fail(DocumentError::notUtf8);
    }
    const DocumentError cost = TreeCost().measure(xml);
    if (cost != DocumentError::none) {
        return fail(cost);
    }
    wxMemoryInputStream text(xml.data(), xml.size());
    wxXmlDocument parsed;
    if (!parsed.Load(text, "UTF-8", wxXMLDOC_KEEP_WHITESPACE_NODES) || parsed.GetRoot() == nullptr) {
        return fail(DocumentError::damaged);
    }
    // Handed over rather than copied: the toolkit copies a tree in quadratic
    // time over the siblings.
    document.SetVersion(parsed.GetVersion());
    document.SetFileEncoding(parsed.GetFileEncoding());
    document.SetRoot(parsed.DetachRoot());
    return true;
}

bool loadCompressedXml(wxInputStream& in, wxXmlDocument& document, DocumentError* error)
{
    std::string bytes;
    {
        wxLogNull noLog;
        if (!readAtMost(in, maxCompressedXmlBytes, bytes)) {
            if (error != nullptr) {
                *error = bytes.size() > maxCompressedXmlBytes ? DocumentError::tooLarge : DocumentError::damaged;
            }
            return false;
        }
    }
    return loadCompressedXml(bytes, document, error);
}

bool loadCompressedXmlFile(const std::string& path, wxXmlDocument& document, DocumentError* error)
{
    // Only a regular file: opening a FIFO would block.
    wxLogNull noLog;
    std::unique_ptr<wxFFileInputStream> in(isRegularFile(path) ? new wxFFileInputStream(fromUtf8(path)) : nullptr);
    if (!in || !in->IsOk()) {
        if (error != nullptr) {
            *error = DocumentError::damaged;
        }
        return false;
    }
    return loadCompressedXml(*in, document, error);
}
