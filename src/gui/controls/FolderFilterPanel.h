// A folder and the conditions an image file must meet to be taken from it:
// file types, texts in the file and folder names, image size limits and the
// job-list file beside an image. The controls are read into a snapshot
// before testing; the file test and the folder scan read only the snapshot.
#pragma once

#include <set>
#include <string>
#include <vector>

#include <wx/filename.h>
#include <wx/panel.h>

class wxCheckBox;
class wxDirPickerCtrl;
class NumberCtrl;
class wxTextCtrl;

class FolderFilterPanel : public wxPanel
{
public:
    // One name and one list of lower-case extensions per input format, in
    // the same order; the job-list extension names the file a run writes
    // beside each image (without the dot).
    FolderFilterPanel(wxWindow* parent, wxWindowID id, std::vector<wxString> formatNames,
                      std::vector<std::vector<std::string>> formatExtensions, const std::string& jobListExtension);

    void storeFilterSettings();
    bool acceptsFile(const wxFileName& file) const;
    // The tests that need no look into the file: type, job-list file, names.
    bool acceptsFileName(const wxFileName& file) const;
    bool hasSizeLimits() const;
    bool matches(const wxFileName& file);
    std::vector<wxFileName> scanFolder(const wxString& folder, bool recursive);
    std::vector<wxFileName> findImages();
    std::vector<std::string> selectedExtensions() const;

    // Filled and read by the embedding dialogs from their own settings.
    wxDirPickerCtrl* m_dirPicker = nullptr;
    wxCheckBox* m_ignoreJobListCheck = nullptr;
    wxCheckBox* m_includeSubfoldersCheck = nullptr;

private:
    void createControls(const std::vector<wxString>& formatNames);
    bool acceptsImageSize(const wxFileName& file) const;
    void scanFolderOnce(const wxString& folder, bool recursive, std::set<std::string>& visited,
                        std::vector<wxFileName>& found);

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
    std::string m_jobListExtension;

    bool m_ignoreJobListFiles = false;
    std::vector<std::string> m_extensions;
    wxString m_fileNameContains;
    wxString m_fileNameContainsNot;
    wxString m_folderNameContains;
    wxString m_folderNameContainsNot;
    int m_minWidth = 0;
    int m_maxWidth = 0;
    int m_minHeight = 0;
    int m_maxHeight = 0;
};
