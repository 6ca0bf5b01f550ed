// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/jobs/JobSettingsBinding.h"

#include <limits>

#include <wx/checkbox.h>
#include <wx/clrpicker.h>
#include <wx/filepicker.h>
#include <wx/textentry.h>

#include "gui/controls/NumberCtrl.h"
#include "gui/controls/SliderNumberCtrl.h"
#include "main/platform.h"

// Ties the settings keys of a panel to its controls through one small object per setting, kept in
// the order in which they were added. Each kind of control has a subclass that knows how to set
// the first value, take a text from the settings map, and write the control's value back. Loading
// offers every map entry to every binding, which picks out its own key, and then gives each
// binding one look at the whole map, which colours use to gather three keys. The bindings hold
// plain pointers and never delete a control, so the controls must outlive any call that reaches
// them.
class JobSettingsBinding::Binding
{
public:
    virtual ~Binding() = default;

    virtual SettingDescription describe() const = 0;
    virtual void initControl() const = 0;
    // One entry of the map, met in key order.
    virtual void loadEntry(const std::string& key, const wxString& text) const = 0;
    // After the walk over the whole map.
    virtual void finishLoad(const JobSettings&) const {}
    virtual void store(JobSettings& settings) const = 0;
};

namespace {

class NumberBinding : public JobSettingsBinding::Binding
{
public:
    // The value is only kept here; the control is left alone until initControl.
    NumberBinding(const std::string& key, NumberCtrl* control, SettingKind kind, double value)
        : m_key(key), m_control(control), m_kind(kind), m_value(value)
    {
    }

    SettingDescription describe() const override
    {
        // The range is read from the control at the call, so a range changed after binding is
        // reported as it now stands. A field without a range reports its equal or reversed ends,
        // not the wide limits used when loading.
        return {m_key, m_kind, m_control->getMinimum(), m_control->getMaximum(), {}};
    }

    void initControl() const override { m_control->setValue(m_value); }

    void loadEntry(const std::string& key, const wxString& text) const override
    {
        if (key != m_key) {
            return;
        }
        // A field without a range clamps nothing.
        const bool ranged = m_control->getMinimum() < m_control->getMaximum();
        // The lower limit is minus max(), because numeric_limits<double>::min() is the smallest
        // positive normal number and would shut out zero and negatives.
        const double low = ranged ? m_control->getMinimum() : -std::numeric_limits<double>::max();
        const double high = ranged ? m_control->getMaximum() : std::numeric_limits<double>::max();
        double value = 0.0;
        const bool parsed = m_kind == SettingKind::integer ? parseIntegerSetting(text, low, high, value)
                                                           : parseRealSetting(text, low, high, value);
        // A text that does not parse leaves the control as it was, rather than setting it to 0.
        if (parsed) {
            m_control->setValue(value);
        }
    }

    void store(JobSettings& settings) const override
    {
        const double value = m_control->getValue();
        // Uses the same kind that loadEntry parses by, so an integer key is written in the form
        // its own parser expects.
        settings.add(m_key, m_kind == SettingKind::integer ? formatIntegerSetting(value) : formatRealSetting(value));
    }

private:
    std::string m_key;
    NumberCtrl* m_control;
    SettingKind m_kind;
    double m_value;
};

class BooleanBinding : public JobSettingsBinding::Binding
{
public:
    BooleanBinding(const std::string& key, wxCheckBox* box, bool value) : m_key(key), m_box(box), m_value(value) {}

    SettingDescription describe() const override { return {m_key, SettingKind::boolean, 0, 1, {}}; }

    void initControl() const override { m_box->SetValue(m_value); }

    void loadEntry(const std::string& key, const wxString& text) const override
    {
        bool value = false;
        // The key is compared first, so the texts of other settings are not parsed as booleans.
        if (key == m_key && parseBooleanSetting(text, value)) {
            m_box->SetValue(value);
        }
    }

    void store(JobSettings& settings) const override { settings.add(m_key, formatBooleanSetting(m_box->GetValue())); }

private:
    std::string m_key;
    wxCheckBox* m_box;
    bool m_value;
};

class WordBinding : public JobSettingsBinding::Binding
{
public:
    WordBinding(const std::string& key, wxItemContainerImmutable* control, const ChoiceTable& table, int index)
        : m_key(key), m_control(control), m_index(index)
    {
        // The tokens are copied, so the table need not outlive the binding. Their order must be
        // that of the control's items, as a token's position is used as the selection.
        for (const ChoiceItem& item : table) {
            m_words.push_back(item.token);
        }
    }

    SettingDescription describe() const override
    {
        // The size becomes a double before 1 is taken away, so an empty table gives -1 instead of
        // wrapping round as an unsigned number. Four words give the range 0 to 3.
        return {m_key, SettingKind::word, 0, static_cast<double>(m_words.size()) - 1, m_words};
    }

    void initControl() const override
    {
        if (isWordIndex(m_index)) {
            m_control->SetSelection(m_index);
        }
    }

    void loadEntry(const std::string& key, const wxString& text) const override
    {
        if (key != m_key) {
            return;
        }
        const int index = parseWordSetting(text, m_words);
        // An unknown token keeps the present selection.
        if (index >= 0) {
            m_control->SetSelection(index);
        }
    }

    // Empty while no item of the table is selected.
    void store(JobSettings& settings) const override
    {
        const int index = m_control->GetSelection();
        // The check also covers wxNOT_FOUND, which is -1, so m_words is not read out of bounds
        // when nothing is selected.
        settings.add(m_key, isWordIndex(index) ? fromUtf8(m_words[index]) : wxString());
    }

private:
    bool isWordIndex(int index) const { return index >= 0 && index < static_cast<int>(m_words.size()); }

    std::string m_key;
    wxItemContainerImmutable* m_control;
    std::vector<std::string> m_words;
    int m_index;
};

class ColorBinding : public JobSettingsBinding::Binding
{
public:
    // The mask keeps the low 8 bits of each channel: 300 becomes 44 and -1 becomes 255.
    ColorBinding(const std::string& name, wxColourPickerCtrl* picker, int red, int green, int blue, SettingKind kind)
        : m_name(name), m_picker(picker), m_value(red & 0xff, green & 0xff, blue & 0xff), m_kind(kind)
    {
    }

    SettingDescription describe() const override { return {m_name, m_kind, 0, 255, {}}; }

    void initControl() const override { m_picker->SetColour(m_value); }

    // The channels are independent of the walk's order: they are read once
    // the walk is over.
    void loadEntry(const std::string&, const wxString&) const override {}

    void finishLoad(const JobSettings& settings) const override
    {
        // Starts from black, so a channel that is missing or refused ends as 0 and does not keep
        // the picker's present value. A map with only the Red key at 200 gives (200, 0, 0).
        int channels[3] = {0, 0, 0};
        for (int i = 0; i < 3; ++i) {
            const wxString* text = settings.find(m_name + channelNames[i]);
            long whole = 0;
            // For wholeColor the integer parse serves only as a test of the text; its result is
            // not used. The channel itself comes from parseColorChannelSetting for both kinds, so
            // they differ only in which texts are let through.
            if (text != nullptr && (m_kind == SettingKind::color || parseIntegerSetting(*text, whole))) {
                channels[i] = parseColorChannelSetting(*text);
            }
        }
        m_picker->SetColour(wxColour(channels[0], channels[1], channels[2]));
    }

    void store(JobSettings& settings) const override
    {
        const wxColour colour = m_picker->GetColour();
        const int channels[3] = {colour.Red(), colour.Green(), colour.Blue()};
        for (int i = 0; i < 3; ++i) {
            // Gives three entries, such as "tintRed", "tintGreen" and "tintBlue" for the name
            // "tint", the same names finishLoad looks up.
            settings.add(m_name + channelNames[i], formatIntegerSetting(channels[i]));
        }
    }

private:
    static constexpr const char* channelNames[3] = {"Red", "Green", "Blue"};

    std::string m_name;
    wxColourPickerCtrl* m_picker;
    wxColour m_value;
    SettingKind m_kind;
};

// A text stored as it stands: a text field's value or a picker's path.
template <class Control, wxString (Control::*Get)() const, void (Control::*Set)(const wxString&)>
class TextBinding : public JobSettingsBinding::Binding
{
public:
    // The length limit applies to loaded texts only; the first value is set uncut, and 0 means no
    // limit.
    TextBinding(const std::string& key, SettingKind kind, Control* control, const wxString& value,
                size_t maxLength = 0)
        : m_key(key), m_kind(kind), m_control(control), m_value(value), m_maxLength(maxLength)
    {
    }

    SettingDescription describe() const override { return {m_key, m_kind, 0, 0, {}}; }

    // Get and Set are member pointers fixed as template arguments, so one class serves controls
    // whose accessors have different names.
    void initControl() const override { (m_control->*Set)(m_value); }

    void loadEntry(const std::string& key, const wxString& text) const override
    {
        if (key == m_key) {
            (m_control->*Set)(m_maxLength > 0 && text.length() > m_maxLength ? text.Left(m_maxLength) : text);
        }
    }

    void store(JobSettings& settings) const override { settings.add(m_key, (m_control->*Get)()); }

private:
    std::string m_key;
    SettingKind m_kind;
    Control* m_control;
    wxString m_value;
    size_t m_maxLength;
};

} // namespace

// Defined here, like the destructor, because the vector of unique_ptr needs the complete Binding
// class, which the header only declares.
JobSettingsBinding::JobSettingsBinding() = default;

JobSettingsBinding::~JobSettingsBinding() = default;

void JobSettingsBinding::addInteger(const std::string& key, SliderNumberCtrl* control, double value)
{
    // Binds the number field inside the slider control, so its range and value are the ones used
    // for clamping and storing.
    addInteger(key, control->getNumberCtrl(), value);
}

void JobSettingsBinding::addInteger(const std::string& key, NumberCtrl* control, double value)
{
    // The vector takes ownership of the new binding; the control stays with its window.
    m_bindings.emplace_back(new NumberBinding(key, control, SettingKind::integer, value));
}

void JobSettingsBinding::addReal(const std::string& key, SliderNumberCtrl* control, double value)
{
    addReal(key, control->getNumberCtrl(), value);
}

void JobSettingsBinding::addReal(const std::string& key, NumberCtrl* control, double value)
{
    m_bindings.emplace_back(new NumberBinding(key, control, SettingKind::real, value));
}

void JobSettingsBinding::addBoolean(const std::string& key, wxCheckBox* box, bool value)
{
    m_bindings.emplace_back(new BooleanBinding(key, box, value));
}

void JobSettingsBinding::addWord(const std::string& key, wxItemContainerImmutable* control, const ChoiceTable& table,
                                 int index)
{
    m_bindings.emplace_back(new WordBinding(key, control, table, index));
}

void JobSettingsBinding::addColor(const std::string& name, wxColourPickerCtrl* picker, int red, int green, int blue,
                                  SettingKind kind)
{
    m_bindings.emplace_back(new ColorBinding(name, picker, red, green, blue, kind));
}

void JobSettingsBinding::addText(const std::string& key, wxTextEntry* field, const wxString& value, size_t maxLength)
{
    // The accessors are named through wxTextEntryBase, the base class that text fields and combo
    // boxes share, so one instance of the template covers both.
    m_bindings.emplace_back(new TextBinding<wxTextEntryBase, &wxTextEntryBase::GetValue, &wxTextEntryBase::SetValue>(
        key, SettingKind::text, field, value, maxLength));
}

void JobSettingsBinding::addPath(const std::string& key, wxFileDirPickerCtrlBase* picker, const wxString& value)
{
    m_bindings.emplace_back(
        new TextBinding<wxFileDirPickerCtrlBase, &wxFileDirPickerCtrlBase::GetPath, &wxFileDirPickerCtrlBase::SetPath>(
            key, SettingKind::path, picker, value));
}

void JobSettingsBinding::initControls() const
{
    for (const auto& binding : m_bindings) {
        binding->initControl();
    }
}

void JobSettingsBinding::load(const JobSettings& settings) const
{
    // The map is the outer loop, so controls change in key order, not in the order of binding.
    // Where setting one control affects another, the later key has the last word.
    for (const auto& entry : settings) {
        for (const auto& binding : m_bindings) {
            binding->loadEntry(entry.first, entry.second);
        }
    }
    // Runs for every binding even when the map is empty, which is why a colour is set to black
    // when none of its keys is present.
    for (const auto& binding : m_bindings) {
        binding->finishLoad(settings);
    }
}

void JobSettingsBinding::store(JobSettings& settings) const
{
    for (const auto& binding : m_bindings) {
        // Values are read straight from the controls, so a panel's edits need no separate copy of
        // the settings.
        binding->store(settings);
    }
}

std::vector<SettingDescription> JobSettingsBinding::describe() const
{
    std::vector<SettingDescription> descriptions;
    for (const auto& binding : m_bindings) {
        descriptions.push_back(binding->describe());
    }
    return descriptions;
}
