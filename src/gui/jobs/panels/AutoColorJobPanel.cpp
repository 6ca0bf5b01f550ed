/*
 * Passes AutoColorJobPanel to the factory macro; its behaviour comes from ClippingJobPanel.
 */
#include "gui/jobs/panels/AutoColorJobPanel.h"

QUORIN_JOB_PANEL_FACTORY(AutoColorJobPanel)
