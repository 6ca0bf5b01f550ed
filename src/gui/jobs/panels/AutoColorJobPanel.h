// SPDX-License-Identifier: GPL-3.0-or-later
// The settings of the auto colour job: one clipping percentage.
#pragma once

#include "gui/jobs/ClippingJobPanel.h"
#include "processors/auto_color.h"

class AutoColorJobPanel : public ClippingJobPanel<AutoColorProcessor>
{
public:
    using ClippingJobPanel::ClippingJobPanel;
};
