// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/jobs/panels/MirrorJobPanel.h"

// Provides the factory for MirrorJobPanel, which inherits its behaviour from NoSettingJobPanel.
QUORIN_JOB_PANEL_FACTORY(MirrorJobPanel)
