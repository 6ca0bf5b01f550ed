// The negate job: nothing to set but the job's own on/off state.
#pragma once

#include "gui/jobs/JobPanel.h"

class NegateProcessor;

class NegateJobPanel : public JobPanel
{
public:
    NegateJobPanel(wxWindow* parent, JobPage* page);

    NegateProcessor* getProcessor() const { return m_processor; }

private:
    NegateProcessor* m_processor = nullptr;
};
