// The program's document files (job lists, presets, workspaces, recovery
// files): XML 1.0 in UTF-8, indented by 2, in a zlib stream. Reading is
// hardened and all-or-nothing; writing replaces the file atomically.
#pragma once

#include <string>

class wxInputStream;
class wxOutputStream;
class wxXmlDocument;

// Limits of a document that is read: its compressed and inflated sizes and
// the depth of its elements.
const size_t maxCompressedXmlBytes = 64 * 1024 * 1024;
const size_t maxInflatedXmlBytes = 64 * 1024 * 1024;
const int maxXmlDepth = 64;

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
