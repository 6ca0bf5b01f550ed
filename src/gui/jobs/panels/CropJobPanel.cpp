// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/jobs/panels/CropJobPanel.h"

#include <wx/sizer.h>
#include <wx/stattext.h>

#include "gui/controls/NumberCtrl.h"
#include "gui/jobs/JobPanelControls.h"
#include "processors/crop.h"

namespace {

// Upper limit in pixels given to all four fields. It is a fixed number, not the size of an actual
// image.
const double maxPixels = 20000;

} // namespace

// Creates the fields in the order X, Y, width, height, which is also the order in which Tab visits
// them. Where they stand on screen is decided by the grid alone. Bindings come after the fields
// they point to, and initialize() after both.
CropJobPanel::CropJobPanel(wxWindow* parent, JobPage* page) : JobPanel(parent, page)
{
    m_processor = new CropProcessor();
    m_processors.push_back(m_processor);

    m_xPositionCtrl = createNumberField(this, 0, maxPixels);
    wxStaticText* xPositionLabel = createSettingLabel(this, _("X-position"));
    m_yPositionCtrl = createNumberField(this, 0, maxPixels);
    wxStaticText* yPositionLabel = createSettingLabel(this, _("Y-position"));
    m_widthCtrl = createSizeField(this, maxPixels);
    wxStaticText* widthLabel = createSettingLabel(this, _("Width"));
    m_heightCtrl = createSizeField(this, maxPixels);
    wxStaticText* heightLabel = createSettingLabel(this, _("Height"));
    // Only the two position fields get this setting; width and height keep what createSizeField
    // gave them.
    m_xPositionCtrl->setClamping(true, false);
    m_yPositionCtrl->setClamping(true, false);

    // Two columns, filled row by row, so label and field must be added alternately. A wxGridSizer
    // gives its cells equal size, which makes the label column as wide as the field column.
    wxGridSizer* grid = new wxGridSizer(2, FromDIP(4), FromDIP(4));
    const std::pair<wxStaticText*, NumberCtrl*> rows[] = {{xPositionLabel, m_xPositionCtrl},
                                                           {yPositionLabel, m_yPositionCtrl},
                                                           {widthLabel, m_widthCtrl},
                                                           {heightLabel, m_heightCtrl}};
    for (const auto& row : rows) {
        grid->Add(row.first, 0, wxEXPAND | wxALIGN_CENTER_VERTICAL);
        grid->Add(row.second, 0, wxEXPAND);
    }
    wxBoxSizer* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(grid, 0, wxEXPAND);
    SetSizer(sizer);

    // The defaults are literal zeros, not values read from the processor. Position 0, 0 with a
    // size that reaches to the edge keeps the whole image until the user enters something.
    m_settingsBinding.addInteger("left", m_xPositionCtrl, 0);
    m_settingsBinding.addInteger("top", m_yPositionCtrl, 0);
    m_settingsBinding.addInteger("width", m_widthCtrl, 0);
    m_settingsBinding.addInteger("height", m_heightCtrl, 0);

    initialize();
}

void CropJobPanel::bindControlEvents()
{
    for (NumberCtrl* field : {m_xPositionCtrl, m_yPositionCtrl, m_widthCtrl, m_heightCtrl}) {
        field->Bind(EVT_NUMBER_ENTRY, &JobPanel::onControlChanged, this);
    }
}

// Passes whole pixels on as entered, without scaling. Nothing here compares the rectangle with the
// size of an image.
void CropJobPanel::applyToProcessor()
{
    m_processor->left = truncateToInt(m_xPositionCtrl->getValue());
    m_processor->top = truncateToInt(m_yPositionCtrl->getValue());
    m_processor->width = truncateToInt(m_widthCtrl->getValue());
    m_processor->height = truncateToInt(m_heightCtrl->getValue());
}

QUORIN_JOB_PANEL_FACTORY(CropJobPanel)
