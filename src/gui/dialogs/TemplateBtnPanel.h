// SPDX-License-Identifier: GPL-3.0-or-later
// One choice of the start dialog: a selectable tile with an icon and a
// name, standing for a job-list or workspace file. At most one tile of a page
// is selected; hovering highlights a tile.
#pragma once

#include <wx/filename.h>
#include <wx/panel.h>

class NewWorkspaceDialog;

class TemplateBtnPanel : public wxPanel
{
public:
    TemplateBtnPanel(wxWindow* parent, NewWorkspaceDialog* dialog, const wxString& label, const wxFileName& file,
                     const wxBitmap& bitmap, const wxSize& size);

    // Selects this tile and deselects the other tiles of its page.
    void select(bool state);
    void setSelectedState(bool state);
    void setHighlighted(bool state);
    bool isSelected() const { return m_selected; }
    bool isHighlighted() const { return m_highlighted; }
    const wxFileName& getFile() const { return m_file; }

    // The page the tile is on (0, 1 or 2), set by the page builder.
    int m_page = -1;
    // Only for recent workspaces: the file goes to the front of its recent list when opened.
    bool m_addToRecent = false;

private:
    void onMouseEnter(wxMouseEvent& event);
    void onMouseLeave(wxMouseEvent& event);
    void onLeftDown(wxMouseEvent& event);
    void onLeftDoubleClick(wxMouseEvent& event);
    void setBackground(const wxColour* colour);

    NewWorkspaceDialog* m_dialog;
    wxFileName m_file;
    int m_hoverCount = 0;
    bool m_highlighted = false;
    bool m_selected = false;
};
