// SPDX-License-Identifier: GPL-3.0-or-later
// The settings of the oil paint job: the radius of the brush in whole pixels.
#pragma once

#include "gui/jobs/OneSettingJobPanel.h"
#include "processors/oil_paint.h"

class OilPaintJobPanel : public OneSettingJobPanel<OilPaintProcessor, int>
{
public:
    OilPaintJobPanel(wxWindow* parent, JobPage* page);
};
