#include "gui/jobs/panels/MirrorJobPanel.h"

#include "processors/mirror.h"

MirrorJobPanel::MirrorJobPanel(wxWindow* parent, JobPage* page) : JobPanel(parent, page)
{
    m_processors.push_back(new MirrorProcessor());
    initialize();
}

QUORIN_JOB_PANEL_FACTORY(MirrorJobPanel)
