// SPDX-License-Identifier: GPL-3.0-or-later
// The settings of the posterize job: the number of levels each channel keeps.
#pragma once

#include "gui/jobs/OneSettingJobPanel.h"
#include "processors/posterize.h"

class PosterizeJobPanel : public OneSettingJobPanel<PosterizeProcessor, int>
{
public:
    PosterizeJobPanel(wxWindow* parent, JobPage* page);
};
