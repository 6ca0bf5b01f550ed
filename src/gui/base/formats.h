// SPDX-License-Identifier: GPL-3.0-or-later
// The image formats the input queue opens, and the file dialogs over them:
// the queue's own dialog and the image job's file picker offer the same.
#pragma once

#include <string>
#include <vector>

#include <wx/string.h>

// Per format its lower-case extensions, in the formats' order.
std::vector<std::vector<std::string>> inputFormatExtensions();
// Per format its name with its patterns, such as "PNG (*.png)".
std::vector<wxString> inputFormatNames();
// The name of the image format that a file of the lower-case extension
// holds when the queue does not open that format ("HEIC", "WebP"); empty for
// a format it opens and for what is no image format (a text, a sidecar).
std::string unopenedImageFormat(const std::string& extension);
// The patterns of a file dialog for the extension, in both letter cases,
// since the dialogs of this toolkit match case-sensitively.
std::string fileDialogPatterns(const std::string& extension);
// The wildcard of a file dialog: an entry per format, each pattern made as
// above; with the summaries, first "All images" and "All files".
std::string openImageFileWildcard(bool withSummaries);
