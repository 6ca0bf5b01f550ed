// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/jobs/panels/ColorBalanceJobPanel.h"

#include <wx/checkbox.h>
#include <wx/intl.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>

#include "gui/controls/SliderNumberCtrl.h"
#include "gui/jobs/JobPanelControls.h"
#include "processors/color_balance.h"

namespace {

// These arrays are indexed by tone range or by colour axis. A setting key joins one entry of each
// of the first two, so "mid" and "Green" give "midGreen". Their order must match the ToneRange
// values and the rows and columns in applyToProcessor.
const char* const rangeKeys[3] = {"low", "mid", "high"};
const char* const axisKeys[3] = {"Red", "Green", "Blue"};
// wxTRANSLATE only marks the strings for the translation catalogue, since these constants are set
// up before a language is loaded; createToneRangePanels looks up the translation when the sliders
// are made.
const char* const axisLabels[3] = {wxTRANSLATE("Cyan/Red"), wxTRANSLATE("Magenta/Green"), wxTRANSLATE("Yellow/Blue")};
const char* const axisTracks[3] = {"cyan-red", "magenta-green", "yellow-blue"};

} // namespace

// Builds nine sliders, three colour axes for each of three tone ranges, on three pages that share
// one place in the panel. The radio buttons choose the visible page, but the sliders of all pages
// stay bound and count.
ColorBalanceJobPanel::ColorBalanceJobPanel(wxWindow* parent, JobPage* page) : JobPanel(parent, page)
{
    m_processor = new ColorBalanceProcessor();
    m_processors.push_back(m_processor);

    // Must run before the pages are added to the sizer and the sliders are bound to settings, as
    // it fills both arrays.
    createToneRangePanels();
    m_preserveLumBox = new wxCheckBox(this, wxID_ANY, _("Preserve Luminosity"));
    // Created one after another under the same parent, the three buttons form one group, so
    // selecting one clears the others.
    m_radioButtons[SHADOWS] = new wxRadioButton(this, wxID_ANY, _("Shadows"));
    m_radioButtons[MIDTONES] = new wxRadioButton(this, wxID_ANY, _("Midtones"));
    m_radioButtons[HIGHLIGHTS] = new wxRadioButton(this, wxID_ANY, _("Highlights"));
    wxBoxSizer* radioRow = new wxBoxSizer(wxHORIZONTAL);
    for (wxRadioButton* button : m_radioButtons) {
        radioRow->Add(button, 1);
    }

    wxStaticBoxSizer* toneBalance = createGroup(this, _("Tone Balance"));
    toneBalance->Add(radioRow, 0, wxEXPAND);
    toneBalance->AddSpacer(FromDIP(8));
    toneBalance->Add(m_preserveLumBox, 0, wxEXPAND);

    // Only one page is shown at a time.
    wxBoxSizer* sizer = new wxBoxSizer(wxVERTICAL);
    for (wxPanel* rangePage : m_pages) {
        sizer->Add(rangePage, 0, wxEXPAND);
    }
    sizer->AddSpacer(FromDIP(8));
    sizer->Add(toneBalance, 0, wxEXPAND);
    SetSizer(sizer);

    for (int range = SHADOWS; range <= HIGHLIGHTS; ++range) {
        for (int axis = 0; axis < 3; ++axis) {
            // The std::string is needed because two C strings cannot be joined with +.
            m_settingsBinding.addInteger(std::string(rangeKeys[range]) + axisKeys[axis], m_sliders[range][axis], 0);
        }
    }
    m_settingsBinding.addBoolean("preserveLum", m_preserveLumBox, m_processor->preserveLum);
    initialize();
}

void ColorBalanceJobPanel::createToneRangePanels()
{
    for (int range = SHADOWS; range <= HIGHLIGHTS; ++range) {
        m_pages[range] = new wxPanel(this);
        wxBoxSizer* sizer = new wxBoxSizer(wxVERTICAL);
        for (int axis = 0; axis < 3; ++axis) {
            // The page, not this panel, is the slider's parent, so hiding the page hides its three
            // sliders with it.
            SliderNumberCtrl* slider = createSettingSlider(m_pages[range], SliderNumberCtrl::LABEL_ABOVE, -100, 100,
                                                           0, 0, axisTracks[axis]);
            slider->SetLabel(wxGetTranslation(axisLabels[axis]));
            slider->setTicks(11, 3);
            sizer->Add(slider, 0, wxEXPAND);
            m_sliders[range][axis] = slider;
        }
        m_pages[range]->SetSizer(sizer);
    }
}

void ColorBalanceJobPanel::bindControlEvents()
{
    for (auto& range : m_sliders) {
        for (SliderNumberCtrl* slider : range) {
            slider->Bind(EVT_SLIDER_NUMBER_CHANGED, &JobPanel::onControlChanged, this);
        }
    }
    // The radio buttons have handlers of their own and do not use onControlChanged, because
    // switching the page alters no setting.
    m_radioButtons[SHADOWS]->Bind(wxEVT_RADIOBUTTON, &ColorBalanceJobPanel::onShadowsSelected, this);
    m_radioButtons[MIDTONES]->Bind(wxEVT_RADIOBUTTON, &ColorBalanceJobPanel::onMidtonesSelected, this);
    m_radioButtons[HIGHLIGHTS]->Bind(wxEVT_RADIOBUTTON, &ColorBalanceJobPanel::onHighlightsSelected, this);
    m_preserveLumBox->Bind(wxEVT_CHECKBOX, &JobPanel::onControlChanged, this);
}

void ColorBalanceJobPanel::applyToProcessor()
{
    // A table of pointers to the processor's fields, laid out like m_sliders, lets one loop copy
    // all nine values. Sliders on hidden pages are copied too; 40 on the midtones' green slider
    // stores 0.4 in midGreen.
    double* const fields[3][3] = {{&m_processor->lowRed, &m_processor->lowGreen, &m_processor->lowBlue},
                                  {&m_processor->midRed, &m_processor->midGreen, &m_processor->midBlue},
                                  {&m_processor->highRed, &m_processor->highGreen, &m_processor->highBlue}};
    for (int range = SHADOWS; range <= HIGHLIGHTS; ++range) {
        for (int axis = 0; axis < 3; ++axis) {
            *fields[range][axis] = m_sliders[range][axis]->getValue() / 100.0;
        }
    }
    m_processor->preserveLum = m_preserveLumBox->GetValue();
}

// Adds the start page to the base class's work. Setting a radio button from code sends no event,
// so showPage is called as well; otherwise the button and the visible page could disagree.
void ColorBalanceJobPanel::initControls()
{
    JobPanel::initControls();
    m_radioButtons[MIDTONES]->SetValue(true);
    showPage(MIDTONES);
}

void ColorBalanceJobPanel::onShadowsSelected(wxCommandEvent& event)
{
    showPage(SHADOWS);
    // Skip lets the event go on to other handlers after the page has changed.
    event.Skip();
}

void ColorBalanceJobPanel::onMidtonesSelected(wxCommandEvent& event)
{
    showPage(MIDTONES);
    event.Skip();
}

void ColorBalanceJobPanel::onHighlightsSelected(wxCommandEvent& event)
{
    showPage(HIGHLIGHTS);
    event.Skip();
}

// The page is view state only: no setting changes and nothing is announced.
void ColorBalanceJobPanel::showPage(ToneRange range)
{
    // Exactly one page ends up visible, also when the chosen one was shown already.
    for (int each = SHADOWS; each <= HIGHLIGHTS; ++each) {
        m_pages[each]->Show(each == range);
    }
    // Showing or hiding a window does not rearrange its siblings; the sizer leaves out hidden
    // pages only when the layout is run again.
    Layout();
    // In a job page the panel sits in a scrolled area held by its grandparent.
    if (wxWindow* grandparent = GetGrandParent()) {
        grandparent->Layout();
    }
}

QUORIN_JOB_PANEL_FACTORY(ColorBalanceJobPanel)
