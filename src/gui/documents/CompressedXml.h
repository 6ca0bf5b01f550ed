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

// True only when the document, the compressing stream and the output stream
// all succeeded.
bool saveCompressedXml(const wxXmlDocument& document, wxOutputStream& out);
bool saveCompressedXmlFile(const wxXmlDocument& document, const std::string& path, std::string* error = nullptr);

// Accepts zlib or gzip data within the limits. Whitespace-only text nodes are
// kept, so readers take element children only. Logs nothing; the document is
// touched only when the whole file was read.
bool loadCompressedXml(const std::string& bytes, wxXmlDocument& document);
bool loadCompressedXml(wxInputStream& in, wxXmlDocument& document);
bool loadCompressedXmlFile(const std::string& path, wxXmlDocument& document);
