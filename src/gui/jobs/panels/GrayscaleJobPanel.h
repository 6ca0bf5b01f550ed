// SPDX-License-Identifier: GPL-3.0-or-later
// The settings of the black-and-white job: one slider per channel, its
// percent the channel's weight in the mix.
#pragma once

#include "gui/jobs/JobPanel.h"

class GrayscaleProcessor;
class SliderNumberCtrl;

class GrayscaleJobPanel : public JobPanel
{
public:
    GrayscaleJobPanel(wxWindow* parent, JobPage* page);

    void bindControlEvents() override;
    void applyToProcessor() override;

    SliderNumberCtrl* getRedCtrl() const { return m_redCtrl; }
    SliderNumberCtrl* getGreenCtrl() const { return m_greenCtrl; }
    SliderNumberCtrl* getBlueCtrl() const { return m_blueCtrl; }
    GrayscaleProcessor* getProcessor() const { return m_processor; }

private:
    SliderNumberCtrl* m_redCtrl = nullptr;
    SliderNumberCtrl* m_greenCtrl = nullptr;
    SliderNumberCtrl* m_blueCtrl = nullptr;
    GrayscaleProcessor* m_processor = nullptr;
};
