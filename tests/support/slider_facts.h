// SPDX-License-Identifier: GPL-3.0-or-later
// What the tests of the settings panels check of each slider setting: its
// label, range, first value as shown and increments.
#pragma once

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "gui/controls/NumberCtrl.h"
#include "gui/controls/SliderNumberCtrl.h"
#include "gui/jobs/JobPanel.h"

struct SliderFacts
{
    const char* typeId;
    std::function<SliderNumberCtrl*(JobPanel*)> control;
    // Empty for a slider whose label stands beside it in a grid.
    const char* label;
    double minimum;
    double maximum;
    // As a new panel shows it, with the control's decimals.
    const char* shown;
    // Increments of 0 are the control's own: a hundredth and a tenth of the range.
    double smallIncrement;
    double largeIncrement;
};

// The slider of a panel class, found through its getter.
template <class Panel>
std::function<SliderNumberCtrl*(JobPanel*)> slider(SliderNumberCtrl* (Panel::*get)() const)
{
    return [get](JobPanel* panel) { return (dynamic_cast<Panel*>(panel)->*get)(); };
}

// The slider of a new panel of the facts' type.
inline void expectSliderFacts(const SliderFacts& facts, JobPanel* panel)
{
    SliderNumberCtrl* control = facts.control(panel);
    NumberCtrl* number = control->getNumberCtrl();
    const std::string name = std::string(facts.typeId) + " " + facts.label + " " + facts.shown;
    EXPECT_EQ(control->getLabel()->GetLabel(), facts.label) << name;
    EXPECT_EQ(number->getMinimum(), facts.minimum) << name;
    EXPECT_EQ(number->getMaximum(), facts.maximum) << name;
    EXPECT_EQ(number->getTextCtrl()->GetValue(), facts.shown) << name;
    EXPECT_NEAR(number->getSmallIncrement(), facts.smallIncrement, 1e-9) << name;
    EXPECT_NEAR(number->getLargeIncrement(), facts.largeIncrement, 1e-9) << name;
}
