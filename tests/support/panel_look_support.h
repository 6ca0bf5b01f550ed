// SPDX-License-Identifier: GPL-3.0-or-later
// The frame that hosts a settings panel under test, and how a new panel
// looks, checked against a table of its sliders and stored settings.
#pragma once

#include <initializer_list>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "gui/controls/SliderNumberCtrl.h"
#include "gui/jobs/JobPanel.h"
#include "gui/jobs/JobRegistry.h"
#include "main/platform.h"
#include "support/control_test_support.h"
#include "support/panel_test_support.h"

// One slider as the panel shows it.
struct SliderLook
{
    const char* label;
    double minimum;
    double maximum;
    int precision;
    // What a double click on the slider restores.
    double reset;
    double initial;
    // The arrow keys' steps, without and with Shift; 0: not looked at.
    double smallIncrement = 0;
    double largeIncrement = 0;
};

struct PanelLook
{
    const char* typeId;
    // In creation order, hidden pages included.
    std::vector<SliderLook> sliders;
    std::vector<std::pair<const char*, wxString>> stored;
};

inline void PrintTo(const PanelLook& look, std::ostream* out)
{
    *out << look.typeId;
}

inline void collectSliders(wxWindow* window, std::vector<SliderNumberCtrl*>& sliders)
{
    for (wxWindow* child : window->GetChildren()) {
        if (SliderNumberCtrl* slider = dynamic_cast<SliderNumberCtrl*>(child)) {
            sliders.push_back(slider);
        } else {
            collectSliders(child, sliders);
        }
    }
}

// A settings panel the size of a page, connected, its changes counted.
class PanelLookTest : public ControlTest
{
protected:
    template <class Panel>
    Panel* create()
    {
        Panel* panel = new Panel(m_panel, nullptr);
        place(panel);
        return panel;
    }

    JobPanel* create(const std::string& typeId)
    {
        JobPanel* panel = createJobPanel(typeId, m_panel, nullptr);
        place(panel);
        return panel;
    }

    void place(JobPanel* panel)
    {
        panel->SetSize(m_panel->FromDIP(wxSize(400, 600)));
        panel->Bind(EVT_JOB_PANEL_CHANGED, [this](wxCommandEvent&) { ++m_changes; });
        // Controls are connected on the first idle event.
        pumpEvents();
        m_changes = 0;
    }

    static void load(JobPanel* panel, std::initializer_list<std::pair<const char*, wxString>> entries)
    {
        panel->setSettings(makeSettings(entries));
    }

    // A new panel of the look's type: one processor, the stored defaults,
    // and the sliders as the look has them.
    void expectLook(const PanelLook& look)
    {
        JobPanel* panel = create(look.typeId);
        JobSettings expected = makeSettings({{"enabled", "1"}});
        for (const auto& entry : look.stored) {
            expected.add(entry.first, entry.second);
        }
        EXPECT_EQ(settingsOf(panel), expected);
        ASSERT_EQ(panel->getProcessors().size(), 1u);

        std::vector<SliderNumberCtrl*> sliders;
        collectSliders(panel, sliders);
        ASSERT_EQ(sliders.size(), look.sliders.size());
        for (size_t i = 0; i < sliders.size(); ++i) {
            const SliderLook& slider = look.sliders[i];
            SCOPED_TRACE(testing::Message() << i << " " << slider.label);
            EXPECT_EQ(toUtf8(sliders[i]->getLabel()->GetLabel()), slider.label);
            EXPECT_TRUE(sliders[i]->getLabel()->IsShown());
            EXPECT_EQ(sliders[i]->getNumberCtrl()->getMinimum(), slider.minimum);
            EXPECT_EQ(sliders[i]->getNumberCtrl()->getMaximum(), slider.maximum);
            EXPECT_DOUBLE_EQ(sliders[i]->getValue(), slider.initial);
            // The decimals the field shows.
            EXPECT_EQ(sliders[i]->getNumberCtrl()->getTextCtrl()->GetValue(),
                      wxString::Format("%.*f", slider.precision, slider.initial));
            if (slider.smallIncrement > 0) {
                EXPECT_DOUBLE_EQ(sliders[i]->getNumberCtrl()->getSmallIncrement(), slider.smallIncrement);
                EXPECT_DOUBLE_EQ(sliders[i]->getNumberCtrl()->getLargeIncrement(), slider.largeIncrement);
            }
            // A value off the reset, then a double click brings the reset back.
            sliders[i]->setValue(slider.reset == slider.maximum ? slider.minimum : slider.maximum);
            pumpEvents();
            sendMouse(sliders[i]->getSlider(), wxEVT_LEFT_DCLICK, 5, 5);
            pumpEvents();
            EXPECT_DOUBLE_EQ(sliders[i]->getValue(), slider.reset);
        }
    }

    int m_changes = 0;
};
