// SPDX-License-Identifier: GPL-3.0-or-later
// The settings of the auto contrast job: one clipping percentage.
#pragma once

#include "gui/jobs/ClippingJobPanel.h"
#include "processors/auto_contrast.h"

class AutoContrastJobPanel : public ClippingJobPanel<AutoContrastProcessor>
{
public:
    using ClippingJobPanel::ClippingJobPanel;
};
