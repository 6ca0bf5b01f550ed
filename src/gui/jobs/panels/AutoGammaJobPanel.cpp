#include "gui/jobs/panels/AutoGammaJobPanel.h"

#include "processors/auto_gamma.h"

AutoGammaJobPanel::AutoGammaJobPanel(wxWindow* parent, JobPage* page) : JobPanel(parent, page)
{
    m_processor = new AutoGammaProcessor();
    m_processors.push_back(m_processor);
    initialize();
}

QUORIN_JOB_PANEL_FACTORY(AutoGammaJobPanel)
