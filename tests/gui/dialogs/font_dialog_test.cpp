// SPDX-License-Identifier: GPL-3.0-or-later
// The font chooser over a catalogue of a few known fonts: how a family change
// keeps or replaces the style, how the size field and the size list follow
// each other, and the sample clipped inside the preview's edges.
#include <cstdlib>
#include <string>

#include <Magick++.h>
#include <gtest/gtest.h>
#include <wx/listbox.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>

#include "gui/base/FontCatalogue.h"
#include "gui/dialogs/FontDialog.h"
#include "gui/dialogs/FontPreviewer.h"
#include "support/fixtures.h"
#include "support/gui_wait.h"

namespace {

// The fonts are copied from this system folder, so they must be installed there for the tests to
// run.
const char* const fontFolder = "/usr/share/fonts/truetype/dejavu/";

// DejaVu Sans in Book, Bold and Oblique, DejaVu Serif in Book, Bold and Italic.
class FontDialogTest : public testing::Test
{
protected:
    // Copies six fonts to a folder of their own and points the catalogue at it, so that the
    // expected families and styles don't depend on what else is installed.
    void SetUp() override
    {
        for (const char* name : {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSans-Oblique.ttf", "DejaVuSerif.ttf",
                                 "DejaVuSerif-Bold.ttf", "DejaVuSerif-Italic.ttf"}) {
            writeTextFile(m_fonts.file(name), readFile(std::string(fontFolder) + name));
        }
        // The variable has to be set while the catalogue is built. It is removed right afterwards
        // so that it doesn't leak into later tests in this process.
        setenv("QUORIN_FONT_DIRS", m_fonts.path().c_str(), 1);
        m_catalogue.reset(new FontCatalogue);
        unsetenv("QUORIN_FONT_DIRS");
        m_dialog = new FontDialog(nullptr, m_catalogue.get());
    }
    void TearDown() override
    {
        // Destroying a top-level window only schedules its deletion; the pumping carries it out
        // while the catalogue the dialog points to is still alive, as members go after TearDown.
        m_dialog->Destroy();
        pumpEvents(3);
    }

    // Selecting an item from code sends no event, so the one a user's click would cause is built
    // by hand. An item that isn't in the list fails the test and ends this helper before any event
    // is sent.
    void choose(wxListBox* list, const wxString& item)
    {
        ASSERT_TRUE(list->SetStringSelection(item)) << item;
        wxCommandEvent event(wxEVT_LISTBOX, list->GetId());
        event.SetEventObject(list);
        event.SetInt(list->GetSelection());
        list->ProcessWindowEvent(event);
    }
    // Setting the value from code is silent too, so the change event is sent along with it.
    void spin(int value)
    {
        m_dialog->getSizeSpin()->SetValue(value);
        wxSpinEvent event(wxEVT_SPINCTRL, m_dialog->getSizeSpin()->GetId());
        event.SetEventObject(m_dialog->getSizeSpin());
        event.SetPosition(value);
        m_dialog->getSizeSpin()->ProcessWindowEvent(event);
    }

    TempDir m_fonts;
    std::unique_ptr<FontCatalogue> m_catalogue;
    FontDialog* m_dialog = nullptr;
};

} // namespace

TEST_F(FontDialogTest, AnotherFamilyKeepsTheStyleItHasOrTakesItsFirst)
{
    EXPECT_EQ(m_dialog->getFamilyList()->GetCount(), 2u);
    EXPECT_EQ(m_dialog->getStyleList()->GetCount(), 0u);
    EXPECT_FALSE(m_dialog->getFont().IsOk());

    choose(m_dialog->getFamilyList(), "DejaVu Sans");
    // No style was set before, so the family's first one is taken: Bold comes ahead of Book and
    // Oblique.
    EXPECT_EQ(m_dialog->getStyle(), "Bold");
    choose(m_dialog->getStyleList(), "Oblique");
    EXPECT_EQ(m_dialog->getStyleText()->GetValue(), "Oblique");

    // Serif has no Oblique, so it falls back to its first style, Bold. Going back to Sans keeps
    // Bold, which exists there: the Oblique chosen earlier is not remembered.
    const struct
    {
        const char* family;
        const char* style;
    } steps[] = {{"DejaVu Serif", "Bold"}, {"DejaVu Sans", "Bold"}};
    for (const auto& step : steps) {
        choose(m_dialog->getFamilyList(), step.family);
        EXPECT_EQ(m_dialog->getFamily(), step.family);
        EXPECT_EQ(m_dialog->getStyle(), step.style) << step.family;
        EXPECT_EQ(m_dialog->getStyleText()->GetValue(), step.style) << step.family;
    }
    // Book is not the first style of either family, so finding it after the change shows that it
    // was kept and not picked as the fallback.
    choose(m_dialog->getStyleList(), "Book");
    choose(m_dialog->getFamilyList(), "DejaVu Serif");
    EXPECT_EQ(m_dialog->getStyle(), "Book");
    EXPECT_EQ(m_dialog->getFont().GetFaceName(), "DejaVu Serif");
    EXPECT_EQ(m_dialog->getPreviewer()->GetFont(), m_dialog->getFont());
}

TEST_F(FontDialogTest, TheSizeListFollowsTheFieldOnlyForAnOfferedSize)
{
    choose(m_dialog->getSizeList(), "24");
    EXPECT_EQ(m_dialog->getSizeSpin()->GetValue(), 24);
    EXPECT_EQ(m_dialog->getFont().GetPointSize(), 24);
    // 13 is not among the offered sizes, so the list stays on 24 while the font already uses 13.
    // The field decides the size, not the list.
    spin(13);
    EXPECT_EQ(m_dialog->getSizeList()->GetStringSelection(), "24");
    EXPECT_EQ(m_dialog->getFont().GetPointSize(), 13);
    spin(14);
    EXPECT_EQ(m_dialog->getSizeList()->GetStringSelection(), "14");
}

TEST_F(FontDialogTest, ASampleTallerThanThePreviewIsClippedInsideItsEdges)
{
    m_dialog->Show();
    choose(m_dialog->getFamilyList(), "DejaVu Sans");
    // At 500 points the glyphs are far taller than the preview, which forces clipping at the top
    // and the bottom.
    spin(500);
    FontPreviewer* previewer = m_dialog->getPreviewer();
    previewer->Refresh();
    previewer->Update();
    pumpEvents(50);

    const wxSize size = previewer->GetClientSize();
    // The screenshot below covers the whole screen, so the preview's corner is needed in screen
    // coordinates.
    const wxPoint origin = previewer->ClientToScreen(wxPoint(0, 0));
    ASSERT_GT(size.x, 20);
    ASSERT_GT(size.y, 20);
    Magick::Image screen;
    // Without this, Magick++ would throw on mere warnings while reading the screen.
    screen.quiet(true);
    // Reads what the X server really shows, so the dialog must be visible and uncovered at this
    // point.
    screen.read("x:root");
    screen.crop(Magick::Geometry(static_cast<size_t>(size.x), static_cast<size_t>(size.y), origin.x, origin.y));
    screen.type(Magick::GrayscaleType);
    auto dark = [&](ssize_t x, ssize_t y) {
        return Magick::ColorGray(screen.pixelColor(x, y)).shade() < 0.3;
    };
    // Two device independent pixels, converted so that the ring keeps its proportion on a scaled
    // display.
    const int edge = previewer->FromDIP(2);
    int inside = 0;
    for (ssize_t x = 0; x < size.x; ++x) {
        for (ssize_t y = 0; y < size.y; ++y) {
            const bool ring = x < edge || y < edge || x >= size.x - edge || y >= size.y - edge;
            if (ring) {
                EXPECT_FALSE(dark(x, y)) << x << ", " << y;
            } else if (y == edge || y == size.y - edge - 1) {
                // Counts dark pixels in the first and last rows inside the ring. With edge 2 and
                // height 100 these are rows 2 and 97.
                inside += dark(x, y) ? 1 : 0;
            }
        }
    }
    // The glyphs reach the clipped rows at the top and the bottom.
    EXPECT_GT(inside, 0);
}
