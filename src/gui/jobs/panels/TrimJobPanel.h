// SPDX-License-Identifier: GPL-3.0-or-later
// The settings of the trim job: a margin cut off each side, given in pixels
// of the full-size image and in percent of its width (left, right) or height
// (top, bottom); the two add up.
#pragma once

#include <memory>

#include "gui/jobs/JobPanel.h"
#include "gui/jobs/SideFields.h"

class CropProcessor;

class TrimJobPanel : public JobPanel
{
public:
    TrimJobPanel(wxWindow* parent, JobPage* page);

    void bindControlEvents() override;
    void applyToProcessor() override;

    const SideFields& getSideFields() const { return *m_sideFields; }
    CropProcessor* getProcessor() const { return m_processor; }

private:
    std::unique_ptr<SideFields> m_sideFields;
    CropProcessor* m_processor = nullptr;
};
