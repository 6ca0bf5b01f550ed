// SPDX-License-Identifier: GPL-3.0-or-later
// The workspace file (a main window's queue and job list) as plain values:
// its XML form, its reading rules and the file itself. The queue panel and
// the job list panel describe themselves in these values and take them back,
// so the window never touches the file's elements.
#pragma once

#include <string>
#include <vector>

#include "gui/documents/JobListFile.h"

class wxDateTime;
class wxXmlDocument;
class wxXmlNode;

// One queued image: its full path and whether the queue had it selected.
struct WorkspaceImage
{
    std::string path;
    bool selected = false;

    bool operator==(const WorkspaceImage& other) const { return path == other.path && selected == other.selected; }
};

// The "images" element: one "image" per queued file, in queue order.
void writeImagesElement(wxXmlNode* imagesElement, const std::vector<WorkspaceImage>& images);
// Entries without a path and elements of other names are skipped; any
// "selected" value but "0" counts as selected.
std::vector<WorkspaceImage> readImagesElement(const wxXmlNode* imagesElement);

struct WorkspaceDocument
{
    // The workspace's own file as "meta" records it; empty for a workspace
    // that was never saved.
    std::string path;
    std::vector<WorkspaceImage> images;
    // Overrides are by position in images.
    std::vector<JobDescription> jobs;

    // Root "workspace" holding "meta" (written at the time given), "images"
    // and "jobs".
    void write(wxXmlDocument& document, const wxDateTime& time) const;
    // All or nothing: the root must be "workspace"; the first "images" and
    // the first "jobs" are read when present, "meta" only for its path; the
    // jobs are held to the reading limits, and overrides of images outside
    // the document's queue are dropped. Nothing changes on failure; error
    // (when given) tells why.
    bool read(const wxXmlDocument& document, DocumentError* error = nullptr);

    // Replaces the file atomically (written now); on failure the old file stays.
    bool save(const std::string& filePath, std::string* error = nullptr) const;
    bool load(const std::string& filePath, DocumentError* error = nullptr);
};
