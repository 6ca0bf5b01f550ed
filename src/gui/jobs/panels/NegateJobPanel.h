// SPDX-License-Identifier: GPL-3.0-or-later
// The negate job: nothing to set but the job's own on/off state.
#pragma once

#include "gui/jobs/NoSettingJobPanel.h"
#include "processors/negate.h"

class NegateJobPanel : public NoSettingJobPanel<NegateProcessor>
{
public:
    using NoSettingJobPanel::NoSettingJobPanel;
};
