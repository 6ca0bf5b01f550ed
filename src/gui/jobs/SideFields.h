// SPDX-License-Identifier: GPL-3.0-or-later
// The margins of the four sides that the trim and canvas jobs take: per side
// a pixel field and a percent field (of the width for left and right, of
// the height for top and bottom), laid out in a grid under the headings
// "Pixels" and "%", stored under "left", "top", "right", "bottom" and the
// same keys with "Rel" (the percent as shown), and handed to an operation's
// fields of those names (the percents as fractions).
#pragma once

#include <wx/sizer.h>

#include "processors/support/margins.h"

class JobPanel;
class NumberCtrl;
class JobSettingsBinding;

class SideFields
{
public:
    // The pixel fields show 0 as empty and clamp typed values only at 0;
    // the percent fields have one decimal and clamp at the top as well when
    // asked. Files' values are clamped into both ranges as they load.
    SideFields(wxWindow* parent, double pixelMaximum, double percentMaximum, bool clampPercentAtMaximum);

    // Columns growing 2 : 1 : 1.
    wxFlexGridSizer* createGrid() const;
    void addSettings(JobSettingsBinding& binding) const;
    // Each field's change reaches the panel's onControlChanged.
    void bindChanges(JobPanel* panel) const;

    void apply(MarginFields& fields) const;

    NumberCtrl* left() const { return m_left; }
    NumberCtrl* top() const { return m_top; }
    NumberCtrl* right() const { return m_right; }
    NumberCtrl* bottom() const { return m_bottom; }
    NumberCtrl* leftRel() const { return m_leftRel; }
    NumberCtrl* topRel() const { return m_topRel; }
    NumberCtrl* rightRel() const { return m_rightRel; }
    NumberCtrl* bottomRel() const { return m_bottomRel; }

private:
    wxWindow* m_parent;
    NumberCtrl* m_left;
    NumberCtrl* m_top;
    NumberCtrl* m_right;
    NumberCtrl* m_bottom;
    NumberCtrl* m_leftRel;
    NumberCtrl* m_topRel;
    NumberCtrl* m_rightRel;
    NumberCtrl* m_bottomRel;
};
