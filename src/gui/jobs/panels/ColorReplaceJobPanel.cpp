// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/jobs/panels/ColorReplaceJobPanel.h"

#include <initializer_list>

#include <wx/checkbox.h>
#include <wx/clrpicker.h>
#include <wx/sizer.h>
#include <wx/statbox.h>

#include "gui/controls/SliderNumberCtrl.h"
#include "gui/jobs/JobPanelControls.h"
#include "processors/color_replace.h"

namespace {

// A colour picker and four boxes in a framed group, 8 pixels apart; the
// group's controls are its frame's children.
wxStaticBoxSizer* colorGroup(wxWindow* parent, const wxString& title, const wxString& pickerLabel,
                             wxColourPickerCtrl*& picker, const wxString (&labels)[4], wxCheckBox* (&boxes)[4])
{
    // The picker and the boxes are created with this frame as their parent, not the panel, because
    // wxWidgets expects controls inside a static box to be its children.
    wxStaticBoxSizer* group = createGroup(parent, title);
    wxWindow* frame = group->GetStaticBox();
    picker = createColorPicker(frame);
    picker->SetLabel(pickerLabel);
    group->Add(picker, 0, wxEXPAND);
    // The index ties label, box and output slot together: boxes[i] gets labels[i], and the caller
    // unpacks the array by position. Reordering a label array therefore means reordering the
    // assignments that follow the call.
    for (int i = 0; i < 4; ++i) {
        boxes[i] = new wxCheckBox(frame, wxID_ANY, labels[i]);
        // The gap goes in before each box, so it also separates the picker from the first box and
        // leaves no empty strip after the last one.
        group->AddSpacer(parent->FromDIP(8));
        group->Add(boxes[i], 0, wxEXPAND);
    }
    return group;
}

} // namespace

// Builds the panel in a fixed order: processor, controls, layout, settings bindings, then
// initialize(). The bindings need both the control pointers and the processor's initial values, so
// neither may be created later than them.
ColorReplaceJobPanel::ColorReplaceJobPanel(wxWindow* parent, JobPage* page) : JobPanel(parent, page)
{
    m_processor = new ColorReplaceProcessor();
    m_processors.push_back(m_processor);

    // Created in keyboard order: the tolerance and "Invert", laid out last,
    // come first.
    m_toleranceCtrl = createSettingSlider(this, SliderNumberCtrl::LABEL_ABOVE, 0, 255, 0, 0, "0-1");
    m_toleranceCtrl->SetLabel(_("Tolerance"));
    m_toleranceCtrl->setIncrements(1, 10);
    m_invertBox = new wxCheckBox(this, wxID_ANY, _("Invert"));

    wxCheckBox* findBoxes[4];
    const wxString findLabels[4] = {_("Find transparent"), _("Find hue"), _("Find saturation"), _("Find lightness")};
    wxStaticBoxSizer* findGroup = colorGroup(this, _("Find"), _("Find Color"), m_findColorPicker, findLabels, findBoxes);
    // Unpacks by position, in the order of findLabels: transparent, hue, saturation, lightness.
    // The "Val" members are the ones labelled as lightness on screen.
    m_findTransparentBox = findBoxes[0];
    m_findHueBox = findBoxes[1];
    m_findSatBox = findBoxes[2];
    m_findValBox = findBoxes[3];
    wxCheckBox* replaceBoxes[4];
    const wxString replaceLabels[4] = {_("Make transparent"), _("Replace hue"), _("Replace saturation"),
                                       _("Replace lightness")};
    wxStaticBoxSizer* replaceGroup =
        colorGroup(this, _("Replace"), _("Color"), m_replaceColorPicker, replaceLabels, replaceBoxes);
    m_replaceTransparentBox = replaceBoxes[0];
    m_replaceHueBox = replaceBoxes[1];
    m_replaceSatBox = replaceBoxes[2];
    m_replaceValBox = replaceBoxes[3];

    // Both groups have proportion 1, so they share the width of the row evenly. The tolerance and
    // "Invert" follow below at full width, although they were created first.
    wxBoxSizer* groups = new wxBoxSizer(wxHORIZONTAL);
    groups->Add(findGroup, 1);
    groups->AddSpacer(FromDIP(8));
    groups->Add(replaceGroup, 1);
    wxBoxSizer* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(groups, 0, wxEXPAND);
    sizer->AddSpacer(FromDIP(8));
    sizer->Add(m_toleranceCtrl, 0, wxEXPAND);
    sizer->AddSpacer(FromDIP(8));
    sizer->Add(m_invertBox, 0, wxEXPAND);
    SetSizer(sizer);

    // The defaults are read from the new processor, so they are not repeated as literals here. The
    // strings name the settings and differ from the labels in places: "fuzz" is the tolerance
    // slider, "findVal" the "Find lightness" box.
    const ColorReplaceProcessor& p = *m_processor;
    m_settingsBinding.addInteger("fuzz", m_toleranceCtrl, p.fuzz);
    m_settingsBinding.addBoolean("invert", m_invertBox, p.invert);
    m_settingsBinding.addColor("findColor", m_findColorPicker, p.findColorRed, p.findColorGreen, p.findColorBlue);
    m_settingsBinding.addBoolean("findTransparent", m_findTransparentBox, p.findTransparent);
    m_settingsBinding.addBoolean("findHue", m_findHueBox, p.findHue);
    m_settingsBinding.addBoolean("findSat", m_findSatBox, p.findSat);
    m_settingsBinding.addBoolean("findVal", m_findValBox, p.findVal);
    m_settingsBinding.addColor("replaceColor", m_replaceColorPicker, p.replaceColorRed, p.replaceColorGreen,
                               p.replaceColorBlue);
    m_settingsBinding.addBoolean("replaceTransparent", m_replaceTransparentBox, p.replaceTransparent);
    m_settingsBinding.addBoolean("replaceHue", m_replaceHueBox, p.replaceHue);
    m_settingsBinding.addBoolean("replaceSat", m_replaceSatBox, p.replaceSat);
    m_settingsBinding.addBoolean("replaceVal", m_replaceValBox, p.replaceVal);

    // Stays last, once the controls and bindings exist. Virtual calls made from here reach this
    // class's overrides, which they would not do from the JobPanel constructor.
    initialize();
}

// Sends changes of the controls straight to JobPanel::onControlChanged, except for the two
// transparency boxes. Those go through onTransparentToggled, because they also change which other
// controls are enabled.
void ColorReplaceJobPanel::bindControlEvents()
{
    m_toleranceCtrl->Bind(EVT_SLIDER_NUMBER_CHANGED, &JobPanel::onControlChanged, this);
    m_invertBox->Bind(wxEVT_CHECKBOX, &JobPanel::onControlChanged, this);
    m_findColorPicker->Bind(wxEVT_COLOURPICKER_CHANGED, &JobPanel::onControlChanged, this);
    m_findTransparentBox->Bind(wxEVT_CHECKBOX, &ColorReplaceJobPanel::onTransparentToggled, this);
    for (wxCheckBox* box : {m_findHueBox, m_findSatBox, m_findValBox}) {
        box->Bind(wxEVT_CHECKBOX, &JobPanel::onControlChanged, this);
    }
    m_replaceColorPicker->Bind(wxEVT_COLOURPICKER_CHANGED, &JobPanel::onControlChanged, this);
    m_replaceTransparentBox->Bind(wxEVT_CHECKBOX, &ColorReplaceJobPanel::onTransparentToggled, this);
    for (wxCheckBox* box : {m_replaceHueBox, m_replaceSatBox, m_replaceValBox}) {
        box->Bind(wxEVT_CHECKBOX, &JobPanel::onControlChanged, this);
    }
}

// Copies the state of the controls into the processor without looking at whether they are enabled.
// A disabled box still counts: if "Find hue" is ticked and "Find transparent" is then ticked too,
// both findHue and findTransparent are passed on as true.
void ColorReplaceJobPanel::applyToProcessor()
{
    ColorReplaceProcessor& p = *m_processor;
    // The tolerance is handed over on the slider's own 0 to 255 scale, with no conversion to a
    // fraction.
    p.fuzz = truncateToInt(m_toleranceCtrl->getValue());
    p.invert = m_invertBox->GetValue();
    applyColor(m_findColorPicker, p.findColorRed, p.findColorGreen, p.findColorBlue);
    p.findTransparent = m_findTransparentBox->GetValue();
    p.findHue = m_findHueBox->GetValue();
    p.findSat = m_findSatBox->GetValue();
    p.findVal = m_findValBox->GetValue();
    applyColor(m_replaceColorPicker, p.replaceColorRed, p.replaceColorGreen, p.replaceColorBlue);
    p.replaceTransparent = m_replaceTransparentBox->GetValue();
    p.replaceHue = m_replaceHueBox->GetValue();
    p.replaceSat = m_replaceSatBox->GetValue();
    p.replaceVal = m_replaceValBox->GetValue();
}

// The enabled states depend on the two transparency boxes, so they are worked out after the base
// class has done its part.
void ColorReplaceJobPanel::initControls()
{
    JobPanel::initControls();
    updateControlStates();
}

// Setting a wxCheckBox from code sends no wxEVT_CHECKBOX, so onTransparentToggled cannot be relied
// on after a load. The states are refreshed here explicitly, after the base class has taken in the
// new settings.
void ColorReplaceJobPanel::loadSettings(const JobSettings& settings)
{
    JobPanel::loadSettings(settings);
    updateControlStates();
}

// Derives the enabled states from the two transparency boxes alone, so it can be called at any
// time and repeatedly. It changes no values: ticks in disabled boxes are kept and reappear when
// the box is enabled again. "Find transparent" and "Invert" are never disabled here, so the user
// can always get back.
void ColorReplaceJobPanel::updateControlStates()
{
    const bool findTransparent = m_findTransparentBox->GetValue();
    const bool makeTransparent = m_replaceTransparentBox->GetValue();
    // The component boxes matter only when a colour is both searched for and put in place, so
    // either transparency box switches them off.
    for (wxWindow* control : std::initializer_list<wxWindow*>{m_replaceHueBox, m_replaceSatBox, m_replaceValBox}) {
        control->Enable(!findTransparent && !makeTransparent);
    }
    // The element type is spelled out because the list mixes sliders, pickers and check boxes,
    // from which no common type could be deduced.
    for (wxWindow* control : std::initializer_list<wxWindow*>{m_replaceTransparentBox, m_toleranceCtrl,
                                                              m_findColorPicker, m_findHueBox, m_findSatBox,
                                                              m_findValBox}) {
        control->Enable(!findTransparent);
    }
    // "Find transparent" wins over "Make transparent". With only "Make transparent" ticked the
    // picker is off; with both ticked it is on, since "Make transparent" is then itself disabled
    // and a colour is needed to fill the transparent parts.
    m_replaceColorPicker->Enable(!makeTransparent || findTransparent);
}

// Updates the enabled states before reporting the change, so that whatever reacts to
// notifyChanged() finds the panel already consistent.
void ColorReplaceJobPanel::onTransparentToggled(wxCommandEvent& event)
{
    updateControlStates();
    notifyChanged();
    // Lets the event go on to other handlers, as a bound handler otherwise ends its processing.
    event.Skip();
}

QUORIN_JOB_PANEL_FACTORY(ColorReplaceJobPanel)
