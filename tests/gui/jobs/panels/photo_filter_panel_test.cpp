// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "gui/jobs/panels/PhotoFilterJobPanel.h"
#include "processors/photo_filter.h"
#include "support/panel_test_support.h"
#include "support/choice_test_support.h"
#include "support/typed_panel_test.h"

namespace {

// Sets the photo filter through the choice control and through loaded settings, then checks that
// the control's selection, the processor's index and the stored token agree. The indexes follow
// the choice's order, so entry 3, shown as "Gotham", is stored as "gotham".
class PhotoFilterPanelTest : public TypedPanelTest<PhotoFilterJobPanel>
{
protected:
    PhotoFilterPanelTest() : TypedPanelTest("photoFilter") {}
};

} // namespace

TEST_F(PhotoFilterPanelTest, OffersFourLooksStoredByTheirTokens)
{
    wxChoice* choice = m_jobPanel->getFilterChoice();
    ASSERT_EQ(choice->GetCount(), 4u);
    EXPECT_EQ(choice->GetString(0), "Kelvin");
    EXPECT_EQ(choice->GetString(3), "Gotham");
    EXPECT_EQ(choice->GetSelection(), 0);
    EXPECT_EQ(m_jobPanel->getProcessor()->filter, 0);
    EXPECT_EQ(settingsOf(m_jobPanel), makeSettings({{"enabled", "1"}, {"filter", "kelvin"}}));

    choose(choice, 3);
    EXPECT_EQ(m_jobPanel->getProcessor()->filter, 3);
    EXPECT_EQ(*settingsOf(m_jobPanel).find("filter"), "gotham");
    EXPECT_EQ(m_changes, 1);
}

TEST_F(PhotoFilterPanelTest, OnlyATokenAsWrittenSelectsALook)
{
    const struct
    {
        const char* text;
        int filter;
    } cases[] = {{"nashville", 2}, {"Nashville", 1}, {"sepia", 1}, {"lomo ", 1}};
    for (const auto& c : cases) {
        // Starting each case from "lomo", index 1, tells a kept look from a reset one. "nashville"
        // moves to 2, while the capitalised, unknown and space-ended texts all end at 1, not at
        // the default 0.
        m_jobPanel->setSettings(makeSettings({{"filter", "lomo"}}));
        m_jobPanel->setSettings(makeSettings({{"filter", c.text}}));
        EXPECT_EQ(m_jobPanel->getProcessor()->filter, c.filter) << c.text;
        EXPECT_EQ(m_jobPanel->getFilterChoice()->GetSelection(), c.filter) << c.text;
    }
}
