// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/jobs/panels/AutoMultiCropJobPanel.h"

#include <wx/sizer.h>

#include "gui/controls/SliderNumberCtrl.h"
#include "gui/jobs/JobPanelControls.h"
#include "processors/auto_multi_crop.h"

// The typed m_processor and the entry in m_processors are the same object, so what
// applyToProcessor writes reaches the processor in the list. The controls are created in the order
// they are laid out, which also gives their tab order.
AutoMultiCropJobPanel::AutoMultiCropJobPanel(wxWindow* parent, JobPage* page) : MatchColorJobPanel(parent, page)
{
    m_processor = new AutoMultiCropProcessor();
    m_processors.push_back(m_processor);

    // A double click gives a border of 20 pixels; a new job starts without.
    m_keepBorderCtrl = createSettingSlider(this, SliderNumberCtrl::LABEL_ABOVE, 0, 255, 20, 0, "0-1");
    m_keepBorderCtrl->SetLabel(_("Keep Border") + " (pixels)");
    m_keepBorderCtrl->setIncrements(1, 10);
    m_keepBorderCtrl->setEmptyWhenZero(true);
    m_minAreaCtrl = createSettingSlider(this, SliderNumberCtrl::LABEL_ABOVE, 0, 100, 0, 0, "0-1");
    m_minAreaCtrl->SetLabel(_("Min Area") + " (%)");
    m_minAreaCtrl->setEmptyWhenZero(true);
    wxGridSizer* matchColor =
        createMatchColorRows(m_processor->matchColorEnabled, m_processor->matchColorRed, m_processor->matchColorGreen,
                             m_processor->matchColorBlue, m_processor->matchColorFuzz);

    wxBoxSizer* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_keepBorderCtrl, 0, wxEXPAND);
    sizer->AddSpacer(FromDIP(8));
    sizer->Add(m_minAreaCtrl, 0, wxEXPAND);
    sizer->AddSpacer(FromDIP(8));
    sizer->Add(matchColor, 0, wxEXPAND);
    SetSizer(sizer);

    m_settingsBinding.addInteger("keepBorder", m_keepBorderCtrl, m_processor->keepBorder);
    // The processor holds the area as a fraction while the slider works in percent, so the default
    // is multiplied by 100 here and the value divided by 100 in applyToProcessor: 0.05 becomes 5
    // and goes back as 0.05.
    m_settingsBinding.addReal("minArea", m_minAreaCtrl, m_processor->minArea * 100.0);

    // Comes last, once the controls, the sizer and the bindings exist.
    initialize();
}

void AutoMultiCropJobPanel::bindControlEvents()
{
    m_keepBorderCtrl->Bind(EVT_SLIDER_NUMBER_CHANGED, &JobPanel::onControlChanged, this);
    m_minAreaCtrl->Bind(EVT_SLIDER_NUMBER_CHANGED, &JobPanel::onControlChanged, this);
    // This override replaces the base version, so the match colour part has to be called
    // explicitly.
    MatchColorJobPanel::bindControlEvents();
}

void AutoMultiCropJobPanel::applyToProcessor()
{
    // The border is a whole number of pixels, unlike the area below, which keeps its fraction.
    m_processor->keepBorder = truncateToInt(m_keepBorderCtrl->getValue());
    m_processor->minArea = m_minAreaCtrl->getValue() / 100.0;
    applyMatchColor(*m_processor);
}

QUORIN_JOB_PANEL_FACTORY(AutoMultiCropJobPanel)
