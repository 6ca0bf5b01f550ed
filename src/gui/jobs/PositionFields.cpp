// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/jobs/PositionFields.h"

#include <wx/choice.h>
#include <wx/intl.h>
#include <wx/stattext.h>

#include "gui/controls/NumberCtrl.h"
#include "gui/documents/JobSettings.h"
#include "gui/jobs/JobPanel.h"
#include "gui/jobs/JobPanelControls.h"
#include "gui/jobs/JobSettingsBinding.h"

namespace {

// Shared by both signs and both axes: each field's range runs from minus this value to plus it.
const double maxPixels = 10000;
const double maxPercent = 100;

// The table index of the anchor code; -1 (no item) for a code the table lacks.
int anchorIndex(const ChoiceTable& table, int code)
{
    for (size_t i = 0; i < table.size(); ++i) {
        if (table[i].code == code) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

} // namespace

// Only creates the controls; createBox lays them out. They are child windows of the parent, which
// destroys them, so the plain pointers here are good only while the parent lives.
PositionFields::PositionFields(wxWindow* parent) : m_parent(parent)
{
    m_posX = createNumberField(parent, -maxPixels, maxPixels);
    m_posY = createNumberField(parent, -maxPixels, maxPixels);
    // The percent fields step by the automatic increments of their range.
    const auto percentField = [parent] {
        // The width of 0 leaves the field's width to the growing grid column; -1 keeps the default
        // height.
        return new NumberCtrl(parent, wxID_ANY, wxDefaultPosition, wxSize(0, -1),
                              NumberCtrl::ARROW_KEYS | NumberCtrl::SPIN_BUTTON, -maxPercent, maxPercent, 0, 1);
    };
    m_posRelX = percentField();
    m_posRelY = percentField();
    for (NumberCtrl* field : {m_posX, m_posY, m_posRelX, m_posRelY}) {
        field->setEmptyWhenZero(true);
    }
    m_anchorX = createChoice(parent, horizontalAnchorTable());
    m_anchorY = createChoice(parent, verticalAnchorTable());
}

// Puts the controls made by the constructor into new sizers, so it can be called only once: a
// window belongs to one sizer at a time. The caller adds the returned box to its own layout.
wxStaticBoxSizer* PositionFields::createBox() const
{
    // The grid fills row by row in the order of the Add calls, four cells to a row. The empty
    // first cell stands above the axis labels and keeps the headings over their columns.
    wxFlexGridSizer* grid = createFieldGrid(m_parent, {1, 1, 1, 2});
    grid->Add(0, 0);
    grid->Add(new wxStaticText(m_parent, wxID_ANY, _("Pixels")), 0, wxEXPAND);
    grid->Add(new wxStaticText(m_parent, wxID_ANY, _("%")), 0, wxEXPAND);
    grid->Add(new wxStaticText(m_parent, wxID_ANY, _("Anchor")), 0, wxEXPAND);
    grid->Add(createSettingLabel(m_parent, _("X")), 0, wxEXPAND | wxALIGN_CENTER_VERTICAL);
    grid->Add(m_posX, 0, wxEXPAND);
    grid->Add(m_posRelX, 0, wxEXPAND);
    grid->Add(m_anchorX, 0, wxEXPAND);
    grid->Add(createSettingLabel(m_parent, _("Y")), 0, wxEXPAND | wxALIGN_CENTER_VERTICAL);
    grid->Add(m_posY, 0, wxEXPAND);
    grid->Add(m_posRelY, 0, wxEXPAND);
    grid->Add(m_anchorY, 0, wxEXPAND);
    wxStaticBoxSizer* group = createGroup(m_parent, _("Position"));
    group->Add(grid, 0, wxEXPAND);
    return group;
}

void PositionFields::addSettings(JobSettingsBinding& binding, const PlacementFields& defaults) const
{
    binding.addInteger("posX", m_posX, defaults.posX);
    binding.addInteger("posY", m_posY, defaults.posY);
    binding.addReal("posRelX", m_posRelX, defaults.posRelX * 100.0);
    binding.addReal("posRelY", m_posRelY, defaults.posRelY * 100.0);
    // The list, the binding and apply must use the same table for an axis, because a selection is
    // just an index into it.
    binding.addWord("refX", m_anchorX, horizontalAnchorTable(), anchorIndex(horizontalAnchorTable(), defaults.refX));
    binding.addWord("refY", m_anchorY, verticalAnchorTable(), anchorIndex(verticalAnchorTable(), defaults.refY));
}

void PositionFields::bindChanges(JobPanel* panel) const
{
    for (NumberCtrl* field : {m_posX, m_posY, m_posRelX, m_posRelY}) {
        field->Bind(EVT_NUMBER_ENTRY, &JobPanel::onControlChanged, panel);
    }
    // A choice set from code sends no wxEVT_CHOICE, so only the user's own picks arrive this way.
    m_anchorX->Bind(wxEVT_CHOICE, &JobPanel::onControlChanged, panel);
    m_anchorY->Bind(wxEVT_CHOICE, &JobPanel::onControlChanged, panel);
}

// Pixels lose their fraction and percents become fractions of one: -12.5 in the field gives
// -0.125.
void PositionFields::apply(PlacementFields& fields) const
{
    fields.posX = truncateToInt(m_posX->getValue());
    fields.posY = truncateToInt(m_posY->getValue());
    fields.posRelX = m_posRelX->getValue() / 100.0;
    fields.posRelY = m_posRelY->getValue() / 100.0;
    applyChoice(m_anchorX, horizontalAnchorTable(), fields.refX);
    applyChoice(m_anchorY, verticalAnchorTable(), fields.refY);
}
