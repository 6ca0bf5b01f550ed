// SPDX-License-Identifier: GPL-3.0-or-later
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include <wx/mstream.h>

#include "gui/documents/CompressedXml.h"
#include "gui/documents/JobListFile.h"
#include "gui/documents/WorkspaceDocument.h"
#include "support/document_test_support.h"
#include "support/fixtures.h"

namespace {

// The levels of nesting that end the toolkit's parser, several times over.
const size_t levelsBeyondTheParser = 300000;

// The two marks are put in at different stages by shapedDocument. The own mark joins the text
// before encoding, so UTF-16LE turns it into FF FE, while the utf8 mark goes before the finished
// bytes and so can contradict the encoding behind it.
enum class Mark
{
    none,
    // U+FEFF in the document's own encoding.
    own,
    // The three bytes of UTF-8's mark, whatever the encoding.
    utf8
};

// Selects the XML that follows the declaration. The doctype and oneJob bodies share one build path
// in shapedDocument, and hiddenNesting leaves it at once for a helper of its own.
enum class Body
{
    oneJob,
    // An internal subset declaring an entity that the job's setting uses.
    doctype,
    // Nested levelsBeyondTheParser deep by hiddenlyNested. Of the marks only own is passed on to
    // it, and settingBytes and width play no part, so a row with this body leaves those at their
    // defaults.
    hiddenNesting
};

// One row of the test's table: how to build a document, and the one result that all the readers
// must give for it.
struct EncodedShape
{
    EncodedShape(const char* name, TextEncoding encoding, Mark mark, const char* declared, Body body,
                 DocumentError error, std::string settingBytes = std::string(), const char* width = "10 \xC3\xA9")
        : name(name), encoding(encoding), mark(mark), declared(declared), body(body), error(error),
          settingBytes(std::move(settingBytes)), width(width)
    {
    }

    // Used only in the trace of a failure, to tell the rows apart.
    const char* name;
    TextEncoding encoding;
    Mark mark;
    // The declared encoding, or none.
    const char* declared;
    Body body;
    // With none the document must load. Any other value means that each reader must fail with
    // exactly this error, not just with some error.
    DocumentError error;
    // Bytes that stand in the setting's text in place of its encoded
    // "\u00e9", or none; and the setting as read, in UTF-8.
    std::string settingBytes;
    const char* width;
};

// The document of the root in the shape: its text, encoded and marked.
std::string shapedDocument(const EncodedShape& shape, const std::string& root)
{
    // Returns before the text below is built, since the helper adds the mark and the declaration
    // itself.
    if (shape.body == Body::hiddenNesting) {
        return hiddenlyNested(root, levelsBeyondTheParser, shape.encoding, shape.mark == Mark::own, shape.declared);
    }
    std::u32string text;
    // Must be the first character, ahead of the declaration, to count as a byte order mark.
    if (shape.mark == Mark::own) {
        text += U'\uFEFF';
    }
    // A null encoding leaves out the whole XML declaration, not only its encoding attribute, so
    // the reader has nothing but the bytes to go by.
    if (shape.declared != nullptr) {
        text += asciiText(std::string("<?xml version=\"1.0\" encoding=\"") + shape.declared + "\"?>\n");
    }
    // The one character beyond ASCII makes the encodings differ in bytes: it is E9 in ISO-8859-1
    // and C3 A9 in UTF-8. Without it a Latin-1 document would be valid UTF-8 apart from its
    // declaration.
    std::u32string setting = U"<width>10 \u00e9</width>";
    // The entity takes the place of the accented character, so a doctype row must leave
    // settingBytes empty: the search below would find nothing, and replace would throw.
    if (shape.body == Body::doctype) {
        text += asciiText("<!DOCTYPE " + root + " [<!ENTITY a \"10\">]>");
        setting = U"<width>&a;</width>";
    }
    text += asciiText("<" + root + "><jobs><job type=\"resize\">") + setting + asciiText("</job></jobs></" + root + ">");
    std::string bytes = encodeText(text, shape.encoding);
    // The swap is made after encoding, because the bytes wanted may be impossible to produce by
    // encoding any character. For example, C3 A9 becomes a lone E9, which UTF-8 does not allow
    // there. The rest of the text is ASCII, so the first match is the setting's character.
    if (!shape.settingBytes.empty()) {
        const std::string replaced = encodeText(U"\u00e9", shape.encoding);
        bytes.replace(bytes.find(replaced), replaced.size(), shape.settingBytes);
    }
    return (shape.mark == Mark::utf8 ? "\xEF\xBB\xBF" : "") + bytes;
}

} // namespace

// Each shape goes through the stream reader, the job list file and the workspace file. The order
// of the checks shows in the errors: a DOCTYPE in UTF-8 is damaged, but the same DOCTYPE in UTF-16
// must give notUtf8, as must nesting that the parser could not survive.
TEST(DocumentEncodings, EveryReaderRefusesADocumentNotInUtf8BeforeItIsParsed)
{
    using E = TextEncoding;
    const DocumentError notUtf8 = DocumentError::notUtf8;
    const EncodedShape shapes[] = {
        {"UTF-16LE, marked", E::utf16le, Mark::own, nullptr, Body::oneJob, notUtf8},
        {"UTF-16LE, declared", E::utf16le, Mark::none, "UTF-16", Body::oneJob, notUtf8},
        {"UTF-16BE, marked and declared", E::utf16be, Mark::own, "UTF-16", Body::oneJob, notUtf8},
        {"UTF-16BE, neither marked nor declared", E::utf16be, Mark::none, nullptr, Body::oneJob, notUtf8},
        {"UTF-16LE, marked, declared UTF-8", E::utf16le, Mark::own, "UTF-8", Body::oneJob, notUtf8},
        {"UTF-32LE, marked", E::utf32le, Mark::own, nullptr, Body::oneJob, notUtf8},
        {"UTF-32BE, declared", E::utf32be, Mark::none, "UTF-32", Body::oneJob, notUtf8},
        {"ISO-8859-1, declared", E::latin1, Mark::none, "ISO-8859-1", Body::oneJob, notUtf8},
        {"ISO-8859-2, declared", E::latin1, Mark::none, "iso-8859-2", Body::oneJob, notUtf8},
        {"UTF-8's mark, declared ISO-8859-1", E::latin1, Mark::utf8, "ISO-8859-1", Body::oneJob, notUtf8},
        {"declared in a name only the toolkit maps", E::latin1, Mark::none, "KOI8-R", Body::oneJob, notUtf8},
        {"UTF-8 declared without its hyphen", E::utf8, Mark::none, "UTF8", Body::oneJob, notUtf8},
        {"UTF-16LE with a DOCTYPE", E::utf16le, Mark::own, nullptr, Body::doctype, notUtf8},
        {"UTF-16LE nested beyond the parser", E::utf16le, Mark::own, nullptr, Body::hiddenNesting, notUtf8},
        {"UTF-16BE nested beyond the parser", E::utf16be, Mark::own, nullptr, Body::hiddenNesting, notUtf8},
        {"UTF-16LE nested, declared, unmarked", E::utf16le, Mark::none, "UTF-16", Body::hiddenNesting, notUtf8},
        {"UTF-16BE nested, neither marked nor declared", E::utf16be, Mark::none, nullptr, Body::hiddenNesting,
         notUtf8},
        {"UTF-32LE nested, marked", E::utf32le, Mark::own, nullptr, Body::hiddenNesting, notUtf8},
        {"UTF-32BE nested, declared", E::utf32be, Mark::none, "UTF-32", Body::hiddenNesting, notUtf8},
        // Bytes that are no UTF-8 at all, even where the parser would refuse them.
        {"a byte of ISO-8859-1, undeclared", E::utf8, Mark::none, nullptr, Body::oneJob, notUtf8, "\xE9"},
        {"a lone continuation byte", E::utf8, Mark::none, "UTF-8", Body::oneJob, notUtf8, "\x80"},
        {"an overlong \"<\"", E::utf8, Mark::none, nullptr, Body::oneJob, notUtf8, "\xC0\xBC"},
        {"an overlong \"/\" in three bytes", E::utf8, Mark::none, nullptr, Body::oneJob, notUtf8, "\xE0\x80\xAF"},
        {"a surrogate", E::utf8, Mark::none, nullptr, Body::oneJob, notUtf8, "\xED\xA0\x80"},
        {"beyond U+10FFFF", E::utf8, Mark::none, nullptr, Body::oneJob, notUtf8, "\xF4\x90\x80\x80"},
        {"a sequence cut short", E::utf8, Mark::none, nullptr, Body::oneJob, notUtf8, "\xE2\x82"},
        {"a NUL", E::utf8, Mark::none, nullptr, Body::oneJob, notUtf8, std::string("x\0y", 3)},
        // UTF-8 is still read, and judged; so is ASCII, whose bytes read the same.
        {"UTF-8", E::utf8, Mark::none, "UTF-8", Body::oneJob, DocumentError::none},
        {"UTF-8, marked, declared in small letters", E::utf8, Mark::utf8, "utf-8", Body::oneJob, DocumentError::none},
        {"UTF-8 in four bytes", E::utf8, Mark::none, nullptr, Body::oneJob, DocumentError::none, "\xF0\x9F\x93\xB7",
         "10 \xF0\x9F\x93\xB7"},
        {"US-ASCII, declared", E::utf8, Mark::none, "US-ASCII", Body::oneJob, DocumentError::none, "&#233;"},
        {"UTF-8's mark, declared us-ascii", E::utf8, Mark::utf8, "us-ascii", Body::oneJob, DocumentError::none,
         "&#233;"},
        {"US-ASCII, declared, holding a character beyond it", E::utf8, Mark::none, "US-ASCII", Body::oneJob,
         DocumentError::damaged},
        {"UTF-8 with a DOCTYPE", E::utf8, Mark::none, nullptr, Body::doctype, DocumentError::damaged},
    };
    TempDir dir;
    for (const EncodedShape& shape : shapes) {
        // The encoding is judged on the inflated text, so the result may not depend on which
        // wrapper held it.
        for (const int wrapping : {wxZLIB_ZLIB, wxZLIB_GZIP}) {
            SCOPED_TRACE(std::string(shape.name) + (wrapping == wxZLIB_GZIP ? " in gzip" : " in zlib"));
            // The readers expect different root elements, so the same shape is built twice. With
            // the wrong root a good document would be refused as damaged, and the rows that must
            // load would fail.
            const std::string jobList = compress(shapedDocument(shape, "preset"), wrapping);
            const std::string workspace = compress(shapedDocument(shape, "workspace"), wrapping);
            writeTextFile(dir.file("list.qrj"), jobList);
            writeTextFile(dir.file("space.qrs"), workspace);

            // All three readers start from an error of none, so a row that loads also shows that
            // success leaves the error at none.
            std::vector<JobDescription> streamed;
            DocumentError streamedError = DocumentError::none;
            wxMemoryInputStream in(jobList.data(), jobList.size());
            EXPECT_EQ(readJobList(in, streamed, &streamedError), shape.error == DocumentError::none);
            EXPECT_EQ(streamedError, shape.error);

            std::vector<JobDescription> loaded;
            DocumentError loadedError = DocumentError::none;
            EXPECT_EQ(loadJobListFile(dir.file("list.qrj"), loaded, &loadedError), shape.error == DocumentError::none);
            EXPECT_EQ(loadedError, shape.error);

            WorkspaceDocument opened;
            DocumentError openedError = DocumentError::none;
            EXPECT_EQ(opened.load(dir.file("space.qrs"), &openedError), shape.error == DocumentError::none);
            EXPECT_EQ(openedError, shape.error);
            if (shape.error == DocumentError::none) {
                ASSERT_EQ(loaded.size(), 1u);
                // The lookup gives null for a missing setting, so this has to stop the test before
                // the next line dereferences it.
                ASSERT_NE(loaded[0].settings.find("width"), nullptr);
                EXPECT_EQ(*loaded[0].settings.find("width"), wxString::FromUTF8(shape.width));
                EXPECT_EQ(opened.jobs.size(), 1u);
            }
        }
    }
    // The second argument must not show up in the text for notUtf8, which has wording of its own.
    EXPECT_EQ(documentErrorText(DocumentError::notUtf8, "damaged"), "The file is not in UTF-8");
}
