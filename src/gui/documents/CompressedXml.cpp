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

// The toolkit's parser builds the whole tree and frees it recursively, so a
// deeply nested file would exhaust the stack: the depth is measured on the
// text first. Markup is tokenised as the parser does for any well-formed
// prefix; declarations (DOCTYPE with its entities) never occur in our files.
bool withinDepth(const std::string& xml, int limit)
{
    int depth = 0;
    size_t pos = 0;
    while ((pos = xml.find('<', pos)) != std::string::npos) {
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
            return false;
        }
        if (close != nullptr) {
            const size_t end = xml.find(close, pos + skip);
            if (end == std::string::npos) {
                return false;
            }
            pos = end + std::char_traits<char>::length(close);
            continue;
        }
        const bool endTag = startsWith(xml, pos, "</");
        size_t end = pos + 1;
        char quote = 0;
        for (; end < xml.size(); ++end) {
            const char c = xml[end];
            if (quote != 0) {
                if (c == quote) {
                    quote = 0;
                }
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '>') {
                break;
            }
        }
        if (end == xml.size()) {
            return false;
        }
        if (endTag) {
            --depth;
        } else if (xml[end - 1] != '/' && ++depth > limit) {
            return false;
        }
        pos = end + 1;
    }
    return true;
}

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
    if (!withinDepth(xml, maxXmlDepth)) {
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
