#include "gui/jobs/InterimJobPanel.h"

InterimJobPanel::InterimJobPanel(wxWindow* parent, JobPage* page) : JobPanel(parent, page)
{
    initialize();
}

void InterimJobPanel::loadSettings(const JobSettings& settings)
{
    // Later settings apply on top of earlier ones, as they do on the controls
    // of a real panel.
    m_settings = overlaySettings(m_settings, settings);
}

void InterimJobPanel::storeSettings(JobSettings& settings)
{
    for (const auto& entry : m_settings) {
        settings.add(entry.first, entry.second);
    }
}

QUORIN_JOB_PANEL_FACTORY(InterimJobPanel)
