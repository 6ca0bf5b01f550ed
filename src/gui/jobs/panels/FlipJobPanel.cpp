#include "gui/jobs/panels/FlipJobPanel.h"

QUORIN_JOB_PANEL_FACTORY(FlipJobPanel)
