// SPDX-License-Identifier: GPL-3.0-or-later
// The settings of the pixelate job: the factor, in percent, that sets the size
// of the blocks.
#pragma once

#include "gui/jobs/OneSettingJobPanel.h"
#include "processors/pixelate.h"

class PixelateJobPanel : public OneSettingJobPanel<PixelateProcessor, double>
{
public:
    PixelateJobPanel(wxWindow* parent, JobPage* page);
};
