// The pieces every settings panel builds its controls from, and the loading
// of one setting into one control: a value is taken only when its whole text
// parses as the key's kind, and it is clamped to the control's range, so no
// file can push a control past its ends.
#pragma once

#include <string>

#include <wx/bitmap.h>
#include <wx/gdicmn.h>
#include <wx/string.h>

#include "gui/documents/JobSettings.h"

class NumberCtrl;
class SliderNumberCtrl;
class wxCheckBox;
class wxStaticText;
class wxWindow;

// A slider setting whose track is "bitmaps/slider/horizontal/" + track + ".png".
SliderNumberCtrl* createSettingSlider(wxWindow* parent, long style, double minimum, double maximum, double value,
                                      int precision, const std::string& track, const wxSize& size = wxSize(0, -1));

// A label of a settings grid, cut with an ellipsis when its cell is too narrow.
wxStaticText* createSettingLabel(wxWindow* parent, const wxString& text);

// Each sets the control from the key's value when the map holds the key and
// its text parses; otherwise the control keeps its value.
void loadIntegerSetting(const JobSettings& settings, const std::string& key, SliderNumberCtrl* control);
void loadRealSetting(const JobSettings& settings, const std::string& key, SliderNumberCtrl* control);
void loadIntegerSetting(const JobSettings& settings, const std::string& key, NumberCtrl* control, double minimum,
                        double maximum);
void loadBooleanSetting(const JobSettings& settings, const std::string& key, wxCheckBox* box);

