// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/jobs/JobDialog.h"

#include <algorithm>
#include <iterator>

#include <wx/button.h>
#include <wx/generic/statbmpg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/wrapsizer.h>

#include "gui/base/ThemeColours.h"
#include "gui/base/fonts.h"
#include "main/platform.h"
#include "gui/base/bitmaps.h"
#include "main/utils.h"

namespace {

// The room a tile's label leaves on each side, in DIP.
const int labelMargin = 5;

} // namespace

// Stacks the icon above the label and gives the tile and both children the same mouse handlers, so
// that the whole area behaves as one control.
JobBtnPanel::JobBtnPanel(wxWindow* parent, const wxString& displayName, const wxBitmap& icon)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER)
{
    SetMinSize(FromDIP(wxSize(80, 70)));
    m_icon = new wxGenericStaticBitmap(this, wxID_ANY, icon);
    // Brightness/Contrast shows on two lines, the slash ending the first.
    wxString text = displayName;
    text.Replace("/", "/\n");
    m_label = new wxStaticText(this, wxID_ANY, text, wxDefaultPosition, wxDefaultSize, wxALIGN_CENTRE_HORIZONTAL);
    // The font has to be set before Wrap below, which measures the text in the label's current
    // font.
    if (fontSmall != nullptr) {
        m_label->SetFont(*fontSmall);
    }
    m_label->SetForegroundColour(*colourTextMuted);
    // The tiles touch: a label as wide as its tile would run into the next
    // tile's ("Auto SharpenInfrared Clean"), so each keeps clear of its edges.
    m_label->Wrap(FromDIP(80) - 2 * FromDIP(labelMargin));

    wxBoxSizer* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_icon, 0, wxALIGN_CENTER_HORIZONTAL | wxTOP | wxBOTTOM, FromDIP(3));
    sizer->Add(m_label, 1, wxEXPAND);
    SetSizer(sizer);

    // The toolkit sends mouse events to the window right under the pointer and does not pass them
    // up to its parent. Bound to the tile alone, the handlers would miss clicks on the icon and
    // the label.
    for (wxWindow* window : {static_cast<wxWindow*>(this), m_icon, static_cast<wxWindow*>(m_label)}) {
        window->Bind(wxEVT_ENTER_WINDOW, &JobBtnPanel::onMouseEnter, this);
        window->Bind(wxEVT_LEAVE_WINDOW, &JobBtnPanel::onMouseLeave, this);
        window->Bind(wxEVT_LEFT_DOWN, &JobBtnPanel::onClick, this);
        window->Bind(wxEVT_LEFT_DCLICK, &JobBtnPanel::onDoubleClick, this);
        window->SetCursor(wxCursor(wxCURSOR_HAND));
    }
}

void JobBtnPanel::setSelected(bool selected)
{
    // Without a change there is no new colour and no repaint.
    if (selected == m_selected) {
        return;
    }
    SetBackgroundColour(selected ? *colourGrey230 : wxNullColour);
    m_selected = selected;
    Refresh();
}

// Picks one of four backgrounds: grey 220 when hovered and selected, 240 when only hovered, 230
// when only selected, and the default one, through wxNullColour, when neither.
void JobBtnPanel::setHovered(bool hovered)
{
    if (hovered == m_hovered) {
        return;
    }
    if (hovered) {
        SetBackgroundColour(m_selected ? *colourGrey220 : *colourGrey240);
    } else {
        SetBackgroundColour(m_selected ? *colourGrey230 : wxNullColour);
    }
    m_hovered = hovered;
    Refresh();
}

void JobBtnPanel::onMouseEnter(wxMouseEvent& event)
{
    // Passing from the tile onto its icon brings an enter for one window and a leave for the
    // other. Entering the tile makes the count 1, entering the icon 2, and leaving the tile 1
    // again, so the tile stays hovered until the pointer has left them all.
    ++m_hoverCount;
    setHovered(true);
    event.Skip();
}

void JobBtnPanel::onMouseLeave(wxMouseEvent& event)
{
    // A leave without its enter (the pointer was there before the tile) counts for nothing.
    m_hoverCount = std::max(0, m_hoverCount - 1);
    if (m_hoverCount == 0) {
        setHovered(false);
    }
    event.Skip();
}

void JobBtnPanel::onClick(wxMouseEvent& event)
{
    setSelected(!m_selected);
    event.StopPropagation();
}

void JobBtnPanel::onDoubleClick(wxMouseEvent& event)
{
    // The first press of a double click has already gone through onClick and toggled the tile.
    // Setting the state instead of toggling again leaves it selected whichever way it began: a
    // selected tile is cleared by the press and selected again here.
    setSelected(true);
    event.StopPropagation();
    // The tile's parent is the content panel and that panel's parent is the dialog, so this
    // depends on exactly two levels. Under another kind of window, or in a dialog not shown
    // modally, the double click just selects.
    wxDialog* dialog = wxDynamicCast(GetParent()->GetParent(), wxDialog);
    if (dialog != nullptr && dialog->IsModal()) {
        dialog->EndModal(wxID_OK);
    }
}

JobDialog::JobDialog(wxWindow* parent, const wxString& title)
    : wxDialog(parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxFRAME_FLOAT_ON_PARENT)
{
    setFixedColours(this, *colourBackground);
    // Set before any child is made, so that the children take the font over from the dialog; the
    // headings then derive their bold one from it.
    if (fontNormal != nullptr) {
        SetFont(*fontNormal);
    }
    const std::vector<wxString> names = jobTypeNames();
    const std::vector<std::string> icons = jobTypeIcons32();
    const std::vector<std::vector<JobTypeIndex>> categoryTypes = jobCategoryTypes();
    const std::vector<wxString> categoryNames = jobCategoryNames();

    wxPanel* content = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER);
    content->SetDoubleBuffered(true);

    wxBoxSizer* columns = new wxBoxSizer(wxHORIZONTAL);
    bool firstColumn = true;
    for (const std::vector<int>& column : jobCategoryColumns()) {
        // The gap goes in front of every column but the first, so two columns have one gap between
        // them and none at the outer edges.
        if (!firstColumn) {
            columns->AddSpacer(FromDIP(25));
        }
        firstColumn = false;
        wxBoxSizer* columnSizer = new wxBoxSizer(wxVERTICAL);
        bool firstCategory = true;
        for (int category : column) {
            const std::vector<JobTypeIndex>& offered = categoryTypes[category];
            // An empty category leaves no heading and no gap. firstCategory is not touched either,
            // so the next category with tiles still starts at the top of the column.
            if (offered.empty()) {
                continue;
            }
            if (!firstCategory) {
                columnSizer->AddSpacer(FromDIP(15));
            }
            firstCategory = false;
            wxStaticText* heading = new wxStaticText(content, wxID_ANY, categoryNames[category]);
            heading->SetForegroundColour(*colourAccentText);
            heading->SetFont(heading->GetFont().Bold());
            columnSizer->Add(heading, 0, wxEXPAND);
            columnSizer->AddSpacer(FromDIP(3));
            wxWrapSizer* tiles = new wxWrapSizer(wxHORIZONTAL);
            for (JobTypeIndex type : offered) {
                const wxBitmap icon = loadBitmap(fromUtf8(icons[type]), wxBITMAP_TYPE_PNG, this);
                JobBtnPanel* tile = new JobBtnPanel(content, names[type], icon);
                // The two lists grow together: the type at an index belongs to the tile at the
                // same index, and getSelectedTypes relies on that.
                m_tiles.push_back(tile);
                m_tileTypes.push_back(type);
                tiles->Add(tile, 0, wxALL, 0);
            }
            columnSizer->Add(tiles, 0, wxEXPAND);
        }
        columns->Add(columnSizer, 1, wxEXPAND);
    }

    // The standard ids let wxDialog close itself with the matching result, so neither button needs
    // a handler here.
    wxButton* add = new wxButton(content, wxID_OK, _("Add"));
    add->SetDefault();
    wxButton* cancel = new wxButton(content, wxID_CANCEL, _("Cancel"));
    wxBoxSizer* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(add, 1);
    buttons->AddSpacer(FromDIP(5));
    buttons->Add(cancel, 1);

    wxBoxSizer* contentSizer = new wxBoxSizer(wxVERTICAL);
    contentSizer->Add(columns, 1, wxEXPAND);
    contentSizer->AddStretchSpacer();
    contentSizer->Add(buttons, 0, wxALIGN_CENTER_HORIZONTAL | wxTOP, FromDIP(15));
    content->SetSizer(contentSizer);

    wxBoxSizer* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(content, 0, wxEXPAND | wxALL, FromDIP(25));
    SetSizer(sizer);
    SetSize(FromDIP(wxSize(920, 640)));
    SetMinSize(GetSize());
}

std::vector<JobTypeIndex> JobDialog::getSelectedTypes() const
{
    // Goes by the order in which the tiles were made, not the order in which they were clicked.
    // With nothing selected the result is empty.
    std::vector<JobTypeIndex> types;
    for (size_t i = 0; i < m_tiles.size(); ++i) {
        if (m_tiles[i]->isSelected()) {
            types.push_back(m_tileTypes[i]);
        }
    }
    return types;
}
