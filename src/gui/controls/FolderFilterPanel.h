// SPDX-License-Identifier: GPL-3.0-or-later
// A folder and the conditions an image file must meet to be taken from it:
// file types, texts in the file and folder names, image size limits and the
// job-list file beside an image. The controls are read into a snapshot
// before testing; the file test and the folder scan read only the snapshot.
#pragma once

#include <atomic>
#include <functional>
#include <utility>
#include <string>
#include <vector>

#include <wx/filename.h>
#include <wx/panel.h>

class wxCheckBox;
class wxDirPickerCtrl;
class NumberCtrl;
class wxTextCtrl;

// The files that a walk or a watch left out for their format, which the
// queue does not open: counted per format, so that the user hears of them.
struct LeftOutFiles
{
    // Each file with its format, in the order met.
    std::vector<std::pair<wxFileName, std::string>> files;

    bool empty() const { return files.empty(); }
    // "1 HEIC, 1 WebP: format not supported"; empty when none.
    wxString text() const;
};

// The conditions of a folder filter as a plain value, taken from the
// panel's controls: it tests files and walks folders on any thread.
struct FolderFilter
{
    std::string jobListExtension;
    bool ignoreJobListFiles = false;
    std::vector<std::string> extensions;
    wxString fileNameContains;
    wxString fileNameContainsNot;
    wxString folderNameContains;
    wxString folderNameContainsNot;
    int minWidth = 0;
    int maxWidth = 0;
    int minHeight = 0;
    int maxHeight = 0;

    // The tests that need no look into the file: type, job-list file, names.
    bool acceptsFileName(const wxFileName& file) const;
    // The format of an image file that the conditions but its type would
    // take, and that the queue does not open ("HEIC"); else empty.
    std::string unopenedFormatOf(const wxFileName& file) const;
    bool hasSizeLimits() const;
    // Reads the image's header only when a size limit is set.
    bool acceptsFile(const wxFileName& file) const;

    // How far a walk has come: the files looked at and those that passed.
    using Progress = std::function<void(size_t looked, size_t found)>;
    // Every regular file under the folder that passes: the folder's own
    // files first, then each subfolder's in turn, depth first, in name order
    // (walkFolder); hidden entries, folders met again through a link and
    // links out of the folder are left out. A set stop flag ends the walk
    // early with what was found so far; progress is told at most every
    // tenth of a second. The image files left out for their format are
    // counted in leftOut (when given).
    std::vector<wxFileName> scan(const wxString& folder, bool recursive, const std::atomic<bool>* stop = nullptr,
                                 const Progress& progress = Progress(), LeftOutFiles* leftOut = nullptr) const;

private:
    bool acceptsImageSize(const wxFileName& file) const;
    // The conditions on the job-list file and the names.
    bool acceptsNames(const wxFileName& file) const;
};

class FolderFilterPanel : public wxPanel
{
public:
    // One name and one list of lower-case extensions per input format, in
    // the same order; the job-list extension names the file a run writes
    // beside each image (without the dot).
    FolderFilterPanel(wxWindow* parent, wxWindowID id, std::vector<wxString> formatNames,
                      std::vector<std::vector<std::string>> formatExtensions, const std::string& jobListExtension);

    void storeFilterSettings();
    // The snapshot the last storeFilterSettings took.
    const FolderFilter& filter() const { return m_filter; }
    bool acceptsFile(const wxFileName& file) const;
    // The tests that need no look into the file: type, job-list file, names.
    bool acceptsFileName(const wxFileName& file) const;
    std::string unopenedFormatOf(const wxFileName& file) const { return m_filter.unopenedFormatOf(file); }
    bool hasSizeLimits() const;
    bool matches(const wxFileName& file);
    std::vector<wxFileName> scanFolder(const wxString& folder, bool recursive, LeftOutFiles* leftOut = nullptr);
    std::vector<wxFileName> findImages();
    std::vector<std::string> selectedExtensions() const;

    // Filled and read by the embedding dialogs from their own settings.
    wxDirPickerCtrl* m_dirPicker = nullptr;
    wxCheckBox* m_ignoreJobListCheck = nullptr;
    wxCheckBox* m_includeSubfoldersCheck = nullptr;

private:
    void createControls(const std::vector<wxString>& formatNames);

    std::vector<wxCheckBox*> m_fileTypeChecks;
    wxTextCtrl* m_fileNameContainsText = nullptr;
    wxTextCtrl* m_fileNameContainsNotText = nullptr;
    wxTextCtrl* m_folderNameContainsText = nullptr;
    wxTextCtrl* m_folderNameContainsNotText = nullptr;
    NumberCtrl* m_minWidthCtrl = nullptr;
    NumberCtrl* m_maxWidthCtrl = nullptr;
    NumberCtrl* m_minHeightCtrl = nullptr;
    NumberCtrl* m_maxHeightCtrl = nullptr;

    std::vector<std::vector<std::string>> m_formatExtensions;
    FolderFilter m_filter;
};
