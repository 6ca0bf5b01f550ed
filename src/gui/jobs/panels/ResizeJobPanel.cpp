// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/jobs/panels/ResizeJobPanel.h"

#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include "gui/controls/NumberCtrl.h"
#include "gui/controls/SliderNumberCtrl.h"
#include "gui/jobs/JobPanelControls.h"
#include "processors/resize.h"

// Offers the ways of giving a new size side by side and copies them all to the resize processor,
// without choosing between them here. The constructor creates the processor first, since its
// values are the defaults of the bindings, then the controls, the layout and the bindings, and
// calls initialize() last, when everything it may need exists. From then on a change in a control
// goes to JobPanel's onControlChanged, and applyToProcessor carries the values over. Only the two
// factors change unit on the way: percent in the controls, plain factors in the processor.
ResizeJobPanel::ResizeJobPanel(wxWindow* parent, JobPage* page) : JobPanel(parent, page)
{
    m_processor = new ResizeProcessor();
    m_processors.push_back(m_processor);

    // Width and height get their sliders from the same function, so that range, steps and clamping
    // cannot drift apart.
    const auto factor = [this] {
        // The constructor's 1 % is also what a double click restores.
        SliderNumberCtrl* slider = createSettingSlider(this, 1, 0, 300, 1, 1, "0-1");
        slider->setIncrements(1, 10);
        // Only the lower limit is enforced; a percentage above the slider's 300 can still be
        // typed.
        slider->setClamping(true, false);
        return slider;
    };
    m_widthCtrl = createSizeField(this, 10000);
    wxStaticText* widthLabel = createSettingLabel(this, _("Width") + " (pixels)");
    m_heightCtrl = createSizeField(this, 10000);
    wxStaticText* heightLabel = createSettingLabel(this, _("Height") + " (pixels)");
    m_widthFactorCtrl = factor();
    wxStaticText* widthFactorLabel = createSettingLabel(this, _("Width") + " (%)");
    m_heightFactorCtrl = factor();
    wxStaticText* heightFactorLabel = createSettingLabel(this, _("Height") + " (%)");
    m_sourceDpiCtrl = createSizeField(this, 6400);
    wxStaticText* sourceDpiLabel = createSettingLabel(this, _("Source DPI"));
    m_targetDpiCtrl = createSizeField(this, 6400);
    wxStaticText* targetDpiLabel = createSettingLabel(this, _("Target DPI"));
    m_keepAspectRatioBox = new wxCheckBox(this, wxID_ANY, _("Keep Aspect Ratio"));
    m_onlyShrinkBox = new wxCheckBox(this, wxID_ANY, _("Only shrink"));
    m_onlyEnlargeBox = new wxCheckBox(this, wxID_ANY, _("Only enlarge"));

    wxFlexGridSizer* grid = createFieldGrid(this);
    addGridRow(grid, widthLabel, m_widthCtrl);
    addGridRow(grid, heightLabel, m_heightCtrl);
    addGridRow(grid, widthFactorLabel, m_widthFactorCtrl);
    addGridRow(grid, heightFactorLabel, m_heightFactorCtrl);
    addGridRow(grid, sourceDpiLabel, m_sourceDpiCtrl);
    addGridRow(grid, targetDpiLabel, m_targetDpiCtrl);
    wxStaticBoxSizer* conditions = new wxStaticBoxSizer(wxHORIZONTAL, this, _("Conditions"));
    conditions->Add(m_onlyShrinkBox, 1, wxEXPAND);
    conditions->AddSpacer(FromDIP(8));
    conditions->Add(m_onlyEnlargeBox, 1, wxEXPAND);

    wxBoxSizer* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(grid, 0, wxEXPAND);
    sizer->AddSpacer(FromDIP(8));
    sizer->Add(m_keepAspectRatioBox, 0, wxEXPAND);
    sizer->AddSpacer(FromDIP(8));
    sizer->Add(conditions, 0, wxEXPAND);
    SetSizer(sizer);

    m_settingsBinding.addInteger("width", m_widthCtrl, m_processor->width);
    m_settingsBinding.addInteger("height", m_heightCtrl, m_processor->height);
    // Shown in percent, so a processor factor of 0.25 gives a default of 25. applyToProcessor
    // undoes the multiplication.
    m_settingsBinding.addReal("widthFactor", m_widthFactorCtrl, m_processor->widthFactor * 100.0);
    m_settingsBinding.addReal("heightFactor", m_heightFactorCtrl, m_processor->heightFactor * 100.0);
    m_settingsBinding.addInteger("sourceDpi", m_sourceDpiCtrl, m_processor->sourceDpi);
    m_settingsBinding.addInteger("targetDpi", m_targetDpiCtrl, m_processor->targetDpi);
    m_settingsBinding.addBoolean("keepAspectRatio", m_keepAspectRatioBox, m_processor->keepAspectRatio);
    m_settingsBinding.addBoolean("onlyShrink", m_onlyShrinkBox, m_processor->onlyShrink);
    m_settingsBinding.addBoolean("onlyEnlarge", m_onlyEnlargeBox, m_processor->onlyEnlarge);

    initialize();
}

void ResizeJobPanel::bindControlEvents()
{
    // Number fields, sliders and check boxes each announce a change with their own event type,
    // hence the separate loops; all end in the same handler. A control left out here would change
    // without the panel noticing.
    for (NumberCtrl* field : {m_widthCtrl, m_heightCtrl}) {
        field->Bind(EVT_NUMBER_ENTRY, &JobPanel::onControlChanged, this);
    }
    for (SliderNumberCtrl* slider : {m_widthFactorCtrl, m_heightFactorCtrl}) {
        slider->Bind(EVT_SLIDER_NUMBER_CHANGED, &JobPanel::onControlChanged, this);
    }
    for (NumberCtrl* field : {m_sourceDpiCtrl, m_targetDpiCtrl}) {
        field->Bind(EVT_NUMBER_ENTRY, &JobPanel::onControlChanged, this);
    }
    for (wxCheckBox* box : {m_keepAspectRatioBox, m_onlyShrinkBox, m_onlyEnlargeBox}) {
        box->Bind(wxEVT_CHECKBOX, &JobPanel::onControlChanged, this);
    }
}

// Passes on every field, including those left at their defaults, so a value cleared in the panel
// also replaces the processor's earlier one.
void ResizeJobPanel::applyToProcessor()
{
    m_processor->width = truncateToInt(m_widthCtrl->getValue());
    m_processor->height = truncateToInt(m_heightCtrl->getValue());
    // 250 % becomes 2.5; the sizes and resolutions around it are handed over as whole numbers
    // without scaling.
    m_processor->widthFactor = m_widthFactorCtrl->getValue() / 100.0;
    m_processor->heightFactor = m_heightFactorCtrl->getValue() / 100.0;
    m_processor->sourceDpi = truncateToInt(m_sourceDpiCtrl->getValue());
    m_processor->targetDpi = truncateToInt(m_targetDpiCtrl->getValue());
    m_processor->keepAspectRatio = m_keepAspectRatioBox->GetValue();
    m_processor->onlyShrink = m_onlyShrinkBox->GetValue();
    m_processor->onlyEnlarge = m_onlyEnlargeBox->GetValue();
}

QUORIN_JOB_PANEL_FACTORY(ResizeJobPanel)
