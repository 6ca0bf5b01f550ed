// SPDX-License-Identifier: GPL-3.0-or-later
// The settings of the crop job: the rectangle to keep, by its top-left
// corner and its size in pixels of the full-size image (a size of 0 reaches
// to the edge).
#pragma once

#include "gui/jobs/JobPanel.h"

class CropProcessor;
class NumberCtrl;

class CropJobPanel : public JobPanel
{
public:
    CropJobPanel(wxWindow* parent, JobPage* page);

    void bindControlEvents() override;
    void applyToProcessor() override;

    NumberCtrl* getXPositionCtrl() const { return m_xPositionCtrl; }
    NumberCtrl* getYPositionCtrl() const { return m_yPositionCtrl; }
    NumberCtrl* getWidthCtrl() const { return m_widthCtrl; }
    NumberCtrl* getHeightCtrl() const { return m_heightCtrl; }
    CropProcessor* getProcessor() const { return m_processor; }

private:
    NumberCtrl* m_xPositionCtrl = nullptr;
    NumberCtrl* m_yPositionCtrl = nullptr;
    NumberCtrl* m_widthCtrl = nullptr;
    NumberCtrl* m_heightCtrl = nullptr;
    CropProcessor* m_processor = nullptr;
};
