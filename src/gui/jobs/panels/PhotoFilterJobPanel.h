// SPDX-License-Identifier: GPL-3.0-or-later
// The settings of the photo filter job: one of four ready-made looks.
#pragma once

#include "gui/jobs/JobPanel.h"

class PhotoFilterProcessor;
class wxChoice;

class PhotoFilterJobPanel : public JobPanel
{
public:
    PhotoFilterJobPanel(wxWindow* parent, JobPage* page);

    void bindControlEvents() override;
    void applyToProcessor() override;

    wxChoice* getFilterChoice() const { return m_filterChoice; }
    PhotoFilterProcessor* getProcessor() const { return m_processor; }

private:
    PhotoFilterProcessor* m_processor = nullptr;
    wxChoice* m_filterChoice = nullptr;
};
