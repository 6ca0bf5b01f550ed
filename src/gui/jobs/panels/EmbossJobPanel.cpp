// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/jobs/panels/EmbossJobPanel.h"

// Describes a single radius setting to OneSettingJobPanel, which is tied to
// EmbossProcessor::radius through the member pointer.
EmbossJobPanel::EmbossJobPanel(wxWindow* parent, JobPage* page)
    : OneSettingJobPanel(parent, page, {"radius", wxTRANSLATE("Radius"), " (pixels)", 0, 4, 1, 1, false, 0.1, 1, 9, 5},
                         &EmbossProcessor::radius)
{
}

QUORIN_JOB_PANEL_FACTORY(EmbossJobPanel)
