// SPDX-License-Identifier: GPL-3.0-or-later
// The program's document files (job lists, presets, workspaces, recovery
// files): XML 1.0 in UTF-8, indented by 2, in a zlib stream. Reading is
// hardened and all-or-nothing; writing replaces the file atomically.
#pragma once

#include <string>

class wxInputStream;
class wxOutputStream;
class wxXmlDocument;

// Limits of a document that is read: its compressed and inflated sizes, the
// depth of its elements, and what its tree costs once parsed: the nodes
// (elements, attributes, texts and comments), all their text, and the length
// of one text. A file within them costs at most a few hundred MB to parse.
const size_t maxCompressedXmlBytes = 64 * 1024 * 1024;
const size_t maxInflatedXmlBytes = 64 * 1024 * 1024;
const int maxXmlDepth = 64;
const size_t maxXmlNodes = 1000000;
const size_t maxXmlTextBytes = 16 * 1024 * 1024;
const size_t maxXmlTextRun = 64 * 1024;

// Why a document was not read: the limit it goes beyond, or damage.
enum class DocumentError
{
    none,
    // Not a file of its kind, cut short, not well formed, or nested too deep.
    damaged,
    // Text in another encoding than UTF-8 (a byte-order mark or a declaration
    // of another than UTF-8 or US-ASCII), a NUL, or bytes that are not
    // well-formed UTF-8: the limits are judged on UTF-8 alone.
    notUtf8,
    // More bytes, more nodes or more text than the limits above.
    tooLarge,
    // More jobs, or more sets of job settings, than a file may hold (JobListFile.h).
    tooManyJobs,
    tooManyStates,
    // No job of a known type.
    noJobs
};

// True only when the document, the compressing stream and the output stream
// all succeeded.
bool saveCompressedXml(const wxXmlDocument& document, wxOutputStream& out);
bool saveCompressedXmlFile(const wxXmlDocument& document, const std::string& path, std::string* error = nullptr);

// Accepts zlib or gzip data of a UTF-8 document within the limits.
// Whitespace-only text nodes are kept, so readers take element children only.
// Logs nothing; the document is touched only when the whole file was read,
// and error (when given) tells why it was not.
bool loadCompressedXml(const std::string& bytes, wxXmlDocument& document, DocumentError* error = nullptr);
bool loadCompressedXml(wxInputStream& in, wxXmlDocument& document, DocumentError* error = nullptr);
bool loadCompressedXmlFile(const std::string& path, wxXmlDocument& document, DocumentError* error = nullptr);
