#include "gui/jobs/panels/FlipJobPanel.h"

#include "processors/flip.h"

FlipJobPanel::FlipJobPanel(wxWindow* parent, JobPage* page) : JobPanel(parent, page)
{
    m_processors.push_back(new FlipProcessor());
    initialize();
}

QUORIN_JOB_PANEL_FACTORY(FlipJobPanel)
