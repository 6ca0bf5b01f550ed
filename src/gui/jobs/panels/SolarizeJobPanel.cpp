// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/jobs/panels/SolarizeJobPanel.h"

// Ties a single percent slider to SolarizeProcessor::factor by handing the shared one-setting
// panel a member pointer.
SolarizeJobPanel::SolarizeJobPanel(wxWindow* parent, JobPage* page)
    : OneSettingJobPanel(parent, page, {"factor", wxTRANSLATE("Factor"), " (%)", 0, 100, 1, 100, false, 0, 0, 0, 0, 0.999},
                         &SolarizeProcessor::factor)
{
}

QUORIN_JOB_PANEL_FACTORY(SolarizeJobPanel)
