// SPDX-License-Identifier: GPL-3.0-or-later
// The add-job dialog: every job type that has a settings panel as a tile
// (icon and name), grouped by category in two columns. Any number of tiles
// can be selected; the caller adds the chosen types.
#pragma once

#include <vector>

#include <wx/dialog.h>
#include <wx/panel.h>

#include "gui/jobs/JobRegistry.h"

class wxStaticText;

// One tile: a click toggles it, a double click selects it and ends the
// dialog with OK. Its background shows hover and selection.
class JobBtnPanel : public wxPanel
{
public:
    JobBtnPanel(wxWindow* parent, const wxString& displayName, const wxBitmap& icon);

    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    bool isHovered() const { return m_hovered; }
    void setHovered(bool hovered);

    wxWindow* getIcon() const { return m_icon; }
    wxStaticText* getLabel() const { return m_label; }

private:
    void onMouseEnter(wxMouseEvent& event);
    void onMouseLeave(wxMouseEvent& event);
    void onClick(wxMouseEvent& event);
    void onDoubleClick(wxMouseEvent& event);

    wxWindow* m_icon = nullptr;
    wxStaticText* m_label = nullptr;
    // Enter events minus leave events of the tile and its two children.
    int m_hoverCount = 0;
    bool m_hovered = false;
    bool m_selected = false;
};

class JobDialog : public wxDialog
{
public:
    JobDialog(wxWindow* parent, const wxString& title);

    // The selected tiles' types in screen order: first column top to
    // bottom, then the second.
    std::vector<JobTypeIndex> getSelectedTypes() const;

    const std::vector<JobBtnPanel*>& getTiles() const { return m_tiles; }
    const std::vector<JobTypeIndex>& getTileTypes() const { return m_tileTypes; }

private:
    std::vector<JobBtnPanel*> m_tiles;
    std::vector<JobTypeIndex> m_tileTypes;
};
