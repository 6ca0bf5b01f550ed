// SPDX-License-Identifier: GPL-3.0-or-later
// The panel of an effect with one setting, a slider, and the row of the
// effects' table that tells how it looks and how its value reaches the
// processor's one field.
#pragma once

#include <algorithm>
#include <limits>
#include <type_traits>

#include <wx/intl.h>

#include "gui/controls/SliderNumberCtrl.h"
#include "gui/documents/JobSettings.h"
#include "gui/jobs/JobPanel.h"
#include "gui/jobs/JobPanelControls.h"

struct OneSetting
{
    const char* key;
    // Translated; the unit follows it untranslated.
    const char* label;
    const char* unit;
    double minimum;
    double maximum;
    int precision;
    // The slider shows the field times this: 100 for a fraction in percent.
    double factor;
    // Stored as the whole number of the slider ("%ld"), else as "%f".
    bool storedWhole;
    // 0: the control's own increments and ticks.
    double smallIncrement = 0;
    double largeIncrement = 0;
    int shortTicks = 0;
    int longTicks = 0;
    // The highest value the processor takes, where the slider's end lies above it.
    double fieldMaximum = std::numeric_limits<double>::infinity();
};

template <class P, class Field>
class OneSettingJobPanel : public JobPanel
{
public:
    OneSettingJobPanel(wxWindow* parent, JobPage* page, const OneSetting& setting, Field P::*field)
        : JobPanel(parent, page), m_setting(setting), m_field(field)
    {
        m_processor = new P();
        m_processors.push_back(m_processor);

        // Built at the range's start, the double-click value; the first value is the processor's.
        m_settingCtrl = createSettingSlider(this, SliderNumberCtrl::LABEL_ABOVE, setting.minimum, setting.maximum,
                                            setting.minimum, setting.precision, "0-1");
        if (setting.smallIncrement > 0) {
            m_settingCtrl->setIncrements(setting.smallIncrement, setting.largeIncrement);
        }
        if (setting.shortTicks > 0 || setting.longTicks > 0) {
            m_settingCtrl->setTicks(setting.shortTicks, setting.longTicks);
        }
        m_settingCtrl->SetLabel(wxGetTranslation(setting.label) + setting.unit);
        setSettingColumn(this, {m_settingCtrl});

        const double shown = static_cast<double>(m_processor->*field) * setting.factor;
        if (setting.storedWhole) {
            m_settingsBinding.addInteger(setting.key, m_settingCtrl, shown);
        } else {
            m_settingsBinding.addReal(setting.key, m_settingCtrl, shown);
        }
        initialize();
    }

    void bindControlEvents() override { bindSettingSliders(this, {m_settingCtrl}); }

    // A whole-number field takes the value cut toward zero, held within an
    // int: a typed number is the field's until Enter or leaving clamps it.
    void applyToProcessor() override
    {
        const double value = std::min(m_settingCtrl->getValue() / m_setting.factor, m_setting.fieldMaximum);
        if constexpr (std::is_integral<Field>::value) {
            m_processor->*m_field = truncateToInt(value);
        } else {
            m_processor->*m_field = static_cast<Field>(value);
        }
    }

    SliderNumberCtrl* getSettingCtrl() const { return m_settingCtrl; }
    P* getProcessor() const { return m_processor; }

private:
    const OneSetting m_setting;
    Field P::*m_field;
    SliderNumberCtrl* m_settingCtrl = nullptr;
    P* m_processor = nullptr;
};
