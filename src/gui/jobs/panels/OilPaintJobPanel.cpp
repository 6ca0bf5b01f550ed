// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/jobs/panels/OilPaintJobPanel.h"

// A one-setting panel: the base class gets the radius's description and the int member of
// OilPaintProcessor it fills.
OilPaintJobPanel::OilPaintJobPanel(wxWindow* parent, JobPage* page)
    : OneSettingJobPanel(parent, page, {"radius", wxTRANSLATE("Radius"), " (pixels)", 0, 8, 0, 1, true, 1, 2, 0, 9},
                         &OilPaintProcessor::radius)
{
}

QUORIN_JOB_PANEL_FACTORY(OilPaintJobPanel)
