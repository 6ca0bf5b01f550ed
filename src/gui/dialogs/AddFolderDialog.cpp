// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/dialogs/AddFolderDialog.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/config.h>
#include <wx/filepicker.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "GuiApp.h"
#include "gui/base/ThemeColours.h"
#include "gui/base/fonts.h"
#include "gui/controls/FolderFilterPanel.h"
#include "main/platform.h"

// Lets the user pick a folder and filter conditions, walks that folder on a worker, and ends with
// wxID_OK once the user has confirmed the number of images found. onOk starts the walk through
// m_link; the worker sends its progress and its result back as calls on the dialog, and
// scanFinished asks the question and keeps the list that getFiles hands out. The atomic flag in
// m_stop is shared with the worker, so closing the dialog can end the walk early.
WorkerCount AddFolderDialog::s_scans;

AddFolderDialog::AddFolderDialog(wxWindow* parent, const wxString& title, std::vector<wxString> formatNames,
                                 std::vector<std::vector<std::string>> formatExtensions, const wxString& folder)
    : m_link(this, &s_scans)
{
    // The base class was default-constructed, so the window exists only from here on; sizes,
    // colours and child controls have to come after this call.
    Create(parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize,
           wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxFRAME_FLOAT_ON_PARENT, "dialog");
    SetSize(FromDIP(450), -1);
    setFixedColours(this, *colourBackground);
    if (fontNormal != nullptr) {
        SetFont(*fontNormal);
    }
    m_filterPanel = new FolderFilterPanel(this, wxID_ANY, std::move(formatNames), std::move(formatExtensions),
                                          GuiApp::getJobListExtension());

    wxConfigBase* config = wxConfigBase::Get();
    wxString location = folder;
    // A folder given by the caller wins over the stored one; with neither, the location stays
    // empty and onOk refuses it until one is chosen.
    if (location.empty()) {
        config->Read("/AddFolder/Location", &location);
    }
    m_filterPanel->m_dirPicker->SetInitialDirectory(location);
    m_filterPanel->m_dirPicker->SetPath(location);
    m_filterPanel->m_ignoreJobListCheck->SetValue(config->ReadBool("/AddFolder/IgnoreImagesWithJobListFile", false));
    m_filterPanel->m_includeSubfoldersCheck->SetValue(config->ReadBool("/AddFolder/IncludeSubFolders", true));

    // How far a walk has come; empty while none runs.
    m_statusText = new wxStaticText(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                                    wxST_NO_AUTORESIZE | wxST_ELLIPSIZE_END, "status");
    m_statusText->SetForegroundColour(*colourTextDimmed);

    m_addButton = new wxButton(this, wxID_OK, _("Add"));
    m_addButton->SetDefault();
    m_addButton->Bind(wxEVT_BUTTON, &AddFolderDialog::onOk, this);
    wxButton* cancel = new wxButton(this, wxID_CANCEL, _("Cancel"));
    cancel->Bind(wxEVT_BUTTON, &AddFolderDialog::onCancel, this);

    wxBoxSizer* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(m_addButton, 1);
    buttons->AddSpacer(FromDIP(5));
    buttons->Add(cancel, 1);
    wxBoxSizer* inner = new wxBoxSizer(wxVERTICAL);
    inner->Add(m_filterPanel, 0, wxEXPAND);
    inner->AddSpacer(FromDIP(10));
    inner->Add(m_statusText, 0, wxEXPAND);
    inner->AddSpacer(FromDIP(10));
    inner->Add(buttons, 0, wxALIGN_CENTER_HORIZONTAL);
    wxBoxSizer* outer = new wxBoxSizer(wxVERTICAL);
    outer->Add(inner, 1, wxEXPAND | wxALL, FromDIP(15));
    SetSizer(outer);
    Layout();
    Fit();
}

// m_stop is empty before the first walk and again after scanFinished, and then there is nothing to
// stop.
AddFolderDialog::~AddFolderDialog()
{
    // A walk still running ends at its next entry; the link drops its result.
    if (m_stop) {
        m_stop->store(true);
    }
}

// After a confirmed import this returns the kept list without another walk. Otherwise the first
// call walks in the calling thread, and later calls return the same result until onOk clears
// m_filesScanned.
std::vector<wxFileName> AddFolderDialog::getFiles()
{
    if (!m_filesScanned) {
        m_files = m_filterPanel->findImages();
        m_filesScanned = true;
    }
    return m_files;
}

void AddFolderDialog::onOk(wxCommandEvent&)
{
    // A second walk would replace m_stop, and the first could then no longer be told to end.
    if (m_scanning) {
        return;
    }
    const wxString folder = m_filterPanel->m_dirPicker->GetPath();
    if (folder.empty() || !isDirectory(toUtf8(folder))) {
        wxMessageBox(_("You must enter an existing folder"), _("Error"), wxOK | wxCENTRE, this);
        return;
    }
    m_filesScanned = false;
    m_filterPanel->storeFilterSettings();
    // The controls belong to the GUI thread, so their values are read here and the worker gets
    // copies.
    const FolderFilter filter = m_filterPanel->filter();
    const bool recursive = m_filterPanel->m_includeSubfoldersCheck->IsChecked();
    // Shared ownership lets the worker go on reading the flag after the dialog is gone.
    std::shared_ptr<std::atomic<bool>> stop = std::make_shared<std::atomic<bool>>(false);
    m_stop = stop;
    // This comes before the start because showProgress ignores reports while m_scanning is false.
    setScanning(true);
    const bool started = m_link.start([filter, folder, recursive, stop](const Link::Port& port) {
        const auto progress = [&port](size_t looked, size_t found) {
            port.call([looked, found](AddFolderDialog& dialog) { dialog.showProgress(looked, found); });
        };
        std::shared_ptr<LeftOutFiles> leftOut = std::make_shared<LeftOutFiles>();
        // The shared pointer lets the call carry the list without copying it; scanFinished then
        // gets the vector moved out.
        std::shared_ptr<std::vector<wxFileName>> files = std::make_shared<std::vector<wxFileName>>(
            filter.scan(folder, recursive, stop.get(), progress, leftOut.get()));
        // A stopped walk has only a partial list, so it sends no result.
        if (!stop->load()) {
            port.call([files, leftOut](AddFolderDialog& dialog) { dialog.scanFinished(std::move(*files), *leftOut); });
        }
    });
    if (!started) {
        // No thread: the walk runs here, as it would have without one.
        setScanning(false);
        // With a null stop flag and an empty progress function, this walk shows no counts and
        // holds up the dialog until it is complete.
        LeftOutFiles leftOut;
        std::vector<wxFileName> files = filter.scan(folder, recursive, nullptr, FolderFilter::Progress(), &leftOut);
        scanFinished(std::move(files), leftOut);
    }
}

// Closes at once, without waiting for the worker to notice the flag.
void AddFolderDialog::onCancel(wxCommandEvent&)
{
    if (m_stop) {
        m_stop->store(true);
    }
    EndModal(wxID_CANCEL);
}

// Cancel stays enabled as the way out of a long walk. The filter panel is locked so that its
// settings cannot drift from those the walk was started with.
void AddFolderDialog::setScanning(bool scanning)
{
    m_scanning = scanning;
    m_addButton->Enable(!scanning);
    m_filterPanel->Enable(!scanning);
    m_statusText->SetLabel(scanning ? _("Looking for images...") : wxString());
}

// A report that comes after the walk has ended must not fill the cleared status line again. The
// text names the found images first: looked 200 and found 12 reads "12 found among 200 files".
void AddFolderDialog::showProgress(size_t looked, size_t found)
{
    if (m_scanning) {
        m_statusText->SetLabel(wxString::Format(_("Looking for images... %lu found among %lu files"),
                                                static_cast<unsigned long>(found),
                                                static_cast<unsigned long>(looked)));
    }
}

void AddFolderDialog::scanFinished(std::vector<wxFileName> files, const LeftOutFiles& leftOut)
{
    setScanning(false);
    m_stop.reset();
    const size_t count = files.size();
    // Image files that the queue does not open are told, never passed over.
    const wxString leftOutText =
        leftOut.empty() ? wxString() : "\n\n" + wxString::Format(_("Left out: %s."), leftOut.text());
    // Finding nothing, like answering No below, leaves the dialog open with the stored settings
    // untouched, so the user can change the conditions and try again.
    if (count == 0) {
        wxMessageBox(_("No images were found under these conditions.") + leftOutText, _("Folder import"),
                     wxOK | wxCENTRE, this);
        return;
    }
    const wxString question =
        wxString::Format(_("%d images will be imported from this folder. Do you want to continue?"),
                         static_cast<int>(count)) +
        leftOutText;
    // On this dialog: with no parent the toolkit takes the oldest window,
    // which is raised over the one the images go to.
    if (wxMessageBox(question, _("Folder import"), wxYES_NO | wxCENTRE, this) != wxYES) {
        return;
    }
    wxConfigBase* config = wxConfigBase::Get();
    config->Write("/AddFolder/Location", m_filterPanel->m_dirPicker->GetPath());
    config->Write("/AddFolder/IgnoreImagesWithJobListFile", m_filterPanel->m_ignoreJobListCheck->IsChecked());
    config->Write("/AddFolder/IncludeSubFolders", m_filterPanel->m_includeSubfoldersCheck->IsChecked());
    // The list is in place before the dialog ends, so getFiles returns exactly what the user
    // confirmed.
    m_files = std::move(files);
    m_filesScanned = true;
    EndModal(wxID_OK);
}
