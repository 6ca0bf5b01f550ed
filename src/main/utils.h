// SPDX-License-Identifier: GPL-3.0-or-later
// Small functions shared by every subsystem: resource files,
// locale-independent numbers and a few text helpers.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include <wx/string.h>

// Full path of a file of the resources folder. With check, a missing file, or
// one whose SHA-256 digest differs from the expected one, ends the program
// with the fatal error "Invalid resource", which tells where it looked.
std::string resourcePath(const std::string& name, bool check = true,
                         const std::string& expectedDigest = std::string());
// Reports the error as the log shows errors and ends the process at once
// with exit status 3.
[[noreturn]] void fatalError(const std::string& text);
// Whether a file exists at the path and, with a digest given, has it.
// The SHA-256 digest of the bytes as 64 lower-case hexadecimal characters.
std::string sha256Hex(const std::string& bytes);

// The bytes from the kernel's random source (getrandom), which blocks only
// until the source is first seeded at boot; empty when it fails.
std::string randomBytes(size_t count);

bool isIntactResource(const std::string& path, const std::string& expectedDigest);

// Numbers as text and back in the "C" locale, whatever the user's locale.
std::string toString(double value);
double toDouble(const std::string& text);

// Pieces of the text between delimiters; empty pieces are dropped.
std::vector<std::string> split(const std::string& text, char delimiter);
bool endsWith(const std::string& text, const std::string& ending);

double clamp(double value, double low, double high);
double radiansToDegrees(double radians);
void replaceAll(std::string& text, const std::string& from, const std::string& to);
// Every tag of the list (its whole text, "[name]") replaced by its value in
// one pass: the values put in are never searched, so a value that reads as a
// tag stays as it is.
std::string replaceTags(const std::string& text, const std::vector<std::pair<std::string, std::string>>& tags);
std::string urlEncode(const std::string& text);
