// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/jobs/SideFields.h"

#include <wx/intl.h>
#include <wx/stattext.h>

#include "gui/controls/NumberCtrl.h"
#include "gui/documents/JobSettings.h"
#include "gui/jobs/JobPanel.h"
#include "gui/jobs/JobPanelControls.h"
#include "gui/jobs/JobSettingsBinding.h"

SideFields::SideFields(wxWindow* parent, double pixelMaximum, double percentMaximum, bool clampPercentAtMaximum)
    : m_parent(parent)
{
    // Pointers to the members let one loop create and store the fields. The members have no
    // initial value, so a field missing from these lists would stay an invalid pointer.
    NumberCtrl** const pixels[] = {&m_left, &m_top, &m_right, &m_bottom};
    for (NumberCtrl** field : pixels) {
        *field = createSizeField(parent, pixelMaximum);
    }
    // These start out like the pixel fields and then get their one decimal and their own clamping:
    // the lower end holds in both cases, the upper end only when the caller asks for it.
    NumberCtrl** const percents[] = {&m_leftRel, &m_topRel, &m_rightRel, &m_bottomRel};
    for (NumberCtrl** field : percents) {
        *field = createSizeField(parent, percentMaximum);
        (*field)->setPrecision(1);
        (*field)->setClamping(true, clampPercentAtMaximum);
    }
}

// Call it once: the fields can sit in one sizer only, and the caller has to add the grid to its
// own layout.
wxFlexGridSizer* SideFields::createGrid() const
{
    // One row for each side, so that a side's label, pixel field and percent field cannot get
    // mixed up. The labels are translated in the loop below.
    const struct
    {
        const char* label;
        NumberCtrl* pixels;
        NumberCtrl* percent;
    } rows[] = {
        {"Left", m_left, m_leftRel}, {"Top", m_top, m_topRel}, {"Right", m_right, m_rightRel},
        {"Bottom", m_bottom, m_bottomRel}};
    wxFlexGridSizer* grid = createFieldGrid(m_parent, {2, 1, 1});
    grid->Add(0, 0);
    grid->Add(new wxStaticText(m_parent, wxID_ANY, _("Pixels")), 0, wxEXPAND);
    grid->Add(new wxStaticText(m_parent, wxID_ANY, _("%")), 0, wxEXPAND);
    for (const auto& row : rows) {
        grid->Add(createSettingLabel(m_parent, wxGetTranslation(row.label)), 0, wxEXPAND | wxALIGN_CENTER_VERTICAL);
        grid->Add(row.pixels, 0, wxEXPAND);
        grid->Add(row.percent, 0, wxEXPAND);
    }
    return grid;
}

// A new job starts without margins. The percents are bound as shown, with no factor, so 5 percent
// is stored as 5 and becomes 0.05 only in apply.
void SideFields::addSettings(JobSettingsBinding& binding) const
{
    binding.addInteger("left", m_left, 0);
    binding.addInteger("top", m_top, 0);
    binding.addInteger("right", m_right, 0);
    binding.addInteger("bottom", m_bottom, 0);
    binding.addReal("leftRel", m_leftRel, 0);
    binding.addReal("topRel", m_topRel, 0);
    binding.addReal("rightRel", m_rightRel, 0);
    binding.addReal("bottomRel", m_bottomRel, 0);
}

void SideFields::bindChanges(JobPanel* panel) const
{
    for (NumberCtrl* field : {m_left, m_top, m_right, m_bottom, m_leftRel, m_topRel, m_rightRel, m_bottomRel}) {
        field->Bind(EVT_NUMBER_ENTRY, &JobPanel::onControlChanged, panel);
    }
}

// Writes both kinds for each side, whether or not they are 0, so no earlier margin stays behind in
// the operation. A left percent of 12.5 gives a leftRel of 0.125.
void SideFields::apply(MarginFields& fields) const
{
    fields.left = truncateToInt(m_left->getValue());
    fields.top = truncateToInt(m_top->getValue());
    fields.right = truncateToInt(m_right->getValue());
    fields.bottom = truncateToInt(m_bottom->getValue());
    fields.leftRel = m_leftRel->getValue() / 100.0;
    fields.topRel = m_topRel->getValue() / 100.0;
    fields.rightRel = m_rightRel->getValue() / 100.0;
    fields.bottomRel = m_bottomRel->getValue() / 100.0;
}
