// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/jobs/JobPresetManager.h"

#include <cstdio>
#include <memory>

#include <wx/button.h>
#include <wx/listbox.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/textdlg.h>

#include "gui/base/ThemeColours.h"
#include "gui/base/fonts.h"
#include "gui/base/WindowPlace.h"
#include "gui/controls/WrappingStaticText.h"
#include "gui/documents/JobListFile.h"
#include "gui/documents/JobPresets.h"
#include "gui/jobs/JobsPanel.h"
#include "main/platform.h"
#include "main/safe_file.h"

namespace {

// What an entry of the list holds besides its text.
class PresetEntry : public wxClientData
{
public:
    // The list box owns the entry as client data and deletes it with its item. Readability is
    // recorded when the file is listed, so enabling the Load button does not parse the file again.
    PresetEntry(std::string path, bool readable) : m_path(std::move(path)), m_readable(readable) {}

    std::string m_path;
    bool m_readable;
};

// none, or why the file does not read as a job list.
DocumentError presetError(const std::string& path)
{
    // The whole file is parsed and the jobs are thrown away; only the outcome counts. The error
    // starts as none, so it stays so unless the loader reports something.
    std::vector<JobDescription> jobs;
    DocumentError error = DocumentError::none;
    loadJobListFile(path, jobs, &error);
    return error;
}

void showError(const wxString& message, wxWindow* parent)
{
    wxMessageBox(message, _("Error"), wxOK | wxICON_ERROR, parent);
}

} // namespace

// The list holds one entry per preset file, with the file's path as its identity and the label
// only for display. The ask functions handle the dialogs and confirmations, then hand over to
// savePreset, renamePreset or deletePresetFile, which change the disk first and the list only
// after success.
JobPresetManager::JobPresetManager(JobsPanel* jobsPanel)
    : wxDialog(jobsPanel, wxID_ANY, _("Job preset manager"), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER | wxFRAME_FLOAT_ON_PARENT),
      m_jobsPanel(jobsPanel)
{
    setFixedColours(this, *colourBackground);
    // Set before the controls are created, because children take over the font their parent has at
    // that time.
    if (fontNormal != nullptr) {
        SetFont(*fontNormal);
    }

    m_listBox = new wxListBox(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, nullptr, wxLB_SINGLE);
    // Goes through showPreset, so the initial list gets the same checks, labels and order as later
    // additions.
    for (const std::string& path : listPresetFiles()) {
        showPreset(path);
    }
    m_saveNewButton = new wxButton(this, wxID_ANY, _("Save new..."));
    m_loadButton = new wxButton(this, wxID_OK, _("Load"));
    m_renameButton = new wxButton(this, wxID_ANY, _("Rename..."));
    m_deleteButton = new wxButton(this, wxID_ANY, _("Delete"));
    m_cancelButton = new wxButton(this, wxID_CANCEL, _("Cancel"));
    // Enter then leaves the job list alone unless another button has the focus.
    m_cancelButton->SetDefault();

    wxBoxSizer* buttons = new wxBoxSizer(wxVERTICAL);
    buttons->Add(m_saveNewButton, 0, wxEXPAND);
    buttons->AddSpacer(FromDIP(5));
    buttons->Add(m_loadButton, 0, wxEXPAND);
    buttons->AddSpacer(FromDIP(20));
    buttons->Add(m_renameButton, 0, wxEXPAND);
    buttons->AddSpacer(FromDIP(5));
    buttons->Add(m_deleteButton, 0, wxEXPAND);
    buttons->AddSpacer(FromDIP(20));
    // Takes up the spare height, which keeps Cancel at the bottom when the dialog grows.
    buttons->AddStretchSpacer();
    buttons->Add(m_cancelButton, 0, wxEXPAND);
    wxBoxSizer* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(m_listBox, 1, wxEXPAND);
    row->AddSpacer(FromDIP(20));
    row->Add(buttons, 0, wxEXPAND);
    wxBoxSizer* column = new wxBoxSizer(wxVERTICAL);
    column->Add(new WrappingStaticText(this, _("With job list presets you can easily reuse your favourite job lists at "
                                               "anytime.\n\nBelow you can manage your existing presets or save your "
                                               "current job list as a new preset.")),
                0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, FromDIP(15));
    column->Add(row, 1, wxEXPAND | wxALL, FromDIP(15));
    SetSizer(column);
    SetSize(FromDIP(wxSize(350, 400)));
    // Minimum and maximum share the width of 350, so only the height can be changed, from 400 to
    // 700.
    SetMinSize(FromDIP(wxSize(350, 400)));
    SetMaxSize(FromDIP(wxSize(350, 700)));
    placeOverParent(this);

    // Nothing is selected yet, so Load, Rename and Delete start disabled.
    updateButtons();
    m_listBox->Bind(wxEVT_LISTBOX, &JobPresetManager::onListSelection, this);
    m_listBox->Bind(wxEVT_LISTBOX_DCLICK, [this](wxCommandEvent&) { load(); });
    Bind(wxEVT_IDLE, &JobPresetManager::onIdle, this);
    m_saveNewButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { askSaveNew(wxString()); });
    // The handler does not skip the event, so the toolkit's own closing on wxID_OK does not run
    // and load alone decides whether the dialog ends.
    m_loadButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { load(); });
    m_renameButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { askRename(wxString()); });
    m_deleteButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { askDelete(); });
    m_cancelButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { EndModal(wxID_CANCEL); });
}

JobPresetManager::~JobPresetManager() = default;

std::string JobPresetManager::presetPath(int index) const
{
    // The index must be that of an existing item; callers rule out wxNOT_FOUND first.
    const PresetEntry* entry = static_cast<const PresetEntry*>(m_listBox->GetClientObject(static_cast<unsigned>(index)));
    return entry->m_path;
}

bool JobPresetManager::isReadable(int index) const
{
    const PresetEntry* entry = static_cast<const PresetEntry*>(m_listBox->GetClientObject(static_cast<unsigned>(index)));
    return entry->m_readable;
}

int JobPresetManager::findPreset(const std::string& path) const
{
    for (unsigned i = 0; i < m_listBox->GetCount(); ++i) {
        // Paths are compared exactly, so two spellings of the same file count as different
        // entries.
        if (presetPath(static_cast<int>(i)) == path) {
            return static_cast<int>(i);
        }
    }
    return wxNOT_FOUND;
}

int JobPresetManager::showPreset(const std::string& path)
{
    // A damaged file is listed all the same, so that it can be renamed or
    // deleted; one beyond what a job list holds, or not in UTF-8, says so.
    const DocumentError error = presetError(path);
    const bool readable = error == DocumentError::none;
    const int listed = findPreset(path);
    // Remembered before the old entry goes, because deleting the item loses its selection.
    const bool selected = listed != wxNOT_FOUND && m_listBox->IsSelected(listed);
    if (listed != wxNOT_FOUND) {
        // A path already listed is replaced, not doubled, and so gets a fresh label and
        // readability after being overwritten.
        m_listBox->Delete(static_cast<unsigned>(listed));
    }
    const wxString name = presetName(path);
    const wxString label = readable ? name
                           : error == DocumentError::tooManyJobs
                               ? wxString::Format(_("%s (more than %d jobs)"), name, static_cast<int>(maxJobsInFile))
                           : error == DocumentError::notUtf8 ? wxString::Format(_("%s (not in UTF-8)"), name)
                                                             : wxString::Format(_("%s (unreadable)"), name);
    // At its place in name order, as every listing of files shows them.
    unsigned index = 0;
    // Compares the plain names taken from the paths, so a suffix such as "(unreadable)" does not
    // affect the order. With "A" and "C" listed, "B" passes "A", stops at "C" and gets index 1; a
    // name equal in order goes after the one already there.
    while (index < m_listBox->GetCount() &&
           !nameOrderLess(toUtf8(name), toUtf8(presetName(presetPath(static_cast<int>(index)))))) {
        ++index;
    }
    // The list box takes ownership of the new entry.
    m_listBox->Insert(label, index, new PresetEntry(path, readable));
    if (selected) {
        m_listBox->SetSelection(static_cast<int>(index));
    }
    return static_cast<int>(index);
}

bool JobPresetManager::savePreset(const wxString& name)
{
    const std::string path = presetFile(name);
    // An empty path means that the name gives no usable file name; nothing is written then.
    if (path.empty()) {
        return false;
    }
    ensurePresetFolder();
    if (!m_jobsPanel->getHost()->saveJobListFile(path, false)) {
        return false;
    }
    // Only after the file is written, since showPreset reads it back to judge it.
    showPreset(path);
    return true;
}

bool JobPresetManager::loadPreset(int index)
{
    return m_jobsPanel->getHost()->loadJobListFile(presetPath(index), false);
}

bool JobPresetManager::renamePreset(int index, const wxString& name)
{
    const std::string from = presetPath(index);
    const std::string to = presetFile(name);
    if (to.empty()) {
        return false;
    }
    // A preset that took the name since it was asked for stays.
    if (!moveFileAtomically(from, to, false)) {
        wxLogSysError(_("Failed to rename the preset \"%s\""), presetName(from));
        return false;
    }
    // The old item goes first, while its index still holds: inserting the new name at 0 would move
    // an old item from 2 to 3. showPreset returns the place of the new one, which keeps the
    // renamed preset selected.
    m_listBox->Delete(static_cast<unsigned>(index));
    m_listBox->SetSelection(showPreset(to));
    return true;
}

bool JobPresetManager::deletePresetFile(int index)
{
    const std::string path = presetPath(index);
    // std::remove returns 0 on success; after a failure the entry stays, as its file may still be
    // there.
    if (std::remove(path.c_str()) != 0) {
        wxLogSysError(_("Failed to delete the preset \"%s\""), presetName(path));
        return false;
    }
    m_listBox->Delete(static_cast<unsigned>(index));
    m_listBox->SetSelection(wxNOT_FOUND);
    updateButtons();
    return true;
}

void JobPresetManager::askSaveNew(const wxString& suggestion)
{
    if (m_jobsPanel->getPageCount() == 0) {
        showError(_("Your current job list is empty. Please add some jobs first."), this);
        return;
    }
    wxString name = suggestion;
    std::string path;
    // Each pass asks for a name. On a taken name, No asks again with the typed text still in the
    // field, Cancel gives up, and Yes goes on to overwrite.
    while (askPresetName(_("Choose a preset name for your current job list:"), wxString(), name, path)) {
        // Looks at the disk and not at the list, so a file added since the dialog opened is
        // noticed too.
        if (pathExists(path)) {
            const int answer = wxMessageBox(_("A preset with given name already exists and will be overwritten.\n\n"
                                              "Do you want to continue?"),
                                            _("Preset already exists"), wxYES_NO | wxCANCEL | wxICON_QUESTION, this);
            if (answer == wxNO) {
                continue;
            }
            if (answer != wxYES) {
                return;
            }
        }
        savePreset(name);
        return;
    }
}

void JobPresetManager::askRename(const wxString& suggestion)
{
    const int index = m_listBox->GetSelection();
    if (index == wxNOT_FOUND) {
        return;
    }
    wxString name = suggestion;
    std::string path;
    // With an empty suggestion the field starts with the preset's present name.
    while (askPresetName(_("Choose a new name for the preset:"), presetName(presetPath(index)), name, path)) {
        // Its own name too: that file exists.
        if (pathExists(path)) {
            showError(_("Preset with given name already exists. Please choose another name."), this);
            // The typed name is kept, so the next dialog offers it for editing.
            continue;
        }
        renamePreset(index, name);
        return;
    }
}

void JobPresetManager::askDelete()
{
    const int index = m_listBox->GetSelection();
    if (index == wxNOT_FOUND) {
        return;
    }
    if (wxMessageBox(_("Are you sure you want to delete given preset?"), _("Confirm"),
                     wxYES_NO | wxCANCEL | wxICON_QUESTION, this) == wxYES) {
        deletePresetFile(index);
    }
}

void JobPresetManager::load()
{
    const int index = m_listBox->GetSelection();
    // A double click comes here even when the Load button is disabled, so the check is needed here
    // as well; the dialog then stays open.
    if (index == wxNOT_FOUND || !isReadable(index)) {
        return;
    }
    // Whatever the load gives, the dialog has done its part.
    loadPreset(index);
    // EndModal requires that the dialog was opened with ShowModal.
    EndModal(wxID_OK);
}

std::unique_ptr<wxTextEntryDialog> JobPresetManager::createNameDialog(const wxString& prompt, const wxString& text)
{
    std::unique_ptr<wxTextEntryDialog> dialog(
        new wxTextEntryDialog(this, prompt, _("Preset name"), text, wxOK | wxCANCEL | wxCENTRE));
    // A single-line field: the toolkit refuses a change beyond the limit whole.
    dialog->SetMaxLength(maxNameLength);
    dialog->SetTextValidator(wxFILTER_ASCII);
    return dialog;
}

bool JobPresetManager::askPresetName(const wxString& prompt, const wxString& fallback, wxString& name,
                                     std::string& path)
{
    while (true) {
        // The name goes in as the suggestion and comes out as typed. The fallback fills in for an
        // empty one, both at the first dialog and after a refused name.
        if (name.empty()) {
            name = fallback;
        }
        // A fresh dialog for each pass; the previous one is destroyed at the end of its pass.
        std::unique_ptr<wxTextEntryDialog> dialog = createNameDialog(prompt, name);
        if (dialog->ShowModal() != wxID_OK) {
            // After a cancel the path is not to be used, as it may be empty or come from an
            // earlier pass.
            return false;
        }
        name = dialog->GetValue();
        // presetFile decides whether the name is usable, so the path and the check cannot
        // disagree.
        path = presetFile(name);
        if (!path.empty()) {
            return true;
        }
        showError(_("Preset name cannot be blank"), this);
        // Drops the refused text so that the next pass starts from the fallback: the present name
        // when renaming, an empty field when saving.
        name.clear();
    }
}

void JobPresetManager::updateButtons()
{
    const int index = m_listBox->GetSelection();
    // A preset that cannot be read can still be renamed or deleted, but not loaded. The selection
    // is tested first because isReadable needs a valid index.
    m_loadButton->Enable(index != wxNOT_FOUND && isReadable(index));
    m_renameButton->Enable(index != wxNOT_FOUND);
    m_deleteButton->Enable(index != wxNOT_FOUND);
}

void JobPresetManager::onListSelection(wxCommandEvent& event)
{
    updateButtons();
    event.Skip();
}

void JobPresetManager::onIdle(wxIdleEvent& event)
{
    // Selecting an item from code sends no list event, as after a rename, so the buttons are also
    // brought up to date whenever the program is idle.
    updateButtons();
    event.Skip();
}
