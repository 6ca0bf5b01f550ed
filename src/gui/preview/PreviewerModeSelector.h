// SPDX-License-Identifier: GPL-3.0-or-later
// The row of six toggle buttons that chooses how a previewer shows the
// before and after images of an input.
#pragma once

#include <vector>

#include <wx/bitmap.h>
#include <wx/event.h>
#include <wx/panel.h>

class wxBitmapToggleButton;

// The preview modes, 1 to 6: "Before", "After", the two whole compares and
// the two overlap compares.
enum PreviewMode
{
    PreviewModeBefore = 1,
    PreviewModeAfter = 2,
    PreviewModeHorizontal = 3,
    PreviewModeHorizontalOverlap = 4,
    PreviewModeVertical = 5,
    PreviewModeVerticalOverlap = 6
};

// Carries the new mode as its integer; the selector is its event object.
wxDECLARE_EVENT(EVT_PREVIEW_MODE_CHANGED, wxCommandEvent);

class PreviewerModeSelector : public wxPanel
{
public:
    explicit PreviewerModeSelector(wxWindow* parent);

    int getMode() const { return m_mode; }
    void setMode(int mode);
    void selectMode(int mode);
    bool SetBackgroundColour(const wxColour& colour) override;

    wxBitmapToggleButton* getButton(int mode) const;

private:
    void onButton(wxCommandEvent& event);
    wxBitmapToggleButton* createButton(int index, wxWindow* parent, int id, const wxString& tooltip,
                                       const std::vector<wxBitmap>& released, const std::vector<wxBitmap>& pressed);

    static constexpr int m_buttonCount = 6;
    int m_mode = PreviewModeAfter;
    wxBitmapToggleButton* m_buttons[m_buttonCount] = {};
};
