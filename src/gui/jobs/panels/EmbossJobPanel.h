// SPDX-License-Identifier: GPL-3.0-or-later
// The settings of the emboss job: the radius in pixels.
#pragma once

#include "gui/jobs/OneSettingJobPanel.h"
#include "processors/emboss.h"

class EmbossJobPanel : public OneSettingJobPanel<EmbossProcessor, double>
{
public:
    EmbossJobPanel(wxWindow* parent, JobPage* page);
};
