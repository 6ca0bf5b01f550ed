// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "gui/base/ThemeColours.h"

// One row of the table below. The colour is kept as a pointer, not a copy, so that a missing
// object can be told from a wrong value.
struct NamedColour
{
    const char* name;
    const wxColour* colour;
    int red;
    int green;
    int blue;
};

TEST(ThemeColours, EveryColourHasItsValueAndIsOpaque)
{
    // Built inside the test, so the pointers are read when the test runs and not during static
    // initialisation.
    const NamedColour colours[] = {
        {"accent", colourAccent, 0, 174, 239},          {"text", colourText, 38, 38, 38},
        {"dark1", colourDark1, 59, 59, 59},             {"dark2", colourDark2, 59, 59, 59},
        {"accentText", colourAccentText, 0, 174, 239},  {"textDimmed", colourTextDimmed, 150, 150, 150},
        {"textMuted", colourTextMuted, 135, 135, 135},  {"separator", colourSeparator, 190, 190, 190},
        {"border", colourBorder, 218, 218, 218},        {"grey226", colourGrey226, 226, 226, 226},
        {"background", colourBackground, 247, 247, 247}, {"backgroundAlt", colourBackgroundAlt, 247, 247, 247},
        {"white", colourWhite, 255, 255, 255},          {"tabStrip", colourTabStrip, 232, 232, 232},
        {"grey240", colourGrey240, 240, 240, 240},      {"grey230", colourGrey230, 230, 230, 230},
        {"grey220", colourGrey220, 220, 220, 220},
    };
    for (const NamedColour& c : colours) {
        SCOPED_TRACE(c.name);
        // Fatal, because the next lines dereference the pointer; the trace above names the row
        // that failed.
        ASSERT_NE(c.colour, nullptr);
        EXPECT_EQ(*c.colour, wxColour(c.red, c.green, c.blue));
        EXPECT_EQ(c.colour->Alpha(), 255);
    }
}

// Comparing the pointers asks whether two names share one object, comparing what they point to
// asks whether the values match. Two names can have equal values and still be separate objects.
TEST(ThemeColours, AccentTextIsTheAccentObjectWhileEqualPairsAreDistinctObjects)
{
    EXPECT_EQ(colourAccentText, colourAccent);
    EXPECT_EQ(*colourBackground, *colourBackgroundAlt);
    EXPECT_NE(colourBackground, colourBackgroundAlt);
    EXPECT_EQ(*colourDark1, *colourDark2);
    EXPECT_NE(colourDark1, colourDark2);
}
