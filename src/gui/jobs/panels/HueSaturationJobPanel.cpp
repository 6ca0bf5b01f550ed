// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/jobs/panels/HueSaturationJobPanel.h"

#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>

#include "gui/controls/SliderNumberCtrl.h"
#include "gui/jobs/JobPanelControls.h"
#include "processors/hue_saturation.h"

namespace {

// Edits seven hue/saturation processors through two pages of sliders: one processor for all
// colours and six with colorIndex 1 to 6. The constructor makes the processors, then the sliders,
// then the settings bindings, which need the sliders, and ends with initialize().
// applyToProcessor() copies the sliders of both pages to the processors, while the radio buttons
// only go through showPage() to swap the visible page. Ids, names, slider vectors and
// m_colorProcessors run in parallel, so position 0 to 5 must mean the same colour in each of them.
wxString hueLabel()
{
    return _("Hue") + " (degrees)";
}

wxString saturationLabel()
{
    return _("Saturation") + " (%)";
}

wxString lightnessLabel()
{
    return _("Lightness") + " (%)";
}

// Both pages get their hue sliders here, so the general slider and the six colour ones keep the
// same range of -180 to 180 degrees. Style, track and size are what differs between the pages.
SliderNumberCtrl* hueSlider(wxWindow* parent, long style, const std::string& track, const wxSize& size)
{
    SliderNumberCtrl* slider = createSettingSlider(parent, style, -180, 180, 0, 0, track, size);
    slider->setTicks(17, 5);
    return slider;
}

// Saturation and lightness share this range of -100 to 100. applyToProcessor() divides by 100, so
// the processors receive -1.0 to 1.0 for it.
SliderNumberCtrl* percentSlider(wxWindow* parent, long style, const std::string& track, const wxSize& size)
{
    SliderNumberCtrl* slider = createSettingSlider(parent, style, -100, 100, 0, 0, track, size);
    slider->setTicks(11, 3);
    return slider;
}

} // namespace

HueSaturationJobPanel::HueSaturationJobPanel(wxWindow* parent, JobPage* page) : JobPanel(parent, page)
{
    m_allColorsProcessor = new HueSaturationProcessor();
    m_processors.push_back(m_allColorsProcessor);
    // colorIndex counts from 1 while the vectors count from 0: yellow is at position 1 and has
    // colorIndex 2. The processor for all colours keeps the colorIndex it was constructed with.
    // Each colour processor goes into two lists, m_processors with the general one in front and
    // m_colorProcessors for access by colour position.
    for (int color = 1; color <= 6; ++color) {
        HueSaturationProcessor* processor = new HueSaturationProcessor();
        processor->colorIndex = color;
        m_colorProcessors.push_back(processor);
        m_processors.push_back(processor);
    }

    // The two buttons have the same parent and follow each other directly, so they form one
    // exclusive group. No settings key is bound to them below; initControls() sets their state.
    m_allColorsButton = new wxRadioButton(this, wxID_ANY, _("All colors"));
    m_perColorButton = new wxRadioButton(this, wxID_ANY, _("Per color"));
    wxBoxSizer* modeRow = new wxBoxSizer(wxHORIZONTAL);
    modeRow->Add(m_allColorsButton);
    modeRow->AddSpacer(FromDIP(10));
    modeRow->Add(m_perColorButton);

    createAllColorsPage();
    createPerColorPage();

    wxBoxSizer* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(modeRow, 0, wxEXPAND);
    sizer->AddSpacer(FromDIP(8));
    // Both pages stay in the sizer for good. A sizer gives no room to a hidden window, so the
    // visible page alone takes up height.
    sizer->Add(m_allColorsPage, 0, wxEXPAND);
    sizer->Add(m_perColorPage, 0, wxEXPAND);
    SetSizer(sizer);

    m_settingsBinding.addReal("hue", m_hueCtrl, 0);
    m_settingsBinding.addReal("saturation", m_saturationCtrl, 0);
    m_settingsBinding.addReal("lightness", m_lightnessCtrl, 0);
    const std::vector<std::string> ids = colorIds();
    // Keys are joined from the id and the setting: position 0 gives "redHue", "redSaturation" and
    // "redLightness". Changing an id therefore changes the settings keys as well as the slider
    // tracks. The loop indexes the three slider vectors by id position, so createPerColorPage()
    // must have filled them before.
    for (size_t color = 0; color < ids.size(); ++color) {
        m_settingsBinding.addReal(ids[color] + "Hue", m_colorHueCtrls[color], 0);
        m_settingsBinding.addReal(ids[color] + "Saturation", m_colorSaturationCtrls[color], 0);
        m_settingsBinding.addReal(ids[color] + "Lightness", m_colorLightnessCtrls[color], 0);
    }

    // Runs last, when controls and bindings are in place. It is called from this constructor
    // because virtual calls made during the base constructor would not reach the overrides of this
    // class.
    initialize();
}

// These ids are never translated, since keys and track names are built from them. The order must
// match colorNames() and the colorIndex values, which are position plus one.
std::vector<std::string> HueSaturationJobPanel::colorIds()
{
    return {"red", "yellow", "green", "cyan", "blue", "magenta"};
}

// The names are looked up on each call and so follow the language active at that time. They are
// for display only; lookups by name go through colorIds().
wxArrayString HueSaturationJobPanel::colorNames()
{
    wxArrayString names;
    for (const char* name : {"Red", "Yellow", "Green", "Cyan", "Blue", "Magenta"}) {
        names.Add(wxGetTranslation(name));
    }
    return names;
}

void HueSaturationJobPanel::createAllColorsPage()
{
    m_allColorsPage = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER);
    // Width 0 asks for no width of its own, so wxEXPAND decides how wide the slider gets; -1
    // leaves the height at its default.
    const wxSize size(0, -1);
    m_hueCtrl = hueSlider(m_allColorsPage, SliderNumberCtrl::LABEL_ABOVE, "hue", size);
    m_hueCtrl->SetLabel(hueLabel());
    m_saturationCtrl = percentSlider(m_allColorsPage, SliderNumberCtrl::LABEL_ABOVE, "saturation-red", size);
    m_saturationCtrl->SetLabel(saturationLabel());
    m_lightnessCtrl = percentSlider(m_allColorsPage, SliderNumberCtrl::LABEL_ABOVE, "b-w", size);
    m_lightnessCtrl->SetLabel(lightnessLabel());

    wxBoxSizer* sizer = new wxBoxSizer(wxVERTICAL);
    for (SliderNumberCtrl* slider : {m_hueCtrl, m_saturationCtrl, m_lightnessCtrl}) {
        sizer->Add(slider, 0, wxEXPAND);
    }
    m_allColorsPage->SetSizer(sizer);
}

void HueSaturationJobPanel::createPerColorPage()
{
    m_perColorPage = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER);
    wxStaticBoxSizer* hueGroup = createGroup(m_perColorPage, hueLabel());
    wxStaticBoxSizer* saturationGroup = createGroup(m_perColorPage, saturationLabel());
    wxStaticBoxSizer* lightnessGroup = createGroup(m_perColorPage, lightnessLabel());

    const wxArrayString names = colorNames();
    const std::vector<std::string> ids = colorIds();
    for (size_t color = 0; color < ids.size(); ++color) {
        // The parent is the static box and not the page, as wxWidgets advises for controls inside
        // a wxStaticBoxSizer. The track name comes from the id, for example "hue-red".
        SliderNumberCtrl* slider = hueSlider(hueGroup->GetStaticBox(), 0, "hue-" + ids[color], wxDefaultSize);
        slider->SetLabel(names[color]);
        hueGroup->Add(slider, 0, wxEXPAND);
        m_colorHueCtrls.push_back(slider);
    }
    // The page is grouped by setting and not by colour, hence one pass per group. Each pass
    // appends in id order, which keeps position n the same colour in all three vectors.
    for (size_t color = 0; color < ids.size(); ++color) {
        SliderNumberCtrl* slider =
            percentSlider(saturationGroup->GetStaticBox(), 0, "saturation-" + ids[color], wxDefaultSize);
        slider->SetLabel(names[color]);
        saturationGroup->Add(slider, 0, wxEXPAND);
        m_colorSaturationCtrls.push_back(slider);
    }
    for (size_t color = 0; color < ids.size(); ++color) {
        SliderNumberCtrl* slider = percentSlider(lightnessGroup->GetStaticBox(), 0, "b-" + ids[color], wxDefaultSize);
        slider->SetLabel(names[color]);
        lightnessGroup->Add(slider, 0, wxEXPAND);
        m_colorLightnessCtrls.push_back(slider);
    }
    // Eighteen rows in three columns of one width.
    const int labelWidth = widestSliderLabel(m_colorHueCtrls);
    // The width is measured on the hue rows alone. That is enough for the other two groups because
    // their rows carry the same six names.
    alignSliderRows(m_colorHueCtrls, labelWidth);
    alignSliderRows(m_colorSaturationCtrls, labelWidth);
    alignSliderRows(m_colorLightnessCtrls, labelWidth);

    wxBoxSizer* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(hueGroup, 0, wxEXPAND);
    sizer->AddSpacer(FromDIP(8));
    sizer->Add(saturationGroup, 0, wxEXPAND);
    sizer->AddSpacer(FromDIP(8));
    sizer->Add(lightnessGroup, 0, wxEXPAND);
    m_perColorPage->SetSizer(sizer);
}

// Sliders of both pages are bound, whichever is visible, because applyToProcessor() reads them
// all. The radio buttons get handlers of their own, as they change the view and no processor
// value.
void HueSaturationJobPanel::bindControlEvents()
{
    m_allColorsButton->Bind(wxEVT_RADIOBUTTON, &HueSaturationJobPanel::onAllColorsSelected, this);
    m_perColorButton->Bind(wxEVT_RADIOBUTTON, &HueSaturationJobPanel::onPerColorSelected, this);
    bindSettingSliders(this, {m_hueCtrl, m_saturationCtrl, m_lightnessCtrl});
    for (size_t color = 0; color < m_colorProcessors.size(); ++color) {
        bindSettingSliders(this, {m_colorHueCtrls[color], m_colorSaturationCtrls[color], m_colorLightnessCtrls[color]});
    }
}

// Hue passes through in degrees, while percentages become fractions: hue 90 stays 90 and
// saturation -25 becomes -0.25. Hidden sliders are read too, so switching pages loses no value.
void HueSaturationJobPanel::applyToProcessor()
{
    m_allColorsProcessor->hue = m_hueCtrl->getValue();
    m_allColorsProcessor->saturation = m_saturationCtrl->getValue() / 100.0;
    m_allColorsProcessor->lightness = m_lightnessCtrl->getValue() / 100.0;
    for (size_t color = 0; color < m_colorProcessors.size(); ++color) {
        m_colorProcessors[color]->hue = m_colorHueCtrls[color]->getValue();
        m_colorProcessors[color]->saturation = m_colorSaturationCtrls[color]->getValue() / 100.0;
        m_colorProcessors[color]->lightness = m_colorLightnessCtrls[color]->getValue() / 100.0;
    }
}

// The base class does its part first, then the panel goes to the page for all colours. SetValue()
// on a radio button sends no event, so the handlers do not run and the pages must be shown and
// hidden here directly.
void HueSaturationJobPanel::initControls()
{
    JobPanel::initControls();
    m_allColorsButton->SetValue(true);
    m_perColorButton->SetValue(false);
    m_allColorsPage->Show();
    m_perColorPage->Hide();
}

void HueSaturationJobPanel::onAllColorsSelected(wxCommandEvent& event)
{
    showPage(true);
    // Skip() lets the event go on to other handlers after the page has changed.
    event.Skip();
}

void HueSaturationJobPanel::onPerColorSelected(wxCommandEvent& event)
{
    showPage(false);
    event.Skip();
}

// The two pages get opposite flags, so exactly one is visible afterwards. Show() changes
// visibility only; without a new Layout() the sizers would keep the geometry of the page shown
// before.
void HueSaturationJobPanel::showPage(bool allColors)
{
    m_allColorsPage->Show(allColors);
    m_perColorPage->Show(!allColors);
    // In a job page the panel sits in a scrolled area; the panel that holds
    // that area lays out the new height.
    if (GetParent() != nullptr && GetParent()->GetParent() != nullptr) {
        GetParent()->GetParent()->Layout();
    }
}

QUORIN_JOB_PANEL_FACTORY(HueSaturationJobPanel)
