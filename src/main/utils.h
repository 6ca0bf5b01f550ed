// Small functions shared by every subsystem: resource files, GUI pictures for
// the screen's scale, locale-independent numbers and a few text helpers.
#pragma once

#include <string>
#include <vector>

#include <wx/bitmap.h>
#include <wx/string.h>

class wxWindow;

// Full path of a file of the resources folder. With check, a missing file, or
// one whose SHA-256 digest differs from the expected one, ends the program
// with the fatal error "Invalid resource".
std::string resourcePath(const std::string& name, bool check = true,
                         const std::string& expectedDigest = std::string());

wxBitmap loadBitmap(const wxString& path, wxBitmapType type, wxWindow* window);
wxBitmap loadScaledBitmap(const wxString& path, wxBitmapType type, double scale);
// A PNG of the resources folder ("bitmaps/...") at the window's scale.
wxBitmap loadResourceBitmap(const std::string& name, wxWindow* window);

// A 96-DPI length in pixels of the window's screen.
int dipToPixels(int value, wxWindow* window);

// Numbers as text and back in the "C" locale, whatever the user's locale.
std::string toString(double value);
double toDouble(const std::string& text);

// Pieces of the text between delimiters; empty pieces are dropped.
std::vector<std::string> split(const std::string& text, char delimiter);

double clamp(double value, double low, double high);
double radiansToDegrees(double radians);
void replaceAll(std::string& text, const std::string& from, const std::string& to);
std::string urlEncode(const std::string& text);
