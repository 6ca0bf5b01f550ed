// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/preview/PreviewerModeSelector.h"

#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/tglbtn.h>

#include "main/platform.h"
#include "gui/base/bitmaps.h"
#include "main/utils.h"

// Six toggle buttons act as a radio group, with the mode (1 to 6) as window id and the mode minus
// 1 as index into the file, name and button arrays. A click runs through onButton() to
// selectMode(), which has setMode() move the pressed state and then queues this event. Calling
// setMode() directly changes the selection without telling anyone.
wxDEFINE_EVENT(EVT_PREVIEW_MODE_CHANGED, wxCommandEvent);

namespace {

// Entry i belongs to mode i + 1, here and in modeNames, so both lists must keep the order of
// PreviewMode.
const char* const modeFiles[6] = {"a.png",          "b.png",         "ab-horizontal.png", "ab-horizontal-overlap.png",
                                  "ab-vertical.png", "ab-vertical-overlap.png"};

// wxTRANSLATE only marks the texts for extraction. They are translated in the constructor, since
// no language is loaded yet when static data is set up.
const char* const modeNames[6] = {wxTRANSLATE("Before"),
                                  wxTRANSLATE("After"),
                                  wxTRANSLATE("After (compare horizontal)"),
                                  wxTRANSLATE("After (compare horizontal with overlap)"),
                                  wxTRANSLATE("After (compare vertical)"),
                                  wxTRANSLATE("After (compare vertical with overlap)")};

// Keeps the order of modeFiles, so the result is indexed by mode minus 1.
std::vector<wxBitmap> loadModeBitmaps(const std::string& folder, wxWindow* window)
{
    std::vector<wxBitmap> bitmaps;
    for (const char* file : modeFiles) {
        const std::string path = resourcePath("bitmaps/preview-24/" + folder + "/" + file);
        bitmaps.push_back(loadBitmap(fromUtf8(path), wxBITMAP_TYPE_PNG, window));
    }
    return bitmaps;
}

} // namespace

PreviewerModeSelector::PreviewerModeSelector(wxWindow* parent)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER)
{
    const std::vector<wxBitmap> released = loadModeBitmaps("default", this);
    const std::vector<wxBitmap> pressed = loadModeBitmaps("pressed", this);

    // Keyboard traversal follows creation: the row's order, not the modes'.
    for (int mode : {1, 2, 3, 5, 4, 6}) {
        // Mode 5, for example, takes index 4 in the bitmaps, the names and m_buttons.
        createButton(mode - 1, this, mode, wxGetTranslation(modeNames[mode - 1]), released, pressed);
    }

    wxBoxSizer* row = new wxBoxSizer(wxHORIZONTAL);
    // From left to right: before, the whole compares (horizontal, vertical), the overlap compares
    // (horizontal, vertical), after. Gaps of 13 part the groups, gaps of 3 the buttons within one.
    row->Add(m_buttons[0], 0);
    row->AddSpacer(FromDIP(13));
    row->Add(m_buttons[2], 0);
    row->AddSpacer(FromDIP(3));
    row->Add(m_buttons[4], 0);
    row->AddSpacer(FromDIP(13));
    row->Add(m_buttons[3], 0);
    row->AddSpacer(FromDIP(3));
    row->Add(m_buttons[5], 0);
    row->AddSpacer(FromDIP(13));
    row->Add(m_buttons[1], 0);

    wxBoxSizer* column = new wxBoxSizer(wxVERTICAL);
    column->Add(row, 0, wxALIGN_CENTER);
    SetSizer(column);
    setMode(PreviewModeAfter);
}

wxBitmapToggleButton* PreviewerModeSelector::createButton(int index, wxWindow* parent, int id, const wxString& tooltip,
                                                          const std::vector<wxBitmap>& released,
                                                          const std::vector<wxBitmap>& pressed)
{
    wxBitmapToggleButton* button =
        new wxBitmapToggleButton(parent, id, released[static_cast<size_t>(index)], wxDefaultPosition,
                                 FromDIP(wxSize(30, 30)), wxBORDER_NONE, wxDefaultValidator, "check");
    // Takes the panel's colour as it is now; later changes reach the button through
    // SetBackgroundColour().
    button->SetBackgroundColour(GetBackgroundColour());
    button->SetBitmapPressed(pressed[static_cast<size_t>(index)]);
    button->SetToolTip(tooltip);
    button->Bind(wxEVT_TOGGLEBUTTON, &PreviewerModeSelector::onButton, this, id);
    m_buttons[index] = button;
    return button;
}

// Releases every button first, then presses the chosen one. A mode outside 1 to 6 leaves none
// pressed and m_mode as it was.
void PreviewerModeSelector::setMode(int mode)
{
    for (wxBitmapToggleButton* button : m_buttons) {
        button->SetValue(false);
    }
    if (mode >= 1 && mode <= m_buttonCount) {
        m_buttons[mode - 1]->SetValue(true);
        m_mode = mode;
    }
}

// Sends the event even if the mode is the same as before.
void PreviewerModeSelector::selectMode(int mode)
{
    setMode(mode);
    wxCommandEvent* event = new wxCommandEvent(EVT_PREVIEW_MODE_CHANGED, 0);
    event->SetEventObject(this);
    // Reports the stored mode, not the argument, so listeners get a valid mode even after a
    // rejected one.
    event->SetInt(m_mode);
    // The owners rebuild their images later, never inside the click.
    QueueEvent(event);
}

void PreviewerModeSelector::onButton(wxCommandEvent& event)
{
    selectMode(event.GetId());
}

// The buttons keep a colour of their own, so it is passed on to each. m_buttons starts out all
// null, and entries not yet filled are skipped.
bool PreviewerModeSelector::SetBackgroundColour(const wxColour& colour)
{
    for (int i = 0; i < m_buttonCount; ++i) {
        if (m_buttons[i] != nullptr) {
            m_buttons[i]->SetBackgroundColour(colour);
        }
    }
    return wxPanel::SetBackgroundColour(colour);
}

// Returns null for a mode outside 1 to 6.
wxBitmapToggleButton* PreviewerModeSelector::getButton(int mode) const
{
    return mode >= 1 && mode <= m_buttonCount ? m_buttons[mode - 1] : nullptr;
}
