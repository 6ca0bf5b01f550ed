// SPDX-License-Identifier: GPL-3.0-or-later
// The settings of the sepia job: the toning threshold in whole percent.
#pragma once

#include "gui/jobs/OneSettingJobPanel.h"
#include "processors/sepia.h"

class SepiaJobPanel : public OneSettingJobPanel<SepiaProcessor, double>
{
public:
    SepiaJobPanel(wxWindow* parent, JobPage* page);
};
