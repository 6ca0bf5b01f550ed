// SPDX-License-Identifier: GPL-3.0-or-later
// The "Position" box of the text and image jobs: per axis a pixel field, a
// percent field and an anchor choice, laid out as a table under the
// headings "Pixels", "%" and "Anchor", stored under "posX", "posY",
// "posRelX", "posRelY" (the percent as shown), "refX" and "refY" (the
// anchor's word), and handed to an operation's placement fields (the
// percents as fractions, the anchors as codes).
#pragma once

#include "processors/support/placement.h"

class JobPanel;
class JobSettingsBinding;
class NumberCtrl;
class wxChoice;
class wxStaticBoxSizer;
class wxWindow;

class PositionFields
{
public:
    // Pixels from -10000 to 10000, percents from -100 to 100 with one
    // decimal; each shows 0 as empty.
    explicit PositionFields(wxWindow* parent);

    wxStaticBoxSizer* createBox() const;
    // The keys with the values of a new operation's fields.
    void addSettings(JobSettingsBinding& binding, const PlacementFields& defaults) const;
    // Each control's change reaches the panel's onControlChanged.
    void bindChanges(JobPanel* panel) const;

    void apply(PlacementFields& fields) const;

    NumberCtrl* posX() const { return m_posX; }
    NumberCtrl* posY() const { return m_posY; }
    NumberCtrl* posRelX() const { return m_posRelX; }
    NumberCtrl* posRelY() const { return m_posRelY; }
    wxChoice* anchorX() const { return m_anchorX; }
    wxChoice* anchorY() const { return m_anchorY; }

private:
    wxWindow* m_parent;
    NumberCtrl* m_posX;
    NumberCtrl* m_posY;
    NumberCtrl* m_posRelX;
    NumberCtrl* m_posRelY;
    wxChoice* m_anchorX;
    wxChoice* m_anchorY;
};
