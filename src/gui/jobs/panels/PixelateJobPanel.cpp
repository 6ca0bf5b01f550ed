// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/jobs/panels/PixelateJobPanel.h"

// A one-setting panel: the base class gets the percentage's description and the double member of
// PixelateProcessor it fills.
PixelateJobPanel::PixelateJobPanel(wxWindow* parent, JobPage* page)
    : OneSettingJobPanel(parent, page, {"factor", wxTRANSLATE("Factor"), " (%)", 0, 100, 1, 100, false},
                         &PixelateProcessor::factor)
{
}

QUORIN_JOB_PANEL_FACTORY(PixelateJobPanel)
