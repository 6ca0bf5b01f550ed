// SPDX-License-Identifier: GPL-3.0-or-later
// The dialog of the folder import: a folder and the conditions of the folder
// filter; "Add" walks the folder, tells how many images pass and asks before
// the import, then keeps its three settings in the configuration. The walk
// runs on a worker, so the dialog answers meanwhile and shows how far it got;
// Cancel ends the dialog at any time.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include <wx/dialog.h>
#include <wx/filename.h>

#include "gui/base/WorkerLink.h"

class FolderFilterPanel;
struct LeftOutFiles;
class wxButton;
class wxStaticText;

class AddFolderDialog : public wxDialog
{
public:
    // The names and extension lists of the input formats go to the filter
    // panel unchanged; an empty folder means the one the last import stored.
    AddFolderDialog(wxWindow* parent, const wxString& title, std::vector<wxString> formatNames,
                    std::vector<std::vector<std::string>> formatExtensions, const wxString& folder);
    ~AddFolderDialog() override;

    // The images to import, in the order of the walk: those the user
    // confirmed, or, before any confirmation, a walk made now.
    std::vector<wxFileName> getFiles();

    FolderFilterPanel* getFilterPanel() const { return m_filterPanel; }
    bool isScanning() const { return m_scanning; }

    // The walks of all dialogs that have not ended yet.
    static int runningScans() { return s_scans.running(); }

private:
    using Link = WorkerLink<AddFolderDialog>;

    void onOk(wxCommandEvent& event);
    void onCancel(wxCommandEvent& event);
    void showProgress(size_t looked, size_t found);
    void scanFinished(std::vector<wxFileName> files, const LeftOutFiles& leftOut);
    void setScanning(bool scanning);

    FolderFilterPanel* m_filterPanel = nullptr;
    wxStaticText* m_statusText = nullptr;
    wxButton* m_addButton = nullptr;
    bool m_filesScanned = false;
    std::vector<wxFileName> m_files;
    bool m_scanning = false;
    // The running walk's stop flag, shared with its worker.
    std::shared_ptr<std::atomic<bool>> m_stop;
    Link m_link;

    static WorkerCount s_scans;
};
