// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/jobs/panels/CharcoalJobPanel.h"

// The member pointer names the processor field this one setting controls. wxTRANSLATE only marks
// the label for translation.
CharcoalJobPanel::CharcoalJobPanel(wxWindow* parent, JobPage* page)
    : OneSettingJobPanel(parent, page, {"thickness", wxTRANSLATE("Thickness"), " (pixels)", 0, 20, 1, 1, false},
                         &CharcoalProcessor::thickness)
{
}

QUORIN_JOB_PANEL_FACTORY(CharcoalJobPanel)
