// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/jobs/panels/SepiaJobPanel.h"

// A one-setting panel for a percentage from 0 to 100, tied to the double member of SepiaProcessor.
SepiaJobPanel::SepiaJobPanel(wxWindow* parent, JobPage* page)
    : OneSettingJobPanel(parent, page, {"threshold", wxTRANSLATE("Threshold"), " (%)", 0, 100, 0, 100, true},
                         &SepiaProcessor::threshold)
{
}

QUORIN_JOB_PANEL_FACTORY(SepiaJobPanel)
