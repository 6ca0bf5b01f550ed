// SPDX-License-Identifier: GPL-3.0-or-later
// The settings of the mirror job, which mirrors the image left to right:
// there are none, so the page shows an empty settings area.
#pragma once

#include "gui/jobs/NoSettingJobPanel.h"
#include "processors/mirror.h"

class MirrorJobPanel : public NoSettingJobPanel<MirrorProcessor>
{
public:
    using NoSettingJobPanel::NoSettingJobPanel;
};
