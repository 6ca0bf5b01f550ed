// SPDX-License-Identifier: GPL-3.0-or-later
// The delete job: nothing to set but the job's own on/off state, and a
// warning that the input file will be gone.
#pragma once

#include "gui/jobs/JobPanel.h"

class DeleteProcessor;

class DeleteJobPanel : public JobPanel
{
public:
    DeleteJobPanel(wxWindow* parent, JobPage* page);

    DeleteProcessor* getProcessor() const { return m_processor; }

private:
    DeleteProcessor* m_processor = nullptr;
};
