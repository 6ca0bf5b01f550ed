#include "gui/documents/CompressedXml.h"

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
    bool withinLimits(const std::string& xml)
    {
        size_t pos = 0;
        while (pos < xml.size()) {
            const size_t open = xml.find('<', pos);
            if (!addText(xml, pos, open == std::string::npos ? xml.size() : open)) {
                return false;
            }
            if (open == std::string::npos) {
                return true;
            }
            pos = markup(xml, open);
            if (pos == std::string::npos) {
                return false;
            }
        }
        return true;
    }

private:
    // Beyond this, the pieces of all texts times their lengths take the
    // parser more than about a quarter of a second.
    static constexpr double maxTextWork = 1 << 30;

    bool addNode() { return ++m_nodes <= maxXmlNodes; }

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
        return addNode() && length <= maxXmlTextRun && m_text <= maxXmlTextBytes && m_textWork <= maxTextWork;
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
                    if (!addNode() || end - valueStart > maxXmlTextRun || m_text > maxXmlTextBytes) {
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

bool loadCompressedXml(const std::string& bytes, wxXmlDocument& document)
{
    wxLogNull noLog;
    std::string xml;
    {
        wxMemoryInputStream compressed(bytes.data(), bytes.size());
        wxZlibInputStream zlib(compressed, wxZLIB_AUTO);
        if (!readAtMost(zlib, maxInflatedXmlBytes, xml)) {
            return false;
        }
    }
    if (!TreeCost().withinLimits(xml)) {
        return false;
    }
    wxMemoryInputStream text(xml.data(), xml.size());
    wxXmlDocument parsed;
    if (!parsed.Load(text, "UTF-8", wxXMLDOC_KEEP_WHITESPACE_NODES) || parsed.GetRoot() == nullptr) {
        return false;
    }
    // Handed over rather than copied: the toolkit copies a tree in quadratic
    // time over the siblings.
    document.SetVersion(parsed.GetVersion());
    document.SetFileEncoding(parsed.GetFileEncoding());
    document.SetRoot(parsed.DetachRoot());
    return true;
}

bool loadCompressedXml(wxInputStream& in, wxXmlDocument& document)
{
    std::string bytes;
    {
        wxLogNull noLog;
        if (!readAtMost(in, maxCompressedXmlBytes, bytes)) {
            return false;
        }
    }
    return loadCompressedXml(bytes, document);
}

bool loadCompressedXmlFile(const std::string& path, wxXmlDocument& document)
{
    // Only a regular file: opening a FIFO would block.
    if (!isRegularFile(path)) {
        return false;
    }
    wxLogNull noLog;
    wxFFileInputStream in(fromUtf8(path));
    return in.IsOk() && loadCompressedXml(in, document);
}
