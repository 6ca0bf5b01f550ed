#include "gui/jobs/JobPanelControls.h"

#include <wx/checkbox.h>
#include <wx/stattext.h>

#include "gui/controls/NumberCtrl.h"
#include "gui/controls/SliderNumberCtrl.h"
#include "main/platform.h"
#include "gui/base/bitmaps.h"
#include "main/utils.h"

SliderNumberCtrl* createSettingSlider(wxWindow* parent, long style, double minimum, double maximum, double value,
                                      int precision, const std::string& track, const wxSize& size)
{
    const wxBitmap bitmap = loadResourceBitmap("bitmaps/slider/horizontal/" + track + ".png", parent);
    return new SliderNumberCtrl(parent, wxID_ANY, wxDefaultPosition, size, style, minimum, maximum, value,
                                precision, bitmap);
}

wxStaticText* createSettingLabel(wxWindow* parent, const wxString& text)
{
    return new wxStaticText(parent, wxID_ANY, text, wxDefaultPosition, wxDefaultSize, wxST_ELLIPSIZE_END);
}

void loadIntegerSetting(const JobSettings& settings, const std::string& key, SliderNumberCtrl* control)
{
    const wxString* text = settings.find(key);
    double value = 0.0;
    if (text != nullptr && parseIntegerSetting(*text, control->getSlider()->getMin(), control->getSlider()->getMax(), value)) {
        control->setValue(value);
    }
}

void loadRealSetting(const JobSettings& settings, const std::string& key, SliderNumberCtrl* control)
{
    const wxString* text = settings.find(key);
    double value = 0.0;
    if (text != nullptr && parseRealSetting(*text, control->getSlider()->getMin(), control->getSlider()->getMax(), value)) {
        control->setValue(value);
    }
}

void loadIntegerSetting(const JobSettings& settings, const std::string& key, NumberCtrl* control, double minimum,
                        double maximum)
{
    const wxString* text = settings.find(key);
    double value = 0.0;
    if (text != nullptr && parseIntegerSetting(*text, minimum, maximum, value)) {
        control->setValue(value);
    }
}

void loadBooleanSetting(const JobSettings& settings, const std::string& key, wxCheckBox* box)
{
    const wxString* text = settings.find(key);
    bool value = false;
    if (text != nullptr && parseBooleanSetting(*text, value)) {
        box->SetValue(value);
    }
}
