// SPDX-License-Identifier: GPL-3.0-or-later
// The settings of the flip job, which turns the image upside down: there
// are none, so the page shows an empty settings area.
#pragma once

#include "gui/jobs/NoSettingJobPanel.h"
#include "processors/flip.h"

class FlipJobPanel : public NoSettingJobPanel<FlipProcessor>
{
public:
    using NoSettingJobPanel::NoSettingJobPanel;
};
