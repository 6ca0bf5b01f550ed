// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/jobs/panels/NegateJobPanel.h"

// Provides the factory for NegateJobPanel, which inherits its behaviour from NoSettingJobPanel.
QUORIN_JOB_PANEL_FACTORY(NegateJobPanel)
