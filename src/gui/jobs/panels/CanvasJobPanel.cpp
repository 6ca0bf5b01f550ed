// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/jobs/panels/CanvasJobPanel.h"

#include <wx/choice.h>
#include <wx/clrpicker.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "gui/controls/NumberCtrl.h"
#include "gui/jobs/JobPanelControls.h"
#include "processors/canvas.h"

// Builds three groups: the exact size with its anchors, the extent per side and the background
// colour. The number fields and choices are created before the grid, so Tab goes from width to
// height and then to the anchors, although each anchor stands beside its size field.
CanvasJobPanel::CanvasJobPanel(wxWindow* parent, JobPage* page) : JobPanel(parent, page)
{
    m_processor = new CanvasProcessor();
    m_processors.push_back(m_processor);

    m_widthCtrl = createSizeField(this, 10000);
    wxStaticText* widthLabel = createSettingLabel(this, _("Width"));
    m_heightCtrl = createSizeField(this, 10000);
    wxStaticText* heightLabel = createSettingLabel(this, _("Height"));
    m_anchorXChoice = createChoice(this, horizontalAnchorTable());
    m_anchorYChoice = createChoice(this, verticalAnchorTable());
    wxStaticText* pixelsHeading = new wxStaticText(this, wxID_ANY, _("Pixels"));
    wxStaticText* anchorHeading = new wxStaticText(this, wxID_ANY, _("Anchor"));

    // Three columns, filled row by row, so the order of the Add calls is the layout. The empty
    // first cell keeps the headings above the fields and the anchors; without it each heading
    // would move one column to the left.
    wxFlexGridSizer* exact = createFieldGrid(this, {2, 1, 1});
    exact->Add(0, 0);
    exact->Add(pixelsHeading, 0, wxEXPAND);
    exact->Add(anchorHeading, 0, wxEXPAND);
    exact->Add(widthLabel, 0, wxEXPAND | wxALIGN_CENTER_VERTICAL);
    exact->Add(m_widthCtrl, 0, wxEXPAND);
    exact->Add(m_anchorXChoice, 0, wxEXPAND);
    exact->Add(heightLabel, 0, wxEXPAND | wxALIGN_CENTER_VERTICAL);
    exact->Add(m_heightCtrl, 0, wxEXPAND);
    exact->Add(m_anchorYChoice, 0, wxEXPAND);
    wxStaticBoxSizer* exactGroup = createGroup(this, _("Exact dimensions"));
    exactGroup->Add(exact, 0, wxEXPAND);

    // SideFields is held by a unique_ptr of this panel, unlike the controls, which belong to their
    // parent window. It must exist before createGrid, addSettings, bindChanges and apply are
    // called, and getSideFields dereferences it unchecked.
    m_sideFields.reset(new SideFields(this, 5000, 300, false));
    wxStaticBoxSizer* sideGroup = createGroup(this, _("Extent per side"));
    sideGroup->Add(m_sideFields->createGrid(), 0, wxEXPAND);

    // The width of 0 lets the expanding sizer item set the width, and -1 keeps the default height.
    // Black is only the picker's first colour; the default of the setting comes from the processor
    // below.
    m_colorPicker = new wxColourPickerCtrl(this, wxID_ANY, *wxBLACK, wxDefaultPosition, wxSize(0, -1),
                                           wxCLRP_USE_TEXTCTRL);
    m_colorPicker->SetLabel(_("Canvas background color"));
    wxStaticBoxSizer* colorGroup = createGroup(this, _("Background color"));
    colorGroup->Add(m_colorPicker, 0, wxEXPAND);

    wxBoxSizer* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(exactGroup, 0, wxEXPAND);
    sizer->AddSpacer(FromDIP(8));
    sizer->Add(sideGroup, 0, wxEXPAND);
    sizer->AddSpacer(FromDIP(8));
    sizer->Add(colorGroup, 0, wxEXPAND);
    SetSizer(sizer);

    m_settingsBinding.addInteger("width", m_widthCtrl, 0);
    m_settingsBinding.addInteger("height", m_heightCtrl, 0);
    // The table passed here must be the one that filled the choice and the one applyChoice uses,
    // or a selected position would stand for a different word.
    m_settingsBinding.addWord("anchorX", m_anchorXChoice, horizontalAnchorTable(), 1);
    m_settingsBinding.addWord("anchorY", m_anchorYChoice, verticalAnchorTable(), 1);
    m_sideFields->addSettings(m_settingsBinding);
    m_settingsBinding.addColor("color", m_colorPicker, m_processor->colorRed, m_processor->colorGreen,
                               m_processor->colorBlue);

    initialize();
}

// The side fields bind their own controls, given this panel as the target; the rest are bound
// here, each with the event type its control sends.
void CanvasJobPanel::bindControlEvents()
{
    m_widthCtrl->Bind(EVT_NUMBER_ENTRY, &JobPanel::onControlChanged, this);
    m_heightCtrl->Bind(EVT_NUMBER_ENTRY, &JobPanel::onControlChanged, this);
    m_anchorXChoice->Bind(wxEVT_CHOICE, &JobPanel::onControlChanged, this);
    m_anchorYChoice->Bind(wxEVT_CHOICE, &JobPanel::onControlChanged, this);
    m_sideFields->bindChanges(this);
    m_colorPicker->Bind(wxEVT_COLOURPICKER_CHANGED, &JobPanel::onControlChanged, this);
}

void CanvasJobPanel::applyToProcessor()
{
    // Width and height are whole pixels, so the values are converted before they are stored. The
    // anchors and the colour are written straight into processor fields that the helpers receive
    // as arguments.
    m_processor->width = truncateToInt(m_widthCtrl->getValue());
    m_processor->height = truncateToInt(m_heightCtrl->getValue());
    applyChoice(m_anchorXChoice, horizontalAnchorTable(), m_processor->anchorX);
    applyChoice(m_anchorYChoice, verticalAnchorTable(), m_processor->anchorY);
    m_sideFields->apply(*m_processor);
    applyColor(m_colorPicker, m_processor->colorRed, m_processor->colorGreen, m_processor->colorBlue);
}

QUORIN_JOB_PANEL_FACTORY(CanvasJobPanel)
