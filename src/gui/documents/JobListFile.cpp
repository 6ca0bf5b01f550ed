// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/documents/JobListFile.h"

#include <wx/datetime.h>
#include <wx/intl.h>
#include <wx/xml/xml.h>

#include "gui/documents/CompressedXml.h"
#include "gui/documents/JobTypeIds.h"
#include "gui/documents/Product.h"
#include "main/platform.h"
#include "main/safe_file.h"

// Converts job descriptions to XML trees and back, leaving compression and the checks on raw bytes
// to CompressedXml. A job list file holds one set of settings per job, the one in force for a
// given image, while the jobs element of a workspace keeps the global settings and the active
// overrides apart. Both readers walk the jobs through visitKnownJobs(), which skips unknown types
// and enforces the job limit. They collect into a local vector and assign it to the caller's only
// on success, so a refused file leaves the caller's jobs as they were.
wxXmlNode* textElement(const wxString& name, const wxString& text)
{
    wxXmlNode* element = new wxXmlNode(wxXML_ELEMENT_NODE, name);
    element->AddChild(new wxXmlNode(wxXML_TEXT_NODE, wxString(), xmlStorableText(text)));
    return element;
}

namespace {

wxXmlNode* jobElement(const JobDescription& job)
{
    // The new node has no owner until the caller adds it to a tree, which then frees it.
    wxXmlNode* element = new wxXmlNode(wxXML_ELEMENT_NODE, "job");
    element->AddAttribute("type", xmlStorableText(fromUtf8(job.typeId)));
    return element;
}

bool isElement(const wxXmlNode* node, const char* name)
{
    return node->GetType() == wxXML_ELEMENT_NODE && node->GetName() == name;
}

// A known type id of a "job" element, or empty.
std::string knownJobType(const wxXmlNode* job)
{
    const std::string type = toUtf8(job->GetAttribute("type", wxString()));
    return findJobType(type) >= 0 ? type : std::string();
}

void buildJobList(wxXmlDocument& document, const std::vector<JobDescription>& jobs, long imageIndex,
                  const wxDateTime& savedAt = wxDefaultDateTime)
{
    document.SetVersion("1.0");
    document.SetFileEncoding("UTF-8");
    wxXmlNode* root = new wxXmlNode(wxXML_ELEMENT_NODE, "preset");
    wxXmlNode* jobsElement = new wxXmlNode(wxXML_ELEMENT_NODE, "jobs");
    for (const JobDescription& job : jobs) {
        wxXmlNode* element = jobElement(job);
        // The overrides are flattened here: with an active override for image 2, an imageIndex of
        // 2 writes that override's settings, and -1 writes the global ones.
        writeSettingsXml(element, settingsForImage(job, imageIndex));
        jobsElement->AddChild(element);
    }
    root->AddChild(createMetaElement(savedAt.IsValid() ? savedAt : wxDateTime::Now()));
    root->AddChild(jobsElement);
    document.SetRoot(root);
}

bool failWith(DocumentError* error, DocumentError why)
{
    // The result is false in every case, so a caller can set the error and return in one
    // statement; a null error is accepted.
    if (error != nullptr) {
        *error = why;
    }
    return false;
}

// Calls visit with every "job" child of a known type, its description holding
// the type; none, or the error of the job limit or of a visit that refused.
template <class Visit>
DocumentError visitKnownJobs(const wxXmlNode* list, size_t& seen, Visit visit)
{
    for (const wxXmlNode* job = list->GetChildren(); job != nullptr; job = job->GetNext()) {
        if (!isElement(job, "job")) {
            continue;
        }
        // Jobs of unknown type count too, since the check comes before the type is looked up.
        // Exactly maxJobsInFile jobs pass, and the next one is refused.
        if (++seen > maxJobsInFile) {
            return DocumentError::tooManyJobs;
        }
        JobDescription description;
        description.typeId = knownJobType(job);
        if (!description.typeId.empty()) {
            const DocumentError refused = visit(job, description);
            if (refused != DocumentError::none) {
                return refused;
            }
        }
    }
    return DocumentError::none;
}

bool parseJobList(const wxXmlDocument& document, std::vector<JobDescription>& jobs, DocumentError* error)
{
    const wxXmlNode* root = document.GetRoot();
    if (root == nullptr || root->GetName() != "preset") {
        return failWith(error, DocumentError::damaged);
    }
    std::vector<JobDescription> read;
    // Declared outside the loop so that several "jobs" elements in one file share a single job
    // limit.
    size_t seen = 0;
    const auto collect = [&read](const wxXmlNode* job, JobDescription& description) {
        description.settings = readSettingsXml(job);
        read.push_back(description);
        return DocumentError::none;
    };
    for (const wxXmlNode* list = root->GetChildren(); list != nullptr; list = list->GetNext()) {
        const DocumentError refused = isElement(list, "jobs") ? visitKnownJobs(list, seen, collect) : DocumentError::none;
        if (refused != DocumentError::none) {
            return failWith(error, refused);
        }
    }
    // A file whose jobs are all of unknown type ends here as well, because visitKnownJobs() passes
    // over them without an error.
    if (read.empty()) {
        return failWith(error, DocumentError::noJobs);
    }
    jobs = read;
    return true;
}

// A whole base-10 index of an image of the queue, or -1.
long queueIndex(const wxString& text, size_t imageCount)
{
    long index = -1;
    // For a queue of 3 images "2" gives 2 and "3" gives -1; with an empty queue every text gives
    // -1. The sign is tested before the cast to unsigned.
    if (!parseIntegerSetting(text, index) || index < 0 || static_cast<unsigned long>(index) >= imageCount) {
        return -1;
    }
    return index;
}

// One "state" of a workspace job: the global settings, or those of one image
// of the queue; later states apply on top of earlier ones.
void readState(const wxXmlNode* state, size_t imageCount, JobDescription& job)
{
    const wxString type = state->GetAttribute("type", wxString());
    if (type == "global") {
        job.settings = overlaySettings(job.settings, readSettingsXml(state));
        return;
    }
    const wxString overrideText = state->GetAttribute("override", wxString());
    const long index = queueIndex(state->GetAttribute("index", wxString()), imageCount);
    // A state of another type, without an override attribute or for an image outside the queue is
    // ignored, and the rest of the job is still read.
    if (type != "image" || overrideText.empty() || index < 0) {
        return;
    }
    // emplace() keeps an entry that is already there, so a second state for the same image is laid
    // over the first; a new entry starts with empty settings and inactive.
    JobOverride& imageOverride = job.overrides.emplace(index, JobOverride{JobSettings(), false}).first->second;
    imageOverride.settings = overlaySettings(imageOverride.settings, readSettingsXml(state));
    long on = 0;
    // Only the value 1 activates the override. With "0" the settings are merged but active stays
    // as it was, so a later "0" does not switch off an override that an earlier state switched on.
    if (parseIntegerSetting(overrideText, on) && on == 1) {
        imageOverride.active = true;
    }
}

} // namespace

wxString documentErrorText(DocumentError error, const wxString& damaged)
{
    switch (error) {
    case DocumentError::tooLarge:
        return _("The file is too large");
    case DocumentError::tooManyJobs:
        // The limit is a size_t, while %d takes an int, hence the cast.
        return wxString::Format(_("A job list holds at most %d jobs."), static_cast<int>(maxJobsInFile));
    case DocumentError::tooManyStates:
        return wxString::Format(_("A workspace holds at most %d sets of job settings."),
                                static_cast<int>(maxStatesInFile));
    case DocumentError::noJobs:
        return _("The job list holds no jobs");
    case DocumentError::notUtf8:
        return _("The file is not in UTF-8");
    // Both cases fall through to the caller's own text, which can name the kind of file that was
    // expected.
    case DocumentError::none:
    case DocumentError::damaged:
        break;
    }
    return damaged;
}

SavedFileMeta savedFileMeta()
{
    return SavedFileMeta{productAppName(), productVendorName(), productVersionString()};
}

wxString savedFileDate(const wxDateTime& time)
{
    // The parts are joined by a "T", in local time and without a time zone.
    return time.Format("%Y-%m-%d") + "T" + time.Format("%H:%M:%S");
}

wxXmlNode* createMetaElement(const wxDateTime& time)
{
    const SavedFileMeta meta = savedFileMeta();
    wxXmlNode* element = new wxXmlNode(wxXML_ELEMENT_NODE, "meta");
    element->AddChild(textElement("appName", meta.appName));
    element->AddChild(textElement("appVendorName", meta.appVendorName));
    element->AddChild(textElement("appVersion", meta.appVersion));
    element->AddChild(textElement("date", savedFileDate(time)));
    return element;
}

// The result refers into job, so job must outlive it. An active override replaces the global
// settings as a whole and is not laid over them; a negative index, a missing override or an
// inactive one gives the global settings.
const JobSettings& settingsForImage(const JobDescription& job, long imageIndex)
{
    const auto it = job.overrides.find(imageIndex);
    if (imageIndex >= 0 && it != job.overrides.end() && it->second.active) {
        return it->second.settings;
    }
    return job.settings;
}

bool writeJobList(wxOutputStream& out, const std::vector<JobDescription>& jobs, long imageIndex)
{
    wxXmlDocument document;
    buildJobList(document, jobs, imageIndex);
    return saveCompressedXml(document, out);
}

bool saveJobListFile(const std::string& path, const std::vector<JobDescription>& jobs, long imageIndex,
                     std::string* error, const wxDateTime& savedAt)
{
    wxXmlDocument document;
    buildJobList(document, jobs, imageIndex, savedAt);
    return saveCompressedXmlFile(document, path, error);
}

bool readJobList(wxInputStream& in, std::vector<JobDescription>& jobs, DocumentError* error)
{
    wxXmlDocument document;
    // Parsing starts only if loading succeeded, so error holds the reason of the step that failed.
    return loadCompressedXml(in, document, error) && parseJobList(document, jobs, error);
}

bool loadJobListFile(const std::string& path, std::vector<JobDescription>& jobs, DocumentError* error)
{
    wxXmlDocument document;
    return loadCompressedXmlFile(path, document, error) && parseJobList(document, jobs, error);
}

void writeJobsElement(wxXmlNode* jobsElement, const std::vector<JobDescription>& jobs)
{
    for (const JobDescription& job : jobs) {
        wxXmlNode* element = jobElement(job);
        // Written only when set, as readJobsElement() takes a missing attribute for "0".
        if (job.selected) {
            element->AddAttribute("selected", "1");
        }
        wxXmlNode* global = new wxXmlNode(wxXML_ELEMENT_NODE, "state");
        global->AddAttribute("type", "global");
        writeSettingsXml(global, job.settings);
        element->AddChild(global);
        for (const auto& entry : job.overrides) {
            // Inactive overrides are not written, so their settings do not survive saving and
            // reading back.
            if (!entry.second.active) {
                continue;
            }
            wxXmlNode* state = new wxXmlNode(wxXML_ELEMENT_NODE, "state");
            state->AddAttribute("type", "image");
            state->AddAttribute("index", wxString::Format("%ld", entry.first));
            state->AddAttribute("override", "1");
            writeSettingsXml(state, entry.second.settings);
            element->AddChild(state);
        }
        jobsElement->AddChild(element);
    }
}

bool readJobsElement(const wxXmlNode* jobsElement, size_t imageCount, std::vector<JobDescription>& jobs,
                     DocumentError* error)
{
    std::vector<JobDescription> read;
    size_t jobCount = 0;
    // Counted over all jobs of the list and not per job: two jobs with 5 states each use up 10 of
    // maxStatesInFile.
    size_t stateCount = 0;
    const auto collect = [&](const wxXmlNode* job, JobDescription& description) {
        // Any value other than "0" selects the job, even an empty one.
        description.selected = job->GetAttribute("selected", "0") != "0";
        for (const wxXmlNode* state = job->GetChildren(); state != nullptr; state = state->GetNext()) {
            if (!isElement(state, "state")) {
                continue;
            }
            // States that readState() goes on to ignore are counted as well.
            if (++stateCount > maxStatesInFile) {
                return DocumentError::tooManyStates;
            }
            readState(state, imageCount, description);
        }
        read.push_back(description);
        return DocumentError::none;
    };
    const DocumentError refused = visitKnownJobs(jobsElement, jobCount, collect);
    if (refused != DocumentError::none) {
        return failWith(error, refused);
    }
    // Unlike parseJobList(), this accepts a list without known jobs: the caller's vector is then
    // emptied and the result is true.
    jobs = read;
    return true;
}
