#include "gui/jobs/panels/RotateJobPanel.h"

#include <wx/sizer.h>

#include "gui/controls/SliderNumberCtrl.h"
#include "gui/jobs/JobPanelControls.h"
#include "processors/rotate.h"

RotateJobPanel::RotateJobPanel(wxWindow* parent, JobPage* page) : JobPanel(parent, page)
{
    m_processor = new RotateProcessor();
    m_processors.push_back(m_processor);

    m_degreesCtrl = createAngleSlider(this, _("Degrees"));

    wxBoxSizer* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_degreesCtrl, 0, wxEXPAND);
    SetSizer(sizer);

    m_settingsBinding.addReal("degrees", m_degreesCtrl, 0);

    initialize();
}

void RotateJobPanel::bindControlEvents()
{
    m_degreesCtrl->Bind(EVT_SLIDER_NUMBER_CHANGED, &JobPanel::onControlChanged, this);
}

void RotateJobPanel::applyToProcessor()
{
    m_processor->degrees = m_degreesCtrl->getValue();
}

QUORIN_JOB_PANEL_FACTORY(RotateJobPanel)
