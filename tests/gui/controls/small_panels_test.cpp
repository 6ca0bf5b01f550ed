// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/sizer.h>
#include <wx/tokenzr.h>

#include "gui/controls/Headerbox.h"
#include "gui/controls/ImagePanel.h"
#include "gui/controls/Sidenote.h"
#include "gui/base/ThemeColours.h"
#include "gui/controls/TransparentStaticText.h"
#include "gui/controls/WrappingStaticText.h"
#include "support/control_test_support.h"
#include "gui/base/fonts.h"

// Tests the shared fonts and a handful of small panels: a header, a side note, wrapping and plain
// texts, and an image panel. The text widgets are judged by their labels, colours, fonts and sizes
// after construction or layout. The image panel is judged by its pixels: it draws a one-coloured
// picture into a white bitmap, and the tests probe points on either side of the expected edges.
// The fonts must exist before a test compares against them, and making them a second time must
// leave the same objects in place.
TEST(Fonts, AreCopiesOfTheStockFontsMadeOnce)
{
    initFonts();
    ASSERT_NE(fontNormal, nullptr);
    ASSERT_NE(fontSmall, nullptr);
    EXPECT_EQ(*fontNormal, *wxNORMAL_FONT);
    EXPECT_EQ(*fontSmall, *wxSMALL_FONT);
    EXPECT_NE(fontNormal, wxNORMAL_FONT);
    wxFont* normal = fontNormal;
    wxFont* small = fontSmall;
    initFonts();
    EXPECT_EQ(fontNormal, normal);
    EXPECT_EQ(fontSmall, small);
}

using SmallPanelsTest = ControlTest;

TEST_F(SmallPanelsTest, HeaderboxShowsABoldAccentTitleAtLeast30PixelsHigh)
{
    Headerbox* header = new Headerbox(m_panel, wxID_ANY, "Image Queue");
    wxStaticText* title = header->getTitle();
    EXPECT_EQ(title->GetLabel(), "Image Queue");
    EXPECT_EQ(title->GetFont().GetWeight(), wxFONTWEIGHT_BOLD);
    EXPECT_EQ(title->GetForegroundColour(), *colourAccentText);
    EXPECT_EQ(header->GetBackgroundColour(), *colourBackground);
    EXPECT_GE(header->GetBestSize().y, header->FromDIP(30));

    // At 0.3 of its size the title alone would be far lower than 30 pixels, so the minimum has to
    // come from the header. The best size is cached by wxWidgets, hence the invalidation before
    // asking again.
    title->SetFont(title->GetFont().Scaled(0.3f));
    header->InvalidateBestSize();
    EXPECT_GE(header->GetBestSize().y, header->FromDIP(30));

    header->SetLabel("Job List");
    // The label set on the panel must reach the visible title as well as be returned by the panel.
    EXPECT_EQ(title->GetLabel(), "Job List");
    EXPECT_EQ(header->GetLabel(), "Job List");
    ASSERT_EQ(header->GetSizer()->GetItemCount(), 1u);
    EXPECT_EQ(header->GetSizer()->GetItem(static_cast<size_t>(0))->GetWindow(), title);
}

TEST_F(SmallPanelsTest, SidenoteHasAnOptionalTitleAboveItsText)
{
    Sidenote* plain = new Sidenote(m_panel, "", "Body only");
    // An empty title creates no heading window at all, so the text is the first and only child.
    ASSERT_EQ(plain->GetChildren().size(), 1u);
    wxWindow* body = plain->GetChildren()[0];
    EXPECT_EQ(body->GetLabel(), "Body only");
    EXPECT_EQ(body->GetForegroundColour(), *colourTextMuted);
    EXPECT_EQ(body->GetFont(), *fontSmall);
    EXPECT_EQ(plain->GetForegroundColour(), *colourTextDimmed);

    Sidenote* titled = new Sidenote(m_panel, "Note", "Body");
    ASSERT_EQ(titled->GetChildren().size(), 2u);
    wxWindow* heading = titled->GetChildren()[0];
    EXPECT_EQ(heading->GetLabel(), "Note");
    EXPECT_EQ(heading->GetForegroundColour(), *colourAccent);
    EXPECT_EQ(heading->GetFont(), fontSmall->Bold());
    EXPECT_EQ(titled->GetSizer()->GetItem(static_cast<size_t>(0))->GetWindow(), heading);
    EXPECT_EQ(titled->GetChildren()[1]->GetLabel(), "Body");
}

TEST_F(SmallPanelsTest, WrappingTextWrapsAt99PercentOfTheOfferedWidthAndUnwrapsWhenWider)
{
    const wxString label =
        "A long explanation of what this job does to every image of the queue, written as one paragraph.";
    WrappingStaticText* text = new WrappingStaticText(m_panel, label, 0);
    EXPECT_TRUE(text->HasFlag(wxST_NO_AUTORESIZE));
    EXPECT_TRUE(text->InformFirstDirection(wxHORIZONTAL, 250, -1));
    // Wrapping puts line breaks into the label itself, so its lines can be read back from there.
    const wxArrayString lines = wxStringTokenize(text->GetLabel(), "\n");
    EXPECT_GT(lines.size(), 1u);
    for (const wxString& line : lines) {
        // 99 percent of 250 is 247.5, cut to 247 whole pixels.
        EXPECT_LE(text->GetTextExtent(line).x, 247) << line;
    }
    const int wrappedHeight = text->GetBestSize().y;

    EXPECT_TRUE(text->InformFirstDirection(wxHORIZONTAL, 5000, -1));
    // The breaks must be gone again. The widget therefore has to wrap from the original text and
    // not from the label it last set.
    EXPECT_EQ(text->GetLabel(), label);
    EXPECT_LT(text->GetBestSize().y, wrappedHeight);
}

TEST_F(SmallPanelsTest, WrappingTextTakesTheHeightOfItsLinesInASizer)
{
    WrappingStaticText* text = new WrappingStaticText(
        m_panel, "Several words that cannot stand on one line of a narrow panel, so they wrap onto more lines.", 0);
    wxBoxSizer* sizer = new wxBoxSizer(wxVERTICAL);
    // Expanding makes the sizer offer the text the panel's width, and the height it takes follows
    // from wrapping at that width.
    sizer->Add(text, 0, wxEXPAND);
    m_panel->SetSizer(sizer);
    m_panel->SetSize(120, 400);
    m_panel->Layout();
    const int lineHeight = text->GetCharHeight();
    EXPECT_GT(text->GetSize().y, 2 * lineHeight);
    EXPECT_LE(text->GetSize().x, 120);
}

TEST_F(SmallPanelsTest, TransparentTextIsAPlainStaticText)
{
    TransparentStaticText* text = new TransparentStaticText(m_panel, "Version 1.0", wxALIGN_RIGHT);
    EXPECT_EQ(text->GetName(), "staticText");
    EXPECT_EQ(text->GetLabel(), "Version 1.0");
    EXPECT_TRUE(text->HasFlag(wxALIGN_RIGHT));
}

// Fixture that renders image panels off screen and reads back single pixels, so no window has to
// be visible and no reference pictures are needed.
class ImagePanelTest : public ControlTest
{
protected:
    static wxImage solid(int width, int height)
    {
        wxImage image(width, height);
        image.SetRGB(wxRect(0, 0, width, height), 200, 0, 0);
        return image;
    }

    // Fits are computed in device-independent pixels, so that the pixels
    // drawn into a plain bitmap do not depend on the screen's scale.
    static wxImage paint(ImagePanel* panel, int width = 500, int height = 500)
    {
        panel->setUseContentScale(false);
        wxBitmap canvas(width, height);
        {
            // The inner block ends the drawing context before the bitmap is converted, since a
            // bitmap should not be read while still selected into one.
            wxMemoryDC dc(canvas);
            dc.SetBackground(*wxWHITE_BRUSH);
            dc.Clear();
            panel->draw(dc);
        }
        return canvas.ConvertToImage();
    }

    // The picture's colour is red 200 with no green, while the white background has 255 in both,
    // so the two cannot be confused.
    static bool isImage(const wxImage& image, int x, int y)
    {
        return image.GetRed(x, y) == 200 && image.GetGreen(x, y) == 0;
    }
};

// 2000 by 1000 in a square of 500 is limited by its width: a factor of 0.25 gives 500 by 250.
// Centred, it leaves 125 rows above and below, so it covers rows 125 to 374, and the probes sit on
// both sides of these edges.
TEST_F(ImagePanelTest, LargeImageIsFittedDownAndCentred)
{
    ImagePanel* panel = new ImagePanel(m_panel, solid(2000, 1000), wxALIGN_CENTER_HORIZONTAL | wxALIGN_CENTER_VERTICAL);
    const wxImage image = paint(panel);
    EXPECT_EQ(panel->getDisplaySize(), wxSize(500, 250));
    EXPECT_FALSE(isImage(image, 250, 124));
    EXPECT_TRUE(isImage(image, 250, 125));
    EXPECT_TRUE(isImage(image, 0, 250));
    EXPECT_TRUE(isImage(image, 499, 374));
    EXPECT_FALSE(isImage(image, 250, 375));
}

TEST_F(ImagePanelTest, SmallImageKeepsItsSizeAndFollowsTheAlignment)
{
    const struct
    {
        long style;
        int x;
        int y;
    } cases[] = {
        {0, 0, 0},
        {wxALIGN_CENTER_HORIZONTAL | wxALIGN_CENTER_VERTICAL, 200, 225},
        {wxALIGN_RIGHT | wxALIGN_BOTTOM, 400, 450},
        {wxALIGN_RIGHT | wxALIGN_CENTER_HORIZONTAL, 400, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.style);
        ImagePanel* panel = new ImagePanel(m_panel, solid(100, 50), c.style);
        const wxImage image = paint(panel);
        EXPECT_EQ(panel->getDisplaySize(), wxSize(100, 50));
        EXPECT_TRUE(isImage(image, c.x, c.y));
        EXPECT_TRUE(isImage(image, c.x + 99, c.y + 49));
        // At the border of the canvas there is no neighbouring pixel to probe, and reading one
        // would go outside the image.
        if (c.x > 0) {
            EXPECT_FALSE(isImage(image, c.x - 1, c.y));
        }
        if (c.x + 100 < 500) {
            EXPECT_FALSE(isImage(image, c.x + 100, c.y));
        }
        panel->Destroy();
    }
}

// A width equal to the area's is the limit of fitting: the factor is exactly 1, and the free
// height must not lead to enlarging.
TEST_F(ImagePanelTest, ImageAsWideAsTheAreaButLowerIsNotScaled)
{
    ImagePanel* panel = new ImagePanel(m_panel, solid(500, 100), 0);
    paint(panel);
    EXPECT_EQ(panel->getDisplaySize(), wxSize(500, 100));
}

TEST_F(ImagePanelTest, InvalidImageIsRefusedAndTheOldOneKept)
{
    ImagePanel* panel = new ImagePanel(m_panel, solid(100, 50), 0);
    // The return value is how a caller learns of the refusal, as the panel goes on showing the
    // previous picture.
    EXPECT_FALSE(panel->setImage(wxImage()));
    EXPECT_TRUE(isImage(paint(panel), 99, 49));

    // A panel may start without a valid image. It then draws nothing and takes a picture later.
    ImagePanel* empty = new ImagePanel(m_panel, wxImage(), 0);
    const wxImage blank = paint(empty);
    EXPECT_FALSE(isImage(blank, 0, 0));
    EXPECT_TRUE(empty->setImage(solid(10, 10)));
    EXPECT_TRUE(isImage(paint(empty), 5, 5));
}

TEST_F(ImagePanelTest, NewDrawingAreaRebuildsTheFit)
{
    ImagePanel* panel = new ImagePanel(m_panel, solid(400, 400), 0);
    paint(panel, 500, 500);
    EXPECT_EQ(panel->getDisplaySize(), wxSize(400, 400));
    const wxImage smaller = paint(panel, 200, 100);
    // The lower height decides: 100 of 400 is a factor of 0.25, against 0.5 for the width, so the
    // picture becomes 100 by 100. The fit kept from the first drawing would still say 400.
    EXPECT_EQ(panel->getDisplaySize(), wxSize(100, 100));
    EXPECT_TRUE(isImage(smaller, 99, 99));
    EXPECT_FALSE(isImage(smaller, 100, 50));
}
