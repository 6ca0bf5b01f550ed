// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes to the job-list and workspace readers. The first byte
// chooses how: its low bit whether the rest is handed over as stored bytes or
// deflated first (so that the parser and the readers behind it see XML, not
// only broken zlib streams); the other bits give the queue length for the
// workspace "jobs" element read alone. Whatever reads must write and read
// back to the same jobs, and a whole workspace to the same workspace.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <wx/datetime.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/xml/xml.h>
#include <wx/zstream.h>

#include "gui/documents/CompressedXml.h"
#include "gui/documents/JobListFile.h"
#include "gui/documents/WorkspaceDocument.h"

namespace {

// Writes the reason to stderr before aborting, because the abort is what makes the fuzzer keep the
// input as a finding. Unlike assert, it still checks when NDEBUG is defined.
void require(bool condition, const char* what)
{
    if (!condition) {
        fprintf(stderr, "fuzz property broken: %s\n", what);
        abort();
    }
}

// Gives the input the zlib wrapping that the compressed readers expect, so the bytes behind it
// reach the XML parser.
std::string deflate(const uint8_t* data, size_t size)
{
    wxMemoryOutputStream memory;
    {
        // The stream lives in its own scope because its destructor flushes what zlib still holds.
        // Measured before that, the memory would contain a cut-off stream.
        wxZlibOutputStream zlib(memory, wxZ_DEFAULT_COMPRESSION, wxZLIB_ZLIB);
        zlib.Write(data, size);
    }
    std::string bytes(memory.GetLength(), '\0');
    memory.CopyTo(&bytes[0], bytes.size());
    return bytes;
}

// What a workspace keeps of a job: inactive overrides are not written.
std::vector<JobDescription> storedForm(std::vector<JobDescription> jobs)
{
    // The list was taken by value, so the caller's jobs keep their inactive overrides. erase
    // returns the iterator after the removed entry, which keeps the loop valid while it deletes.
    for (JobDescription& job : jobs) {
        for (auto it = job.overrides.begin(); it != job.overrides.end();) {
            it = it->second.active ? std::next(it) : job.overrides.erase(it);
        }
    }
    return jobs;
}

// The order of the jobs counts, that of the overrides does not. Since the override counts are
// compared first, finding each key of one side in the other is enough: with equal counts the other
// side has no room for an extra one.
bool sameJobs(const std::vector<JobDescription>& a, const std::vector<JobDescription>& b)
{
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].typeId != b[i].typeId || a[i].settings != b[i].settings || a[i].selected != b[i].selected ||
            a[i].overrides.size() != b[i].overrides.size()) {
            return false;
        }
        for (const auto& entry : a[i].overrides) {
            const auto other = b[i].overrides.find(entry.first);
            if (other == b[i].overrides.end() || other->second.active != entry.second.active ||
                other->second.settings != entry.second.settings) {
                return false;
            }
        }
    }
    return true;
}

// Reads, writes and reads again. A refused input ends the check early, but only after showing that
// the refused read left no half-filled list behind.
void checkJobListFile(const std::string& bytes)
{
    std::vector<JobDescription> jobs;
    wxMemoryInputStream in(bytes.data(), bytes.size());
    if (!readJobList(in, jobs)) {
        require(jobs.empty(), "a failed read changed the list");
        return;
    }
    wxMemoryOutputStream out;
    require(writeJobList(out, jobs, -1), "a list that was read cannot be written");
    wxMemoryInputStream again(out);
    std::vector<JobDescription> reread;
    require(readJobList(again, reread), "a written list does not read back");
    // Compared without storedForm: in this file form inactive overrides have to survive the round
    // trip too, unlike in a workspace.
    require(sameJobs(jobs, reread), "a written list reads back different");
}

// Finds the first element child named "jobs", passing over text, comments and other elements. A
// null root or a root without such a child gives null, so callers must test the result.
const wxXmlNode* jobsChild(const wxXmlNode* root)
{
    const wxXmlNode* element = root != nullptr ? root->GetChildren() : nullptr;
    while (element != nullptr && (element->GetType() != wxXML_ELEMENT_NODE || element->GetName() != "jobs")) {
        element = element->GetNext();
    }
    return element;
}

// Checks the "jobs" element apart from the rest of a workspace, so the queue length can be any
// imageCount the caller picks instead of one that follows from the file.
void checkJobsElement(const std::string& bytes, size_t imageCount)
{
    wxXmlDocument document;
    if (!loadCompressedXml(bytes, document)) {
        return;
    }
    const wxXmlNode* element = jobsChild(document.GetRoot());
    if (element == nullptr) {
        return;
    }
    std::vector<JobDescription> jobs;
    if (!readJobsElement(element, imageCount, jobs)) {
        require(jobs.empty(), "a failed read changed the jobs");
        return;
    }
    for (const JobDescription& job : jobs) {
        for (const auto& entry : job.overrides) {
            // The keys are positions in the queue, from 0 to imageCount - 1. With imageCount 3 a
            // key of 2 passes and 3 aborts; with 0 no override may be left in any job.
            require(entry.first >= 0 && static_cast<size_t>(entry.first) < imageCount,
                    "an override outside the queue");
        }
    }
    // Through the whole file form, as a workspace is saved and opened.
    wxXmlDocument saved;
    // The tree takes ownership step by step: AddChild hands the jobs node to the root and SetRoot
    // hands the root to the document, which deletes both. Nothing here may delete them.
    wxXmlNode* root = new wxXmlNode(wxXML_ELEMENT_NODE, "workspace");
    wxXmlNode* written = new wxXmlNode(wxXML_ELEMENT_NODE, "jobs");
    root->AddChild(written);
    saved.SetRoot(root);
    writeJobsElement(written, jobs);
    wxMemoryOutputStream out;
    require(saveCompressedXml(saved, out), "jobs that were read cannot be saved");
    wxMemoryInputStream again(out);
    wxXmlDocument reopened;
    require(loadCompressedXml(again, reopened), "saved jobs do not load");
    std::vector<JobDescription> reread;
    const wxXmlNode* reopenedJobs = jobsChild(reopened.GetRoot());
    // The null test comes first so that the reader is not called without an element. The same
    // imageCount is given as in the first read, since the keys are judged against it.
    require(reopenedJobs != nullptr && readJobsElement(reopenedJobs, imageCount, reread), "saved jobs do not read");
    require(sameJobs(storedForm(jobs), reread), "saved jobs read back different");
}

// Does for a whole workspace what the check above does for its jobs; here the queue length comes
// from the images that were read.
void checkWorkspace(const std::string& bytes)
{
    wxXmlDocument document;
    if (!loadCompressedXml(bytes, document)) {
        return;
    }
    WorkspaceDocument workspace;
    if (!workspace.read(document)) {
        require(workspace.images.empty() && workspace.jobs.empty(), "a failed read changed the workspace");
        return;
    }
    for (const JobDescription& job : workspace.jobs) {
        for (const auto& entry : job.overrides) {
            require(entry.first >= 0 && static_cast<size_t>(entry.first) < workspace.images.size(),
                    "an override outside the workspace's queue");
        }
    }
    wxXmlDocument saved;
    // The time of saving differs from run to run, but the comparisons below cover only the path,
    // the queue and the jobs, so it cannot make an input fail by chance.
    workspace.write(saved, wxDateTime::Now());
    wxMemoryOutputStream out;
    require(saveCompressedXml(saved, out), "a workspace that was read cannot be saved");
    wxMemoryInputStream again(out);
    wxXmlDocument reopened;
    WorkspaceDocument reread;
    // Reading is tried only if loading succeeded, as the document holds nothing usable otherwise.
    require(loadCompressedXml(again, reopened) && reread.read(reopened), "a saved workspace does not read");
    require(reread.path == workspace.path, "a saved workspace reads back another path");
    require(reread.images == workspace.images, "a saved workspace reads back another queue");
    require(sameJobs(storedForm(workspace.jobs), reread.jobs), "a saved workspace reads back other jobs");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Static, so that the library stays initialised for all inputs; a plain local would shut it
    // down again on return. Logging is turned off because broken inputs are the normal case here.
    static wxInitializer initializer;
    wxLog::EnableLogging(false);
    return initializer.IsOk() ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) {
        return 0;
    }
    const uint8_t mode = data[0];
    // For example, a first byte of 7 has its low bit set, so the rest is deflated, and 7 >> 1
    // gives a queue of 3 images. The queue length can thus be 0 to 127. An input of one byte
    // leaves an empty rest, which is checked as well.
    const std::string bytes =
        (mode & 1) != 0 ? deflate(data + 1, size - 1) : std::string(reinterpret_cast<const char*>(data + 1), size - 1);
    // All three checks get the same bytes, whichever of the forms they happen to be; a reader that
    // does not know the form has to refuse it without leaving results.
    checkJobListFile(bytes);
    checkJobsElement(bytes, mode >> 1);
    checkWorkspace(bytes);
    return 0;
}
