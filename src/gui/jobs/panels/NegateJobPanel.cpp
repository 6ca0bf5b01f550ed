#include "gui/jobs/panels/NegateJobPanel.h"

#include "processors/negate.h"

NegateJobPanel::NegateJobPanel(wxWindow* parent, JobPage* page) : JobPanel(parent, page)
{
    m_processor = new NegateProcessor();
    m_processors.push_back(m_processor);
    initialize();
}

QUORIN_JOB_PANEL_FACTORY(NegateJobPanel)
