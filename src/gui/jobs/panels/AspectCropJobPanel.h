// SPDX-License-Identifier: GPL-3.0-or-later
// The settings of the aspect crop job: the ratio of the largest part of the
// image to keep, as two numbers or one of the presets (each follows the
// other), whether the ratio turns with the image's orientation, and the
// anchors of the part kept.
#pragma once

#include "gui/jobs/JobPanel.h"

class AspectCropProcessor;
class NumberCtrl;
class NumberEntryEvent;
class wxCheckBox;
class wxChoice;
class wxCommandEvent;

class AspectCropJobPanel : public JobPanel
{
public:
    AspectCropJobPanel(wxWindow* parent, JobPage* page);

    void bindControlEvents() override;
    void applyToProcessor() override;
    void initControls() override;
    void loadSettings(const JobSettings& settings) override;

    // A preset fills in the numbers it holds; their number events follow.
    void onPresetChoice(wxCommandEvent& event);
    void onRatioChanged(NumberEntryEvent& event);
    // Selects, without an event, the first preset with both numbers, else
    // "Custom".
    void syncPresetChoice();

    wxChoice* getPresetChoice() const { return m_presetChoice; }
    NumberCtrl* getWidthCtrl() const { return m_widthCtrl; }
    NumberCtrl* getHeightCtrl() const { return m_heightCtrl; }
    wxCheckBox* getOrientationBox() const { return m_orientationBox; }
    wxChoice* getAnchorXChoice() const { return m_anchorXChoice; }
    wxChoice* getAnchorYChoice() const { return m_anchorYChoice; }
    AspectCropProcessor* getProcessor() const { return m_processor; }

private:
    wxChoice* m_presetChoice = nullptr;
    NumberCtrl* m_widthCtrl = nullptr;
    NumberCtrl* m_heightCtrl = nullptr;
    wxCheckBox* m_orientationBox = nullptr;
    wxChoice* m_anchorXChoice = nullptr;
    wxChoice* m_anchorYChoice = nullptr;
    AspectCropProcessor* m_processor = nullptr;
};
