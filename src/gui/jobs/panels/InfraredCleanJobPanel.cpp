// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/jobs/panels/InfraredCleanJobPanel.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "gui/controls/Sidenote.h"
#include "gui/controls/SliderNumberCtrl.h"
#include "gui/jobs/JobPanelControls.h"
#include "processors/infrared_clean.h"

namespace {

// The panel offers the three full-size qualities; the processor's codes.
const ChoiceTable& qualityTable()
{
    // The table is built on the first call and shared from then on, so the choice, its binding and
    // applyToProcessor() work from the same rows. Row position and code differ: "Good" is row 1
    // counted from zero, but its code is 3.
    static const ChoiceTable table = {
        {"Lite", true, "lite", 2},
        {"Good", true, "good", 3},
        {"Best", true, "best", 4},
    };
    return table;
}

} // namespace

// The processor comes first because the threshold and mask defaults are read from it. The bindings
// follow the controls they refer to, and initialize() closes the sequence.
InfraredCleanJobPanel::InfraredCleanJobPanel(wxWindow* parent, JobPage* page) : JobPanel(parent, page)
{
    m_processor = new InfraredCleanProcessor();
    m_processors.push_back(m_processor);

    m_thresholdCtrl = createSettingSlider(this, SliderNumberCtrl::LABEL_ABOVE, 0, 100, 0, 1, "0-1");
    m_thresholdCtrl->SetLabel(_("Threshold") + " (%)");
    m_qualityChoice = createChoice(this, qualityTable());
    wxStaticText* qualityLabel = createSettingLabel(this, _("Quality"));
    m_showMaskBox = new wxCheckBox(this, wxID_ANY, _("Show mask"));
    Sidenote* note = new Sidenote(this, _("Note"),
                                  _("For performance reasons the previewer does not represent the quality "
                                    "setting, and always uses a simplified version of the `Lite` quality "
                                    "setting."));

    // Cells of one size: the label and the choice share the width equally.
    wxGridSizer* quality = new wxGridSizer(2, FromDIP(4), FromDIP(4));
    quality->Add(qualityLabel, 0, wxEXPAND | wxALIGN_CENTER_VERTICAL);
    quality->Add(m_qualityChoice, 0, wxEXPAND);

    wxBoxSizer* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_thresholdCtrl, 0, wxEXPAND);
    sizer->AddSpacer(FromDIP(2));
    sizer->Add(quality, 0, wxEXPAND);
    sizer->AddSpacer(FromDIP(8));
    sizer->Add(m_showMaskBox, 0, wxEXPAND);
    sizer->AddSpacer(FromDIP(8));
    sizer->Add(note, 0, wxEXPAND);
    SetSizer(sizer);

    // The processor holds the threshold as a fraction in clip, so 0.1 there is shown as 10.
    m_settingsBinding.addReal("threshold", m_thresholdCtrl, m_processor->clip * 100);
    // The quality default is given here and not read from the processor. The 1 is none of the
    // codes 2 to 4; as a row counted from zero it is "Good".
    m_settingsBinding.addWord("quality", m_qualityChoice, qualityTable(), 1);
    m_settingsBinding.addBoolean("showMask", m_showMaskBox, m_processor->showMask);

    initialize();
}

// Each control type has its own event, but all three lead to the same handler in the base class.
void InfraredCleanJobPanel::bindControlEvents()
{
    m_thresholdCtrl->Bind(EVT_SLIDER_NUMBER_CHANGED, &JobPanel::onControlChanged, this);
    m_qualityChoice->Bind(wxEVT_CHOICE, &JobPanel::onControlChanged, this);
    m_showMaskBox->Bind(wxEVT_CHECKBOX, &JobPanel::onControlChanged, this);
}

void InfraredCleanJobPanel::applyToProcessor()
{
    // This reverses the factor of the binding: 12.5 percent becomes 0.125.
    m_processor->clip = m_thresholdCtrl->getValue() / 100.0;
    // The selection goes through the table so that the processor receives a code and not a row
    // number: "Best" is row 2 but gives 4. Reordering rows is harmless to this step as long as
    // each keeps its code.
    applyChoice(m_qualityChoice, qualityTable(), m_processor->quality);
    m_processor->showMask = m_showMaskBox->GetValue();
}

QUORIN_JOB_PANEL_FACTORY(InfraredCleanJobPanel)
