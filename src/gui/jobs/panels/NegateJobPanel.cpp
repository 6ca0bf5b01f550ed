#include "gui/jobs/panels/NegateJobPanel.h"

QUORIN_JOB_PANEL_FACTORY(NegateJobPanel)
