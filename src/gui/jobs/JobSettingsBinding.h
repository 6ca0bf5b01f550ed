// SPDX-License-Identifier: GPL-3.0-or-later
// The settings keys of a panel, each stated once with its control, its value
// kind and the value initControls gives it. The panel's initControls,
// loadSettings and storeSettings call the binding, so a key is spelt, parsed
// and formatted in one place and loading cannot disagree with storing.
//
// Loading walks the map in key order. A value is taken only when its whole
// text parses as the key's kind; a number is clamped into its control's
// range also where the control lets typed values past an end, so no file can
// push a control, or the processor behind it, out of range. Keys the binding
// does not hold are passed over: a panel loads and stores an odd key itself,
// beside its binding's call.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <wx/string.h>

#include "gui/documents/JobSettings.h"
#include "gui/jobs/JobPanelControls.h"

class NumberCtrl;
class SliderNumberCtrl;
class wxCheckBox;
class wxColourPickerCtrl;
class wxFileDirPickerCtrlBase;
class wxTextEntry;

enum class SettingKind
{
    // "%ld" of the value cut toward zero.
    integer,
    // "%f".
    real,
    // "1" or "0"; any whole number loads, 0 as false.
    boolean,
    // The stored token of the selected item.
    word,
    // Three integer keys, name + "Red", "Green" and "Blue": each loads the
    // number its text starts with, wrapped to 8 bits; a channel the map lacks
    // is 0, and the colour is set once after the walk, keys or none.
    color,
    // The same, but a channel loads only when its whole text is a number
    // (else it is 0).
    wholeColor,
    // The text unchanged.
    text,
    // A picker's path, unchanged.
    path,
};

// One bound setting as code that walks a panel's keys sees it.
struct SettingDescription
{
    // For a colour, the name its three keys start with.
    std::string key;
    SettingKind kind;
    // The range a loaded number is clamped into (0 to 1 for a boolean, the
    // item indexes for a word, 0 to 255 for a colour channel).
    double minimum;
    double maximum;
    // A word's tokens, in item order.
    std::vector<std::string> words;
};

class JobSettingsBinding
{
public:
    JobSettingsBinding();
    ~JobSettingsBinding();
    JobSettingsBinding(const JobSettingsBinding&) = delete;
    JobSettingsBinding& operator=(const JobSettingsBinding&) = delete;

    // The last argument of each is the value initControls gives the control.
    void addInteger(const std::string& key, SliderNumberCtrl* control, double value);
    void addInteger(const std::string& key, NumberCtrl* control, double value);
    void addReal(const std::string& key, SliderNumberCtrl* control, double value);
    void addReal(const std::string& key, NumberCtrl* control, double value);
    void addBoolean(const std::string& key, wxCheckBox* box, bool value);
    // A choice or radio box holding the table's items; an index outside the
    // table selects nothing at first.
    void addWord(const std::string& key, wxItemContainerImmutable* control, const ChoiceTable& table, int index);
    // Each channel's low 8 bits count; the kind is color or wholeColor.
    void addColor(const std::string& name, wxColourPickerCtrl* picker, int red, int green, int blue,
                  SettingKind kind = SettingKind::color);
    // A text field or a combo box's text; a text loaded longer than
    // maxLength characters (when not 0) is cut to them.
    void addText(const std::string& key, wxTextEntry* field, const wxString& value, size_t maxLength = 0);
    // A file or folder picker.
    void addPath(const std::string& key, wxFileDirPickerCtrlBase* picker, const wxString& value);

    // Each control given its first value, in the order of binding.
    void initControls() const;
    // The controls of the keys the map holds and parse; the others keep
    // their values, colours aside (see SettingKind::color).
    void load(const JobSettings& settings) const;
    // One entry per key; a key the map holds already keeps its value.
    void store(JobSettings& settings) const;

    std::vector<SettingDescription> describe() const;

    class Binding;

private:
    std::vector<std::unique_ptr<Binding>> m_bindings;
};
