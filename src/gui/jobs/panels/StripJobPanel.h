// SPDX-License-Identifier: GPL-3.0-or-later
// The settings of the strip data job: seven switches naming the kinds of data
// that the files the job list writes lose.
#pragma once

#include "gui/jobs/JobPanel.h"

class StripProcessor;
class wxCheckBox;

class StripJobPanel : public JobPanel
{
public:
    StripJobPanel(wxWindow* parent, JobPage* page);

    void bindControlEvents() override;
    void applyToProcessor() override;

    // In the order of the switches: colour profiles, EXIF, IPTC, comments,
    // creation date, modification date, PNG chunks.
    enum { switchCount = 7 };
    wxCheckBox* getBox(int index) const { return m_boxes[index]; }
    StripProcessor* getProcessor() const { return m_processor; }

private:
    wxCheckBox* m_boxes[switchCount] = {};
    StripProcessor* m_processor = nullptr;
};
