// SPDX-License-Identifier: GPL-3.0-or-later
// The two stored forms of a job list: the job-list file (root "preset", one
// flat set of settings per job) and the "jobs" element of a workspace (global
// settings, per-image overrides and the selected job). Both work on plain
// descriptions of the jobs, so the job list panel builds and applies them.
#pragma once

#include <map>
#include <string>
#include <vector>

#include <wx/datetime.h>
#include <wx/string.h>

#include "gui/documents/CompressedXml.h"
#include "gui/documents/JobSettings.h"

class wxDateTime;
class wxInputStream;
class wxOutputStream;
class wxXmlNode;

// The settings of one queued image that replace the job's global ones. An
// inactive override (read from a state whose override is not 1) keeps its
// settings for the image but is neither used nor written.
struct JobOverride
{
    JobSettings settings;
    bool active = true;
};

struct JobDescription
{
    std::string typeId;
    JobSettings settings;
    // By queue position of the image.
    std::map<long, JobOverride> overrides;
    bool selected = false;
};

// A file holding more jobs, or more states over all its jobs, is refused.
// Every job read builds its settings panel, up to some 50 ms for the
// largest ones: the most a file may hold opens within a few seconds.
const size_t maxJobsInFile = 64;
const size_t maxStatesInFile = 100000;

// What the user is told of a file that was not read: the limit it goes
// beyond, or, for a damaged file, the text given, which names its kind.
wxString documentErrorText(DocumentError error, const wxString& damaged);

// The texts every saved file carries in its "meta" element; the application
// object serves them to the other files.
struct SavedFileMeta
{
    wxString appName;
    wxString appVendorName;
    wxString appVersion;
};
SavedFileMeta savedFileMeta();

// Local time without zone: 2017-05-20T14:03:09.
wxString savedFileDate(const wxDateTime& time);

// An element holding the text as its one text node, less what XML 1.0 cannot
// hold, so that the saved file always loads.
wxXmlNode* textElement(const wxString& name, const wxString& text);

// A "meta" element with appName, appVendorName, appVersion and date.
wxXmlNode* createMetaElement(const wxDateTime& time);

// The settings a job-list file holds for the job: those of the image's active
// override, else the global ones (always for image index -1).
const JobSettings& settingsForImage(const JobDescription& job, long imageIndex);

bool writeJobList(wxOutputStream& out, const std::vector<JobDescription>& jobs, long imageIndex);
// Replaces the file atomically; on failure the old file stays. The file
// says it was saved now, or at the time given (a build's, for files that
// two builds of one source make alike).
bool saveJobListFile(const std::string& path, const std::vector<JobDescription>& jobs, long imageIndex,
                     std::string* error = nullptr, const wxDateTime& savedAt = wxDefaultDateTime);

// All or nothing: jobs is replaced only when the file was read completely and
// holds at least one job of a known type (unknown types are skipped); error
// (when given) tells why it was not. The settings of each job are its
// global ones.
bool readJobList(wxInputStream& in, std::vector<JobDescription>& jobs, DocumentError* error = nullptr);
bool loadJobListFile(const std::string& path, std::vector<JobDescription>& jobs, DocumentError* error = nullptr);

// Appends one "job" per description to the workspace's "jobs" element.
void writeJobsElement(wxXmlNode* jobsElement, const std::vector<JobDescription>& jobs);
// The jobs of a workspace's "jobs" element for a queue of imageCount images:
// states of images outside the queue and jobs of unknown types are skipped.
// False, with jobs unchanged, when the element exceeds the limits above
// (error, when given, tells which).
bool readJobsElement(const wxXmlNode* jobsElement, size_t imageCount, std::vector<JobDescription>& jobs,
                     DocumentError* error = nullptr);
