/*
 * Supplies the factory for the auto gamma panel, whose behaviour is inherited.
 */
#include "gui/jobs/panels/AutoGammaJobPanel.h"

QUORIN_JOB_PANEL_FACTORY(AutoGammaJobPanel)
