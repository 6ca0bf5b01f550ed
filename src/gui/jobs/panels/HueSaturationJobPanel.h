// SPDX-License-Identifier: GPL-3.0-or-later
// The settings of the hue/saturation job: hue, saturation and lightness for
// all colours and for each of six colour ranges, one processor each. The
// mode only chooses which page shows: every processor follows the job's
// enabled flag, so per-colour values apply on either page.
#pragma once

#include <string>
#include <vector>

#include <wx/arrstr.h>

#include "gui/jobs/JobPanel.h"

class HueSaturationProcessor;
class SliderNumberCtrl;
class wxRadioButton;

class HueSaturationJobPanel : public JobPanel
{
public:
    HueSaturationJobPanel(wxWindow* parent, JobPage* page);

    void bindControlEvents() override;
    void applyToProcessor() override;
    void initControls() override;

    // The six colour ranges in list order: the ids that name their keys and
    // tracks, and their labels.
    static std::vector<std::string> colorIds();
    static wxArrayString colorNames();

    wxRadioButton* getAllColorsButton() const { return m_allColorsButton; }
    wxRadioButton* getPerColorButton() const { return m_perColorButton; }
    wxWindow* getAllColorsPage() const { return m_allColorsPage; }
    wxWindow* getPerColorPage() const { return m_perColorPage; }
    SliderNumberCtrl* getHueCtrl() const { return m_hueCtrl; }
    SliderNumberCtrl* getSaturationCtrl() const { return m_saturationCtrl; }
    SliderNumberCtrl* getLightnessCtrl() const { return m_lightnessCtrl; }
    // Of colour position 0 (red) to 5 (magenta).
    SliderNumberCtrl* getColorHueCtrl(int color) const { return m_colorHueCtrls[color]; }
    SliderNumberCtrl* getColorSaturationCtrl(int color) const { return m_colorSaturationCtrls[color]; }
    SliderNumberCtrl* getColorLightnessCtrl(int color) const { return m_colorLightnessCtrls[color]; }
    HueSaturationProcessor* getAllColorsProcessor() const { return m_allColorsProcessor; }
    HueSaturationProcessor* getColorProcessor(int color) const { return m_colorProcessors[color]; }

private:
    void createAllColorsPage();
    void createPerColorPage();
    void onAllColorsSelected(wxCommandEvent& event);
    void onPerColorSelected(wxCommandEvent& event);
    void showPage(bool allColors);

    wxRadioButton* m_allColorsButton = nullptr;
    wxRadioButton* m_perColorButton = nullptr;
    wxWindow* m_allColorsPage = nullptr;
    wxWindow* m_perColorPage = nullptr;
    SliderNumberCtrl* m_hueCtrl = nullptr;
    SliderNumberCtrl* m_saturationCtrl = nullptr;
    SliderNumberCtrl* m_lightnessCtrl = nullptr;
    std::vector<SliderNumberCtrl*> m_colorHueCtrls;
    std::vector<SliderNumberCtrl*> m_colorSaturationCtrls;
    std::vector<SliderNumberCtrl*> m_colorLightnessCtrls;
    HueSaturationProcessor* m_allColorsProcessor = nullptr;
    std::vector<HueSaturationProcessor*> m_colorProcessors;
};
