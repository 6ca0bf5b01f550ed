// SPDX-License-Identifier: GPL-3.0-or-later
// The settings of the auto orientation job: whether the camera's record
// counts, and which detections may turn the image.
#pragma once

#include "gui/jobs/JobPanel.h"

class AutoOrientProcessor;
class wxCheckBox;

class AutoOrientJobPanel : public JobPanel
{
public:
    AutoOrientJobPanel(wxWindow* parent, JobPage* page);

    void bindControlEvents() override;
    void applyToProcessor() override;

    wxCheckBox* getUseExifProfileBox() const { return m_useExifProfileBox; }
    wxCheckBox* getDetectFacesBox() const { return m_detectFacesBox; }
    wxCheckBox* getDetectBodiesBox() const { return m_detectBodiesBox; }
    wxCheckBox* getDetectSkiesBox() const { return m_detectSkiesBox; }
    AutoOrientProcessor* getProcessor() const { return m_processor; }

private:
    wxCheckBox* m_useExifProfileBox = nullptr;
    wxCheckBox* m_detectFacesBox = nullptr;
    wxCheckBox* m_detectBodiesBox = nullptr;
    wxCheckBox* m_detectSkiesBox = nullptr;
    AutoOrientProcessor* m_processor = nullptr;
};
