// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/jobs/panels/AutoTrimJobPanel.h"

#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "gui/controls/NumberCtrl.h"
#include "gui/controls/SliderNumberCtrl.h"
#include "gui/jobs/JobPanelControls.h"
#include "processors/auto_trim.h"

// Builds the trim settings around one AutoTrimProcessor, which is both listed in m_processors and
// kept typed in m_processor. Its field values are read for the match colour rows and the bindings,
// so it must be created first.
AutoTrimJobPanel::AutoTrimJobPanel(wxWindow* parent, JobPage* page) : MatchColorJobPanel(parent, page)
{
    m_processor = new AutoTrimProcessor();
    m_processors.push_back(m_processor);

    m_innerBox = new wxCheckBox(this, wxID_ANY, _("Inner"));
    m_maxCtrl = createNumberField(this, 0, 10000);
    m_maxCtrl->setEmptyWhenZero(true);
    // Created after its number field but added to the grid before it: the sizer decides the
    // position on screen, while creation order decides the tab order.
    wxStaticText* maxLabel = createSettingLabel(this, _("Max per side") + " (pixels)");
    m_relMaxCtrl = createSettingSlider(this, SliderNumberCtrl::LABEL_ABOVE, 0, 100, 0, 1, "0-1");
    m_relMaxCtrl->SetLabel(_("Max per side") + " (%)");
    m_relMaxCtrl->setEmptyWhenZero(true);
    m_relMaxCtrl->setSnapStep(1);
    wxGridSizer* matchColor =
        createMatchColorRows(m_processor->matchColorEnabled, m_processor->matchColorRed, m_processor->matchColorGreen,
                             m_processor->matchColorBlue, m_processor->matchColorFuzz);

    const int gap = FromDIP(4);
    // Two columns, filled row by row, so the label and the field added next share one row.
    wxGridSizer* limit = new wxGridSizer(2, gap, gap);
    limit->Add(maxLabel, 0, wxEXPAND | wxALIGN_CENTER_VERTICAL);
    limit->Add(m_maxCtrl, 0, wxEXPAND);

    wxBoxSizer* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_innerBox, 0, wxEXPAND);
    sizer->AddSpacer(FromDIP(8));
    sizer->Add(limit, 0, wxEXPAND);
    sizer->AddSpacer(FromDIP(8));
    sizer->Add(m_relMaxCtrl, 0, wxEXPAND);
    sizer->AddSpacer(FromDIP(8));
    sizer->Add(matchColor, 0, wxEXPAND);
    SetSizer(sizer);

    m_settingsBinding.addBoolean("inner", m_innerBox, m_processor->inner);
    m_settingsBinding.addInteger("max", m_maxCtrl, m_processor->max);
    // The relative limit is a fraction in the processor, so it is scaled to percent here; the
    // pixel limit above needs no scaling.
    m_settingsBinding.addReal("relMax", m_relMaxCtrl, m_processor->relMax * 100.0);

    initialize();
}

void AutoTrimJobPanel::bindControlEvents()
{
    m_innerBox->Bind(wxEVT_CHECKBOX, &JobPanel::onControlChanged, this);
    m_maxCtrl->Bind(EVT_NUMBER_ENTRY, &JobPanel::onControlChanged, this);
    m_relMaxCtrl->Bind(EVT_SLIDER_NUMBER_CHANGED, &JobPanel::onControlChanged, this);
    // Without this call the override would leave out the binding done by the base class for the
    // match colour rows.
    MatchColorJobPanel::bindControlEvents();
}

void AutoTrimJobPanel::applyToProcessor()
{
    m_processor->inner = m_innerBox->GetValue();
    // The two limits are passed on side by side, and the panel does not choose between them. With
    // 40 pixels and 25 percent entered, max becomes 40 and relMax 0.25.
    m_processor->max = truncateToInt(m_maxCtrl->getValue());
    m_processor->relMax = m_relMaxCtrl->getValue() / 100.0;
    applyMatchColor(*m_processor);
}

QUORIN_JOB_PANEL_FACTORY(AutoTrimJobPanel)
