// The panel of a job type whose settings panel the program does not have
// yet: no controls and no processor. It keeps the settings it was given, so
// a job list that passes through it is written back unchanged.
#pragma once

#include "gui/jobs/JobPanel.h"

class InterimJobPanel : public JobPanel
{
public:
    InterimJobPanel(wxWindow* parent, JobPage* page);

    void loadSettings(const JobSettings& settings) override;
    void storeSettings(JobSettings& settings) override;

private:
    JobSettings m_settings;
};
