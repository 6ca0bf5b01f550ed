#include "gui/jobs/panels/MirrorJobPanel.h"

QUORIN_JOB_PANEL_FACTORY(MirrorJobPanel)
