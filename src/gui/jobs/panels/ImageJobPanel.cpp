// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/jobs/panels/ImageJobPanel.h"

#include <wx/filepicker.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "gui/base/formats.h"
#include "gui/controls/SliderNumberCtrl.h"
#include "gui/jobs/JobPanelControls.h"
#include "main/platform.h"
#include "processors/image_overlay.h"

// Connects the controls of an image overlay to one ImageProcessor. The constructor creates the
// processor first, since the defaults of the settings are read from it, then builds the controls,
// binds them to their keys and calls initialize(). applyToProcessor() carries the values back,
// with scale and opacity as percentages in the controls and as fractions in the processor. The
// placement controls are left to PositionFields, which takes part in each of these steps: layout,
// settings, events and apply.
ImageJobPanel::ImageJobPanel(wxWindow* parent, JobPage* page) : JobPanel(parent, page)
{
    m_processor = new ImageProcessor();
    m_processors.push_back(m_processor);

    // The queue's file types, "All images" first.
    m_filePicker = new wxFilePickerCtrl(this, wxID_ANY, wxEmptyString, _("Filename"),
                                        fromUtf8(openImageFileWildcard(true)), wxDefaultPosition, wxSize(0, -1),
                                        wxFLP_USE_TEXTCTRL | wxFLP_OPEN | wxFLP_FILE_MUST_EXIST | wxFLP_SMALL,
                                        wxDefaultValidator, "filepicker");
    // The text field and its browse button sit without the toolkit's gap.
    for (wxSizerItem* item : m_filePicker->GetSizer()->GetChildren()) {
        item->SetBorder(0);
    }
    wxStaticText* filenameLabel = createSettingLabel(this, _("Filename"));

    wxStaticText* scaleLabel = createSettingLabel(this, _("Scale") + " (%)");
    wxStaticText* rotateLabel = createSettingLabel(this, _("Rotate"));
    wxStaticText* opacityLabel = createSettingLabel(this, _("Opacity") + " (%)");
    m_scaleCtrl = createSettingSlider(this, 1, 0, 300, 100, 1, "0-1");
    m_scaleCtrl->setIncrements(1, 10);
    m_scaleCtrl->setClamping(true, false);
    m_rotateCtrl = createAngleSlider(this, wxEmptyString, 1);
    m_opacityCtrl = createSettingSlider(this, 1, 0, 100, 0, 0, "0-1");
    wxFlexGridSizer* visualsGrid = createFieldGrid(this);
    addGridRow(visualsGrid, scaleLabel, m_scaleCtrl);
    addGridRow(visualsGrid, rotateLabel, m_rotateCtrl);
    addGridRow(visualsGrid, opacityLabel, m_opacityCtrl);
    wxStaticBoxSizer* visuals = createGroup(this, _("Visuals"));
    visuals->Add(visualsGrid, 0, wxEXPAND);

    // This must exist before the layout and the bindings below use it. getPositionFields() and the
    // overrides dereference the pointer without a check, so it has to stay set for the life of the
    // panel.
    m_positionFields.reset(new PositionFields(this));
    wxStaticBoxSizer* position = m_positionFields->createBox();

    wxBoxSizer* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(filenameLabel, 0, wxEXPAND);
    sizer->Add(m_filePicker, 0, wxEXPAND);
    sizer->AddSpacer(FromDIP(8));
    sizer->Add(visuals, 0, wxEXPAND);
    sizer->AddSpacer(FromDIP(8));
    sizer->Add(position, 0, wxEXPAND);
    SetSizer(sizer);

    m_settingsBinding.addPath("filename", m_filePicker, fromUtf8(m_processor->filename));
    // Defaults are converted to slider units: a processor scale of 1.0 becomes 100. The factor
    // must stay the inverse of the division in applyToProcessor(), or the default would change on
    // its way through the control.
    m_settingsBinding.addReal("scale", m_scaleCtrl, m_processor->scale * 100.0);
    m_settingsBinding.addReal("rotateDegrees", m_rotateCtrl, m_processor->rotateDegrees);
    // Opacity is bound as an integer, in line with its slider, which has no decimals; scale has
    // one decimal and is bound as a real.
    m_settingsBinding.addInteger("opacity", m_opacityCtrl, m_processor->opacity * 100.0);
    m_positionFields->addSettings(m_settingsBinding, *m_processor);

    initialize();
}

void ImageJobPanel::bindControlEvents()
{
    // The picker sends its own event type and so is bound separately from the sliders.
    m_filePicker->Bind(wxEVT_FILEPICKER_CHANGED, &JobPanel::onControlChanged, this);
    m_positionFields->bindChanges(this);
    bindSettingSliders(this, {m_scaleCtrl, m_rotateCtrl, m_opacityCtrl});
}

// A scale of 150 becomes 1.5 and an opacity of 40 becomes 0.4; the rotation stays in degrees. The
// path is turned back into UTF-8, the encoding its default was read from.
void ImageJobPanel::applyToProcessor()
{
    m_processor->filename = toUtf8(m_filePicker->GetPath());
    m_processor->scale = m_scaleCtrl->getValue() / 100.0;
    m_processor->rotateDegrees = m_rotateCtrl->getValue();
    m_processor->opacity = m_opacityCtrl->getValue() / 100.0;
    m_positionFields->apply(*m_processor);
}

QUORIN_JOB_PANEL_FACTORY(ImageJobPanel)
