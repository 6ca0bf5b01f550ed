// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/jobs/panels/PhotoFilterJobPanel.h"

#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "gui/jobs/JobPanelControls.h"
#include "processors/photo_filter.h"

namespace {

// Lets the user pick one of four looks and passes its code to the photo filter processor. This one
// table feeds the drop-down, the settings binding and applyChoice, so the three agree on the
// order. The constructor makes the processor and the control, binds them and only then calls
// initialize().
const ChoiceTable& filterTable()
{
    static const ChoiceTable table = {
        {"Kelvin", true, "kelvin", 0},
        {"Lomo", true, "lomo", 1},
        {"Nashville", true, "nashville", 2},
        {"Gotham", true, "gotham", 3},
    };
    return table;
}

} // namespace

PhotoFilterJobPanel::PhotoFilterJobPanel(wxWindow* parent, JobPage* page) : JobPanel(parent, page)
{
    m_processor = new PhotoFilterProcessor();
    m_processors.push_back(m_processor);

    m_filterChoice = createChoice(this, filterTable());
    wxStaticText* label = createSettingLabel(this, _("Filter"));
    wxFlexGridSizer* grid = createFieldGrid(this);
    addGridRow(grid, label, m_filterChoice);
    wxBoxSizer* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(grid, 0, wxEXPAND);
    SetSizer(sizer);

    // Kelvin, the processor's first look.
    m_settingsBinding.addWord("filter", m_filterChoice, filterTable(), 0);

    initialize();
}

void PhotoFilterJobPanel::bindControlEvents()
{
    m_filterChoice->Bind(wxEVT_CHOICE, &JobPanel::onControlChanged, this);
}

void PhotoFilterJobPanel::applyToProcessor()
{
    // Codes and positions coincide in this table: Nashville, item 2, sets the filter to 2.
    applyChoice(m_filterChoice, filterTable(), m_processor->filter);
}

QUORIN_JOB_PANEL_FACTORY(PhotoFilterJobPanel)
