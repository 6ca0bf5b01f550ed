// SPDX-License-Identifier: GPL-3.0-or-later
// The modeless start dialog "Start new workspace" of an empty main window:
// one of the job-list templates installed with the program, one of the
// user's presets, or a recently used workspace or job list, each a tile on
// one of three pages. The dialog opens nothing itself: it ends with a return
// code and asks to be closed, and its owner reads the chosen tile in its
// close handler.
#pragma once

#include <array>
#include <string>
#include <vector>

#include <wx/bitmap.h>
#include <wx/dialog.h>
#include <wx/filename.h>

class TemplateBtnPanel;
class wxBookCtrlBase;
class wxButton;
class wxScrolledWindow;
class wxSizer;

class NewWorkspaceDialog : public wxDialog
{
public:
    // The recent paths are newest first.
    NewWorkspaceDialog(wxWindow* parent, const wxString& title, const std::vector<std::string>& recentWorkspaces,
                       const std::vector<std::string>& recentJobLists);

    // The ten templates beside the program, in the order of the first page,
    // and their display names.
    static std::vector<std::string> builtInTemplatePaths();
    static std::vector<wxString> builtInTemplateNames();
    // The user's presets, sorted by name (nameOrderLess).
    static std::vector<std::string> presetFiles();

    // The file of the current page's selected tile; empty without one.
    wxFileName getSelectedFile() const;
    bool getSelectedAddToRecent() const;
    TemplateBtnPanel* getSelectedTile() const;
    bool hasSelection() const { return getSelectedTile() != nullptr; }
    void updateStartButton();

    // Ends with the code (the dialog is hidden) and asks to be closed.
    void finish(int code);

    const std::vector<TemplateBtnPanel*>& getTiles(int page) const;
    wxBookCtrlBase* getBook() const { return m_book; }
    wxButton* getStartButton() const { return m_startButton; }

private:
    void createGettingStartedPage();
    void createPresetsPage();
    void createRecentPage(const std::vector<std::string>& workspaces, const std::vector<std::string>& jobLists);
    wxScrolledWindow* createPage();
    // Adds the text and, below it, the grid of one tile per file to the page's content.
    void addSection(wxScrolledWindow* page, wxSizer* content, const wxString& text, const wxColour& colour,
                    const std::vector<std::string>& files, const std::vector<wxString>& labels,
                    const std::vector<wxBitmap>& bitmaps, int pageIndex, bool addToRecent);
    void finishPage(wxScrolledWindow* page, wxSizer* content);

    void onStart(wxCommandEvent& event);
    void onCancel(wxCommandEvent& event);
    void onIdle(wxIdleEvent& event);

    std::array<std::vector<TemplateBtnPanel*>, 3> m_tiles;
    wxBookCtrlBase* m_book = nullptr;
    wxButton* m_cancelButton = nullptr;
    wxButton* m_startButton = nullptr;
    wxScrolledWindow* m_gettingStartedPage = nullptr;
    wxScrolledWindow* m_presetsPage = nullptr;
    wxScrolledWindow* m_recentPage = nullptr;
    wxBitmap m_workspaceBitmap;
    wxBitmap m_jobListBitmap;
};
