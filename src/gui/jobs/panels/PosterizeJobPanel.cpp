// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/jobs/panels/PosterizeJobPanel.h"

// A one-setting panel for a count from 2 to 255, tied to the int member of PosterizeProcessor.
PosterizeJobPanel::PosterizeJobPanel(wxWindow* parent, JobPage* page)
    : OneSettingJobPanel(parent, page, {"levels", wxTRANSLATE("Levels"), "", 2, 255, 0, 1, true},
                         &PosterizeProcessor::levels)
{
}

QUORIN_JOB_PANEL_FACTORY(PosterizeJobPanel)
