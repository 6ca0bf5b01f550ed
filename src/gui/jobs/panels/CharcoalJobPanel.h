// SPDX-License-Identifier: GPL-3.0-or-later
// The settings of the charcoal job: the thickness of the strokes in pixels.
#pragma once

#include "gui/jobs/OneSettingJobPanel.h"
#include "processors/charcoal.h"

class CharcoalJobPanel : public OneSettingJobPanel<CharcoalProcessor, double>
{
public:
    CharcoalJobPanel(wxWindow* parent, JobPage* page);
};
