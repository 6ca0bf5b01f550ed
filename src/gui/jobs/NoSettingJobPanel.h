// SPDX-License-Identifier: GPL-3.0-or-later
// The panel of a job with nothing to set but its own on/off state: the
// page shows an empty settings area over the job's one processor.
#pragma once

#include "gui/jobs/JobPanel.h"

template <class Operation>
class NoSettingJobPanel : public JobPanel
{
public:
    NoSettingJobPanel(wxWindow* parent, JobPage* page) : JobPanel(parent, page)
    {
        m_processor = new Operation();
        m_processors.push_back(m_processor);
        initialize();
    }

    Operation* getProcessor() const { return m_processor; }

private:
    Operation* m_processor = nullptr;
};
