// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/jobs/panels/NoiseJobPanel.h"

#include <wx/radiobox.h>

#include "gui/controls/Sidenote.h"
#include "gui/controls/SliderNumberCtrl.h"
#include "gui/jobs/JobPanelControls.h"
#include "processors/noise.h"

namespace {

// Sets the intensity and distribution of one NoiseProcessor. A single table supplies the radio
// labels, the settings words and the processor codes, so a new distribution needs one more row
// here. The constructor reads its defaults from a fresh processor, binds the controls and then
// calls initialize(); applyToProcessor() takes the values back, with intensity as a percentage in
// the slider and a fraction in the processor.
const ChoiceTable& distributionTable()
{
    static const ChoiceTable table = {{"Uniform", true, "uniform", 0}, {"Gaussian", true, "gaussian", 1}};
    return table;
}

} // namespace

NoiseJobPanel::NoiseJobPanel(wxWindow* parent, JobPage* page) : JobPanel(parent, page)
{
    m_processor = new NoiseProcessor();
    m_processors.push_back(m_processor);

    m_intensityCtrl = createSettingSlider(this, SliderNumberCtrl::LABEL_ABOVE, 0, 400, 0, 1, "0-1");
    m_intensityCtrl->setIncrements(0.1, 1.0);
    m_intensityCtrl->setTicks(9, 5);
    m_intensityCtrl->SetLabel(_("Intensity") + " (%)");
    // The labels come in table order, so button n stands for row n. A major dimension of 0 with
    // wxRA_SPECIFY_COLS puts the buttons side by side in one row.
    m_distributionBox = new wxRadioBox(this, wxID_ANY, _("Distribution"), wxDefaultPosition, wxDefaultSize,
                                       choiceLabels(distributionTable()), 0, wxRA_SPECIFY_COLS);
    Sidenote* note = new Sidenote(
        this, _("Note"),
        _("Currently it's impossible to provide an accurate representation of the final output in the previewer. "
          "This is due to the fact that generating noise works on the individual pixel level, while the previewer "
          "works with a resize working-image. For images that are larger than the previewer image, you should "
          "expect the final noise to be smaller."));
    setSettingColumn(this, {m_intensityCtrl, m_distributionBox, note});

    m_settingsBinding.addReal("intensity", m_intensityCtrl, m_processor->intensity * 100.0);
    // Code and row position are the same number in this table, 0 for "Uniform" and 1 for
    // "Gaussian", so the processor's value can be passed as the default directly.
    m_settingsBinding.addWord("distribution", m_distributionBox, distributionTable(), m_processor->distribution);

    initialize();
}

void NoiseJobPanel::bindControlEvents()
{
    m_intensityCtrl->Bind(EVT_SLIDER_NUMBER_CHANGED, &JobPanel::onControlChanged, this);
    m_distributionBox->Bind(wxEVT_RADIOBOX, &JobPanel::onControlChanged, this);
}

void NoiseJobPanel::applyToProcessor()
{
    // The slider's maximum of 400 percent becomes 4.0, so intensities above 1.0 are normal here.
    m_processor->intensity = m_intensityCtrl->getValue() / 100.0;
    applyChoice(m_distributionBox, distributionTable(), m_processor->distribution);
}

QUORIN_JOB_PANEL_FACTORY(NoiseJobPanel)
