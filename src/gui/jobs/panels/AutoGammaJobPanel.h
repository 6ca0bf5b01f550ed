// The auto gamma job: nothing to set but the job's own on/off state.
#pragma once

#include "gui/jobs/JobPanel.h"

class AutoGammaProcessor;

class AutoGammaJobPanel : public JobPanel
{
public:
    AutoGammaJobPanel(wxWindow* parent, JobPage* page);

    AutoGammaProcessor* getProcessor() const { return m_processor; }

private:
    AutoGammaProcessor* m_processor = nullptr;
};
