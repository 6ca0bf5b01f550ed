/*
 * Passes AutoContrastJobPanel to the factory macro; its behaviour comes from ClippingJobPanel.
 */
#include "gui/jobs/panels/AutoContrastJobPanel.h"

QUORIN_JOB_PANEL_FACTORY(AutoContrastJobPanel)
