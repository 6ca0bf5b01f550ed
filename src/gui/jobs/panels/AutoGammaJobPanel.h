// SPDX-License-Identifier: GPL-3.0-or-later
// The auto gamma job: nothing to set but the job's own on/off state.
#pragma once

#include "gui/jobs/NoSettingJobPanel.h"
#include "processors/auto_gamma.h"

class AutoGammaJobPanel : public NoSettingJobPanel<AutoGammaProcessor>
{
public:
    using NoSettingJobPanel::NoSettingJobPanel;
};
