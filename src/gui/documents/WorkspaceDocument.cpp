// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/documents/WorkspaceDocument.h"

#include <wx/datetime.h>
#include <wx/filename.h>
#include <wx/xml/xml.h>

#include "gui/documents/CompressedXml.h"
#include "main/platform.h"

namespace {

// Turns a workspace's values into an XML tree and back. Saving builds the tree with write and
// hands it to the compressed file helper; loading runs the other way, and read fills a scratch
// document that replaces the current values once nothing can fail any more. Images are read before
// jobs, because the job reader needs the length of the queue. Lookups by name take the first
// matching element and pass over text and comment nodes.
const wxXmlNode* firstChildNamed(const wxXmlNode* parent, const wxString& name)
{
    for (const wxXmlNode* child = parent->GetChildren(); child != nullptr; child = child->GetNext()) {
        if (child->GetType() == wxXML_ELEMENT_NODE && child->GetName() == name) {
            return child;
        }
    }
    return nullptr;
}

wxXmlNode* metaElement(const std::string& path, const wxDateTime& time)
{
    const SavedFileMeta meta = savedFileMeta();
    const wxFileName file(fromUtf8(path));
    wxXmlNode* element = new wxXmlNode(wxXML_ELEMENT_NODE, "meta");
    // Without a path both elements are still written, but empty. For "/data/a.x" they hold
    // "/data/a.x" and "/data".
    element->AddChild(textElement("path", path.empty() ? wxString() : file.GetFullPath()));
    element->AddChild(textElement("basePath", path.empty() ? wxString() : file.GetPath(wxPATH_GET_VOLUME)));
    element->AddChild(textElement("date", savedFileDate(time)));
    element->AddChild(textElement("appVersion", meta.appVersion));
    element->AddChild(textElement("appVendorName", meta.appVendorName));
    element->AddChild(textElement("appName", meta.appName));
    return element;
}

std::string metaPath(const wxXmlNode* root)
{
    // A missing "meta" or "path" gives an empty string, the same as a workspace that was never
    // saved, so it does not make the file count as damaged.
    const wxXmlNode* meta = firstChildNamed(root, "meta");
    const wxXmlNode* path = meta != nullptr ? firstChildNamed(meta, "path") : nullptr;
    return path != nullptr ? toUtf8(path->GetNodeContent()) : std::string();
}

} // namespace

void writeImagesElement(wxXmlNode* imagesElement, const std::vector<WorkspaceImage>& images)
{
    // AddChild walks every child before it appends: for a large queue the
    // last child is kept at hand instead.
    wxXmlNode* last = imagesElement->GetChildren();
    // Finds the end of what the element already holds, so new images follow it. In an empty
    // element this stays null and the first image goes through AddChild.
    while (last != nullptr && last->GetNext() != nullptr) {
        last = last->GetNext();
    }
    for (const WorkspaceImage& image : images) {
        wxXmlNode* element = new wxXmlNode(wxXML_ELEMENT_NODE, "image");
        element->AddAttribute("path", xmlStorableText(fromUtf8(image.path)));
        // An unselected image gets no attribute; readImagesElement takes the missing one as "0".
        if (image.selected) {
            element->AddAttribute("selected", "1");
        }
        if (last == nullptr) {
            imagesElement->AddChild(element);
        } else {
            // The cost does not grow with the queue: 10,000 images take 10,000 insertions, where a
            // walk from the first child each time would pass about 50 million nodes.
            imagesElement->InsertChildAfter(element, last);
        }
        last = element;
    }
}

std::vector<WorkspaceImage> readImagesElement(const wxXmlNode* imagesElement)
{
    std::vector<WorkspaceImage> images;
    for (const wxXmlNode* child = imagesElement->GetChildren(); child != nullptr; child = child->GetNext()) {
        if (child->GetType() != wxXML_ELEMENT_NODE || child->GetName() != "image") {
            continue;
        }
        WorkspaceImage image;
        image.path = toUtf8(child->GetAttribute("path", wxString()));
        if (image.path.empty()) {
            continue;
        }
        image.selected = child->GetAttribute("selected", "0") != "0";
        images.push_back(image);
    }
    return images;
}

void WorkspaceDocument::write(wxXmlDocument& document, const wxDateTime& time) const
{
    wxXmlNode* root = new wxXmlNode(wxXML_ELEMENT_NODE, "workspace");
    // From here the document owns the root, and with it the elements added below, so nothing is
    // deleted by hand.
    document.SetRoot(root);
    wxXmlNode* imagesElement = new wxXmlNode(wxXML_ELEMENT_NODE, "images");
    writeImagesElement(imagesElement, images);
    wxXmlNode* jobsElement = new wxXmlNode(wxXML_ELEMENT_NODE, "jobs");
    writeJobsElement(jobsElement, jobs);
    root->AddChild(metaElement(path, time));
    root->AddChild(imagesElement);
    root->AddChild(jobsElement);
}

bool WorkspaceDocument::read(const wxXmlDocument& document, DocumentError* error)
{
    const wxXmlNode* root = document.GetRoot();
    if (root == nullptr || root->GetName() != "workspace") {
        if (error != nullptr) {
            *error = DocumentError::damaged;
        }
        return false;
    }
    const wxXmlNode* imagesElement = firstChildNamed(root, "images");
    const wxXmlNode* jobsElement = firstChildNamed(root, "jobs");
    WorkspaceDocument read;
    if (imagesElement != nullptr) {
        read.images = readImagesElement(imagesElement);
    }
    // The count passed is that of the images kept: five entries, one of them without a path, give
    // 4.
    if (jobsElement != nullptr && !readJobsElement(jobsElement, read.images.size(), read.jobs, error)) {
        return false;
    }
    read.path = metaPath(root);
    *this = std::move(read);
    return true;
}

bool WorkspaceDocument::save(const std::string& filePath, std::string* error) const
{
    wxXmlDocument document;
    // The "meta" element records the member path, not filePath, so a recovery file still names the
    // workspace it belongs to.
    write(document, wxDateTime::Now());
    return saveCompressedXmlFile(document, filePath, error);
}

bool WorkspaceDocument::load(const std::string& filePath, DocumentError* error)
{
    wxXmlDocument document;
    return loadCompressedXmlFile(filePath, document, error) && read(document, error);
}
