// SPDX-License-Identifier: GPL-3.0-or-later
// The dialog in which the user keeps job lists as presets: saves the job
// list of its workspace as a new preset, loads one into it, renames and
// deletes them. Every preset file of the preset folder is listed by name; a
// file that does not read as a job list is listed as unreadable and cannot
// be loaded, but can be renamed and deleted. The dialog ends with wxID_OK
// after a load, with wxID_CANCEL otherwise.
#pragma once

#include <memory>
#include <string>

#include <wx/dialog.h>

class JobsPanel;
class wxButton;
class wxListBox;
class wxTextEntryDialog;

class JobPresetManager : public wxDialog
{
public:
    // Names typed by the user are at most this long, and ASCII.
    static const int maxNameLength = 32;

    explicit JobPresetManager(JobsPanel* jobsPanel);
    ~JobPresetManager() override;

    wxListBox* getListBox() const { return m_listBox; }
    wxButton* getLoadButton() const { return m_loadButton; }
    wxButton* getSaveNewButton() const { return m_saveNewButton; }
    wxButton* getRenameButton() const { return m_renameButton; }
    wxButton* getDeleteButton() const { return m_deleteButton; }

    std::string presetPath(int index) const;
    bool isReadable(int index) const;

    // The four file operations; each leaves the dialog open.
    bool savePreset(const wxString& name);
    bool loadPreset(int index);
    bool renamePreset(int index, const wxString& name);
    bool deletePresetFile(int index);

    // The commands of the buttons, asking for names and confirmation.
    void askSaveNew(const wxString& suggestion);
    void askRename(const wxString& suggestion);
    void askDelete();
    void load();

    // The field that asks for a name, with its length and ASCII limits.
    std::unique_ptr<wxTextEntryDialog> createNameDialog(const wxString& prompt, const wxString& text);

    // "Load" needs a readable entry, "Rename..." and "Delete" any entry.
    void updateButtons();

private:
    // The entry of the file (listed by path), added or brought up to date;
    // returns its index.
    int showPreset(const std::string& path);
    int findPreset(const std::string& path) const;
    // Asks, offering the name (the fallback when it is empty), until the
    // name entered gives a preset file; false when the user cancelled.
    bool askPresetName(const wxString& prompt, const wxString& fallback, wxString& name, std::string& path);

    void onListSelection(wxCommandEvent& event);
    void onIdle(wxIdleEvent& event);

    JobsPanel* m_jobsPanel;
    wxListBox* m_listBox = nullptr;
    wxButton* m_loadButton = nullptr;
    wxButton* m_saveNewButton = nullptr;
    wxButton* m_renameButton = nullptr;
    wxButton* m_deleteButton = nullptr;
    wxButton* m_cancelButton = nullptr;
};
