// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/jobs/panels/FlipJobPanel.h"

// Passes FlipJobPanel, a settings-free panel around FlipProcessor, to the factory macro.
QUORIN_JOB_PANEL_FACTORY(FlipJobPanel)
