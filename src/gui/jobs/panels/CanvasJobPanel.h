// SPDX-License-Identifier: GPL-3.0-or-later
// The settings of the canvas size job: margins added on each side in pixels
// and in percent of the image size, then an exact canvas size with the
// image placed by two anchors, the new area filled with a colour.
#pragma once

#include <memory>

#include "gui/jobs/JobPanel.h"
#include "gui/jobs/SideFields.h"

class CanvasProcessor;
class NumberCtrl;
class wxChoice;
class wxColourPickerCtrl;

class CanvasJobPanel : public JobPanel
{
public:
    CanvasJobPanel(wxWindow* parent, JobPage* page);

    void bindControlEvents() override;
    void applyToProcessor() override;

    NumberCtrl* getWidthCtrl() const { return m_widthCtrl; }
    NumberCtrl* getHeightCtrl() const { return m_heightCtrl; }
    wxChoice* getAnchorXChoice() const { return m_anchorXChoice; }
    wxChoice* getAnchorYChoice() const { return m_anchorYChoice; }
    const SideFields& getSideFields() const { return *m_sideFields; }
    wxColourPickerCtrl* getColorPicker() const { return m_colorPicker; }
    CanvasProcessor* getProcessor() const { return m_processor; }

private:
    NumberCtrl* m_widthCtrl = nullptr;
    NumberCtrl* m_heightCtrl = nullptr;
    wxChoice* m_anchorXChoice = nullptr;
    wxChoice* m_anchorYChoice = nullptr;
    std::unique_ptr<SideFields> m_sideFields;
    wxColourPickerCtrl* m_colorPicker = nullptr;
    CanvasProcessor* m_processor = nullptr;
};
