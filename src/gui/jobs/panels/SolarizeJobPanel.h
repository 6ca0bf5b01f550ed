// SPDX-License-Identifier: GPL-3.0-or-later
// The settings of the solarize job: the threshold in percent of the channel
// range. The slider's top end lies above what the processor takes (99.9 %
// in doubles is just over 0.999), which the panel hands on as 0.999.
#pragma once

#include "gui/jobs/OneSettingJobPanel.h"
#include "processors/solarize.h"

class SolarizeJobPanel : public OneSettingJobPanel<SolarizeProcessor, double>
{
public:
    SolarizeJobPanel(wxWindow* parent, JobPage* page);
};
