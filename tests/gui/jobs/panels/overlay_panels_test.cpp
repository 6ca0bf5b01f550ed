// SPDX-License-Identifier: GPL-3.0-or-later
// The settings panels of the text and image jobs: what a new panel stores
// and hands its operation, the font boxes filled from the font catalogue,
// and values from files held to the controls' ranges.
#include <functional>
#include <string>

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/clrpicker.h>
#include <wx/combobox.h>
#include <wx/filepicker.h>
#include <wx/textctrl.h>

#include "gui/base/FontCatalogue.h"
#include "gui/controls/AutoComboBox.h"
#include "gui/controls/NumberCtrl.h"
#include "gui/controls/SliderNumberCtrl.h"
#include "gui/jobs/JobRegistry.h"
#include "gui/jobs/panels/ImageJobPanel.h"
#include "gui/jobs/panels/TextJobPanel.h"
#include "main/platform.h"
#include "main/processor_manager.h"
#include "processors/image_overlay.h"
#include "processors/support/anchor.h"
#include "processors/text_overlay.h"
#include "support/choice_test_support.h"
#include "support/control_test_support.h"
#include "support/fixtures.h"
#include "support/panel_test_support.h"
#include "support/settings_panel_test.h"
#include "support/slider_facts.h"

namespace {

// Drives the image and text panels through their controls and through loaded settings, then reads
// the result from the processor, the stored text or a real run. Panels come from the fixture's
// create or from the job registry, and m_changes counts their notifications. confirm imitates a
// font box being confirmed, stored reads one setting back, and runError runs a panel's processors
// over a photo and returns the error text. The font tests need the DejaVu fonts installed in this
// folder and no Arial on the machine, since they compare full font file paths.
const std::string kDejaVu = "/usr/share/fonts/truetype/dejavu/";

// Adds to the shared settings fixture what the font boxes, number fields and colours need. The
// helpers are static because they work just on what they are passed.
class OverlayPanelTest : public SettingsPanelTest
{
protected:
    // As the user confirms a font box: typed and Enter pressed, or chosen
    // from its list.
    static void confirm(wxComboBox* box, const wxString& text, bool fromList = false)
    {
        // The search is case-sensitive and gives wxNOT_FOUND for typed text that is not in the
        // list; that value then travels in the event, as it does for free text.
        const int index = box->FindString(text, true);
        if (fromList) {
            // A fatal assertion leaves this helper but not the calling test, so after a missing
            // entry the test goes on without any event having been sent.
            ASSERT_NE(index, wxNOT_FOUND) << text;
            box->SetSelection(index);
        } else {
            // ChangeValue sends no text event, so the panel hears of the text through the Enter
            // event below and not before.
            box->ChangeValue(text);
        }
        wxCommandEvent event(fromList ? wxEVT_COMBOBOX : wxEVT_TEXT_ENTER, box->GetId());
        event.SetEventObject(box);
        event.SetInt(index);
        event.SetString(text);
        box->GetEventHandler()->ProcessEvent(event);
        pumpEvents();
    }

    using SettingsPanelTest::shown;
    // Gives the text in the field and not its number, which matters because a position of 0 is
    // shown as an empty field. Without the using-declaration above, this overload would hide the
    // ones in the base class.
    static wxString shown(NumberCtrl* control) { return control->getTextCtrl()->GetValue(); }

    // For an opaque colour this gives the form "rgb(255, 255, 0)", so a failed comparison can be
    // read directly.
    static std::string rgb(const wxColour& colour) { return toUtf8(colour.GetAsString(wxC2S_CSS_SYNTAX)); }
};

std::string stored(JobPanel* panel, const std::string& key)
{
    // Kept in a local variable because find returns a pointer into it; searching a temporary would
    // leave that pointer dangling on the next line.
    const JobSettings settings = settingsOf(panel);
    const wxString* value = settings.find(key);
    // A missing key gives a visible marker, so it cannot be mistaken for a key stored with empty
    // text.
    return value != nullptr ? toUtf8(*value) : "(missing)";
}

// The error text of the panel's processors run over a small photo.
std::string runError(const JobPanel* panel, const std::string& photo)
{
    ProcessorManager manager(photo);
    manager.addProcessors(panel->getProcessors());
    // The outcome is read through lastError, where an empty text means that the run reported no
    // error.
    manager.process();
    return manager.lastError();
}

// Ranges are in the units shown to the user (percent, degrees, pixels), not in the processor's
// fractions. The text column is the default as displayed, with the decimals of that slider: the
// shadow radius stored as 3.000000 appears as "3.00". The type name in a row must fit the class
// whose getter it uses, because the panel is created from that name.
const SliderFacts overlaySliders[] = {
    {"image", slider(&ImageJobPanel::getScaleCtrl), "", 0, 300, "100.0", 1, 10},
    {"image", slider(&ImageJobPanel::getRotateCtrl), "", -180, 180, "0.00", 1, 45},
    {"image", slider(&ImageJobPanel::getOpacityCtrl), "", 0, 100, "100", 1, 10},
    {"text", slider(&TextJobPanel::getRotateCtrl), "", -180, 180, "0.00", 1, 45},
    {"text", slider(&TextJobPanel::getOpacityCtrl), "", 0, 100, "100", 1, 10},
    {"text", slider(&TextJobPanel::getShadowOpacityCtrl), "Opacity (%)", 0, 100, "75", 1, 10},
    {"text", slider(&TextJobPanel::getShadowRadiusCtrl), "Radius (pixels)", 0, 100, "3.00", 1, 10},
    {"text", slider(&TextJobPanel::getShadowOffsetXCtrl), "Offset (x)", -100, 100, "5", 1, 10},
    {"text", slider(&TextJobPanel::getShadowOffsetYCtrl), "Offset (y)", -100, 100, "5", 1, 10},
};

} // namespace

TEST_F(OverlayPanelTest, SlidersHaveTheirLabelsRangesAndIncrements)
{
    for (const SliderFacts& facts : overlaySliders) {
        // Created through the registry by type name, so one loop can handle both panel classes.
        JobPanel* panel = createJobPanel(facts.typeId, m_panel, nullptr);
        expectSliderFacts(facts, panel);
        panel->Destroy();
    }
}

TEST_F(OverlayPanelTest, NewImagePanelStoresItsDefaultsAndLeavesItsOperationAsMade)
{
    // A new panel must describe the operation without altering it: the percentages are stored as
    // 100 while the processor holds 1.0, and creating the panel announces no change.
    ImageJobPanel* panel = create<ImageJobPanel>("image");
    EXPECT_EQ(settingsOf(panel), makeSettings({{"enabled", "1"},
                                               {"filename", ""},
                                               {"scale", "100.000000"},
                                               {"rotateDegrees", "0.000000"},
                                               {"opacity", "100"},
                                               {"posX", "0"},
                                               {"posY", "0"},
                                               {"posRelX", "0.000000"},
                                               {"posRelY", "0.000000"},
                                               {"refX", "left"},
                                               {"refY", "top"}}));
    const ImageProcessor* processor = panel->getProcessor();
    EXPECT_EQ(processor->filename, "");
    EXPECT_EQ(processor->scale, 1.0);
    EXPECT_EQ(processor->opacity, 1.0);
    EXPECT_EQ(processor->refX, Left);
    EXPECT_EQ(processor->refY, Top);
    const PositionFields& position = panel->getPositionFields();
    // The four offsets are 0 by default and appear as empty fields, although the settings store
    // them as "0" or "0.000000".
    for (NumberCtrl* field : {position.posX(), position.posY(), position.posRelX(), position.posRelY()}) {
        EXPECT_EQ(shown(field), "");
    }
    // Pixel offsets may be negative, down to -10000, so an overlay can start outside the photo;
    // relative offsets are percentages that end at 100.
    EXPECT_EQ(position.posX()->getMinimum(), -10000);
    EXPECT_EQ(position.posRelY()->getMaximum(), 100);
    EXPECT_EQ(position.anchorX()->GetStringSelection(), "Left");
    EXPECT_EQ(position.anchorY()->GetStringSelection(), "Top");
    EXPECT_EQ(m_changes, 0);
}

TEST_F(OverlayPanelTest, EachImageControlReachesItsOperationField)
{
    TempDir dir;
    const std::string logo = writeGradientFile(dir.file("logo.png"), 20, 10);
    ImageJobPanel* panel = create<ImageJobPanel>("image");
    // Setting the path from code does not count as a change here, so the picker's event is sent by
    // hand, as if the user had chosen the file.
    panel->getFilePicker()->SetPath(fromUtf8(logo));
    wxFileDirPickerEvent picked(wxEVT_FILEPICKER_CHANGED, panel->getFilePicker(), panel->getFilePicker()->GetId(),
                                fromUtf8(logo));
    panel->getFilePicker()->GetEventHandler()->ProcessEvent(picked);
    // Percentages become fractions on the way to the processor: 50 gives a scale of 0.5, 30 an
    // opacity of 0.3 and 12.5 a relative offset of 0.125. Degrees and pixels pass through
    // unchanged.
    panel->getScaleCtrl()->setValue(50);
    panel->getRotateCtrl()->setValue(-12.25);
    panel->getOpacityCtrl()->setValue(30);
    panel->getPositionFields().posX()->setValue(20);
    panel->getPositionFields().posRelY()->setValue(12.5);
    // The anchors are chosen by list position: 1 across is the centre and 2 down is the bottom.
    choose(panel->getPositionFields().anchorX(), 1);
    choose(panel->getPositionFields().anchorY(), 2);
    // Lets pending changes and their notifications arrive before the fields and the count are
    // read.
    pumpEvents();

    const ImageProcessor* processor = panel->getProcessor();
    EXPECT_EQ(processor->filename, logo);
    EXPECT_DOUBLE_EQ(processor->scale, 0.5);
    EXPECT_DOUBLE_EQ(processor->rotateDegrees, -12.25);
    EXPECT_DOUBLE_EQ(processor->opacity, 0.3);
    EXPECT_EQ(processor->posX, 20);
    EXPECT_DOUBLE_EQ(processor->posRelY, 0.125);
    EXPECT_EQ(processor->refX, Center);
    EXPECT_EQ(processor->refY, Bottom);
    EXPECT_EQ(stored(panel, "filename"), logo);
    EXPECT_EQ(stored(panel, "refX"), "center");
    EXPECT_EQ(stored(panel, "refY"), "bottom");
    EXPECT_EQ(stored(panel, "posRelY"), "12.500000");
    // One notification for each of the eight controls touched: file, scale, rotation, opacity, two
    // offsets and two anchors. A control that announced itself twice, or not at all, would break
    // the total.
    EXPECT_EQ(m_changes, 8);
}

// A job list made elsewhere may name any text as the logo: the panel keeps
// it, and the run refuses what is no absolute path of an image file, with a
// message, leaving the photo as it was.
TEST_F(OverlayPanelTest, ForeignOverlayPathsAreKeptAndRefusedByTheRun)
{
    TempDir dir;
    // A readable photo is needed, so that the overlay path is what the run complains about and not
    // its input.
    const std::string photo = writeGradientFile(dir.file("photo.png"), 12, 8);
    ImageJobPanel* panel = create<ImageJobPanel>("image");
    // None of these begins with a slash. In "text:/etc/hostname" the slash follows a prefix, so it
    // counts as no absolute path either, and the message repeats the text exactly as it was
    // stored.
    for (const char* path : {"text:/etc/hostname", "logo.png", "../photos/logo.png"}) {
        panel->setSettings(makeSettings({{"filename", path}}));
        EXPECT_EQ(stored(panel, "filename"), path);
        EXPECT_EQ(runError(panel, photo), std::string("Overlay image path is not absolute: ") + path);
    }
}

TEST_F(OverlayPanelTest, NewTextPanelStoresItsDefaultsAndDrawsInAnInstalledFont)
{
    // The stored family stays "Arial" even though the text is drawn in another font, so the
    // settings keep what was asked for and the processor's fontFile holds what is used.
    TextJobPanel* panel = create<TextJobPanel>("text");
    EXPECT_EQ(settingsOf(panel), makeSettings({{"enabled", "1"},
                                               {"content", "[Enter text]"},
                                               {"fontFamily", "Arial"},
                                               {"fontStyle", "Regular"},
                                               {"fontSize", "24"},
                                               {"underline", "0"},
                                               {"strikethrough", "0"},
                                               {"overline", "0"},
                                               {"fillColorEnabled", "1"},
                                               {"fillColorRed", "0"},
                                               {"fillColorGreen", "0"},
                                               {"fillColorBlue", "0"},
                                               {"underColorEnabled", "0"},
                                               {"underColorRed", "255"},
                                               {"underColorGreen", "255"},
                                               {"underColorBlue", "0"},
                                               {"strokeColorRed", "255"},
                                               {"strokeColorGreen", "0"},
                                               {"strokeColorBlue", "0"},
                                               {"strokeWidth", "0"},
                                               {"rotateDegrees", "0.000000"},
                                               {"opacity", "100"},
                                               {"posX", "0"},
                                               {"posY", "0"},
                                               {"posRelX", "0.000000"},
                                               {"posRelY", "0.000000"},
                                               {"refX", "left"},
                                               {"refY", "top"},
                                               {"shadowEnabled", "0"},
                                               {"shadowOpacity", "75"},
                                               {"shadowRadius", "3.000000"},
                                               {"shadowOffsetX", "5"},
                                               {"shadowOffsetY", "5"}}));
    const TextProcessor* processor = panel->getProcessor();
    EXPECT_EQ(processor->content, "[Enter text]");
    EXPECT_EQ(processor->fontSize, 24);
    // "Arial" is not installed here: the text draws in DejaVu Sans.
    EXPECT_EQ(processor->fontFile, kDejaVu + "DejaVuSans.ttf");
    // A colour picker is enabled just when its box is ticked; by default the fill colour is on and
    // the under colour is off.
    EXPECT_TRUE(panel->getFillColorPicker()->IsEnabled());
    EXPECT_FALSE(panel->getUnderColorPicker()->IsEnabled());
    EXPECT_EQ(rgb(panel->getUnderColorPicker()->GetColour()), "rgb(255, 255, 0)");
    EXPECT_EQ(panel->getFontSizeBox()->GetCount(), 14u);
    EXPECT_EQ(panel->getStrokeWidthCtrl()->getMaximum(), 100);
    const wxArrayString families = sharedFontCatalogue()->familyNames();
    // The family box must offer as many names as the shared catalogue; the search below then
    // checks one known family by its exact name.
    ASSERT_EQ(panel->getFontFamilyBox()->GetCount(), families.size());
    EXPECT_NE(panel->getFontFamilyBox()->FindString("DejaVu Serif", true), wxNOT_FOUND);
    EXPECT_EQ(m_changes, 0);
}

// The style box follows the family: its styles, the style shown kept when
// the new family has it (in the letter case shown), else the last one
// confirmed, else the first; the text draws with the file of what is shown.
TEST_F(OverlayPanelTest, StyleBoxFollowsTheFamilyAndTheFontFileFollowsBoth)
{
    TextJobPanel* panel = create<TextJobPanel>("text");
    // The same processor is read after each step below, so the panel has to change its fontFile in
    // place.
    const TextProcessor* processor = panel->getProcessor();
    panel->setSettings(makeSettings({{"fontFamily", "DejaVu Sans"}, {"fontStyle", "Bold"}}));
    EXPECT_EQ(panel->getFontStyleBox()->GetValue(), "Bold");
    EXPECT_EQ(panel->getLastStyle(), "Bold");
    EXPECT_EQ(processor->fontFile, kDejaVu + "DejaVuSans-Bold.ttf");
    wxArrayString styles;
    for (unsigned int i = 0; i < panel->getFontStyleBox()->GetCount(); ++i) {
        styles.Add(panel->getFontStyleBox()->GetString(i));
    }
    // The order is alphabetical. The plain face is called "Book" in this family, not "Regular", so
    // code that looks for the regular face cannot rely on that one word.
    EXPECT_EQ(toUtf8(wxJoin(styles, ',')), "Bold,Bold Oblique,Book,Oblique");

    // Picked from the list, so confirm sends a combo box event; the family change below arrives as
    // typed text with Enter. Both ways must update the font file.
    confirm(panel->getFontStyleBox(), "Oblique", true);
    EXPECT_EQ(processor->fontFile, kDejaVu + "DejaVuSans-Oblique.ttf");
    // Serif has no Oblique: the last confirmed style comes back.
    confirm(panel->getFontFamilyBox(), "DejaVu Serif");
    EXPECT_EQ(panel->getFontStyleBox()->GetValue(), "Bold");
    EXPECT_EQ(processor->fontFile, kDejaVu + "DejaVuSerif-Bold.ttf");

    // Another letter case is kept as shown and still finds its file.
    panel->setSettings(makeSettings({{"fontFamily", "DejaVu Serif"}, {"fontStyle", "italic"}}));
    EXPECT_EQ(panel->getFontStyleBox()->GetValue(), "italic");
    EXPECT_EQ(panel->getLastStyle(), "italic");
    EXPECT_EQ(processor->fontFile, kDejaVu + "DejaVuSerif-Italic.ttf");
    // Without a style the one shown stays, as the family has it.
    panel->setSettings(makeSettings({{"fontFamily", "DejaVu Serif"}}));
    EXPECT_EQ(panel->getFontStyleBox()->GetValue(), "italic");
}

// A family that is not installed here, as from a job list made elsewhere:
// its name and style are kept as they came (and saved so), and the text
// draws in that style of DejaVu Sans, or its regular face.
TEST_F(OverlayPanelTest, FamiliesNotInstalledAreKeptAndDrawInTheFallbackFamily)
{
    TempDir dir;
    const std::string photo = writeGradientFile(dir.file("photo.png"), 60, 40);
    TextJobPanel* panel = create<TextJobPanel>("text");
    const TextProcessor* processor = panel->getProcessor();
    // In the first row, Arial Bold borrows the bold face of the fallback family. "Condensed Black"
    // does not exist there, so the plain face is used. "dejavu sans" in lower case counts as not
    // installed, yet its Oblique is found because the fallback family happens to be the same one.
    const struct
    {
        const char* family;
        const char* style;
        const char* file;
    } cases[] = {
        {"Arial", "Bold", "DejaVuSans-Bold.ttf"},
        {"Arial", "Regular", "DejaVuSans.ttf"},
        {"Helvetica Neue", "Condensed Black", "DejaVuSans.ttf"},
        {"dejavu sans", "Oblique", "DejaVuSans-Oblique.ttf"},
    };
    for (const auto& c : cases) {
        panel->setSettings(makeSettings({{"fontFamily", c.family}, {"fontStyle", c.style}, {"content", "Hello"}}));
        EXPECT_EQ(stored(panel, "fontFamily"), c.family);
        EXPECT_EQ(stored(panel, "fontStyle"), c.style);
        // With an unknown family there are no styles to offer, so the list is empty while the box
        // still holds the loaded style.
        EXPECT_EQ(panel->getFontStyleBox()->GetCount(), 0u);
        EXPECT_EQ(processor->fontFile, kDejaVu + c.file) << c.family << " " << c.style;
        // A real run shows that the fallback file can be used for drawing, not merely that its
        // path looks right.
        EXPECT_EQ(runError(panel, photo), "") << c.family;
    }
}

TEST_F(OverlayPanelTest, FontSizeAppliesOnlyWholeNumbersHeldToAUsableSize)
{
    TextJobPanel* panel = create<TextJobPanel>("text");
    // The rows build on each other and their order matters: "abc", "12.5" and the empty text apply
    // nothing, so the 13 from the first row stays. Whole numbers outside the range are held to it:
    // "0" and "-4" give 1, and "99999" gives 5000.
    const struct
    {
        const char* typed;
        int applied;
    } cases[] = {{"13", 13}, {"abc", 13}, {"12.5", 13}, {"", 13}, {"0", 1}, {"-4", 1}, {"99999", 5000}, {"72", 72}};
    for (const auto& c : cases) {
        // confirm puts the text in without a text event, which is how "abc" gets into a box that
        // refuses such input when it is typed.
        confirm(panel->getFontSizeBox(), c.typed);
        EXPECT_EQ(panel->getProcessor()->fontSize, c.applied) << c.typed;
        // The setting keeps the text as typed even when another size is applied: "99999" is stored
        // although 5000 is used.
        EXPECT_EQ(stored(panel, "fontSize"), c.typed);
    }
}

// The size drawn is the size shown: a decimal mark, a sign or a letter,
// typed or pasted into the box, is refused whole.
TEST_F(OverlayPanelTest, TheFontSizeBoxRefusesWhatWouldMakeItNoWholeNumber)
{
    TextJobPanel* panel = create<TextJobPanel>("text");
    wxComboBox* box = panel->getFontSizeBox();
    // The valid start value that each refused insertion must leave behind.
    box->SetValue("13");
    for (const char* inserted : {",5", ".5", "pt", "-"}) {
        // WriteText inserts at the caret, so the caret is put at the end first; ",5" is then tried
        // as "13,5".
        box->SetInsertionPointEnd();
        box->WriteText(inserted);
        pumpEvents(20);
        EXPECT_EQ(box->GetValue(), "13") << inserted;
    }
    // The caret is not moved here, so the last refusal must have left it at the end. From the
    // start of the box, the digit would give "513" instead of "135".
    box->WriteText("5");
    pumpEvents(20);
    EXPECT_EQ(box->GetValue(), "135");
}

TEST_F(OverlayPanelTest, ColourBoxesSwitchTheirPickersAndChannelsLoadAsWholeNumbers)
{
    TextJobPanel* panel = create<TextJobPanel>("text");
    const TextProcessor* processor = panel->getProcessor();
    // Unticking must both disable the picker and reach the processor, and it counts as a single
    // change.
    tick(panel->getFillColorBox(), false);
    pumpEvents();
    EXPECT_FALSE(panel->getFillColorPicker()->IsEnabled());
    EXPECT_FALSE(processor->fillColorEnabled);
    EXPECT_EQ(m_changes, 1);

    // Channels load as whole numbers reduced to 8 bits: 300 gives 300 - 256 = 44. A leading space
    // is accepted, so " 7" gives 7, while "12abc" and "255.9" are not whole numbers and give 0.
    panel->setSettings(makeSettings({{"underColorEnabled", "1"},
                                     {"fillColorEnabled", "1"},
                                     {"fillColorRed", "300"},
                                     {"fillColorGreen", "12abc"},
                                     {"fillColorBlue", " 7"},
                                     {"strokeColorBlue", "255.9"}}));
    EXPECT_TRUE(panel->getUnderColorPicker()->IsEnabled());
    EXPECT_TRUE(panel->getFillColorPicker()->IsEnabled());
    // The load named no under colour channels, and they come out as 0 instead of keeping the
    // default yellow. The stroke colour loses its default red of 255 in the same way, because just
    // its blue was given.
    EXPECT_EQ(rgb(panel->getUnderColorPicker()->GetColour()), "rgb(0, 0, 0)");
    EXPECT_EQ(rgb(panel->getFillColorPicker()->GetColour()), "rgb(44, 0, 7)");
    EXPECT_EQ(rgb(panel->getStrokeColorPicker()->GetColour()), "rgb(0, 0, 0)");
    EXPECT_EQ(processor->fillColorRed, 44);
    EXPECT_EQ(processor->fillColorBlue, 7);
}

// Values that the scale, rotation and offset fields let pass when typed are
// held to the sliders' ranges when a file brings them, so that no job list
// can ask for a logo of any size; anchors load only from their exact words,
// numbers only from whole texts of their kind.
TEST_F(OverlayPanelTest, ValuesFromFilesLoadClampedOrNotAtAll)
{
    ImageJobPanel* image = create<ImageJobPanel>("image");
    TextJobPanel* text = create<TextJobPanel>("text");
    // Both processor pointers are captured by the rows below and read after many loads, so they
    // must stay valid for the whole test.
    const ImageProcessor* overlay = image->getProcessor();
    const TextProcessor* drawn = text->getProcessor();
    // Expected values are in processor units: a scale of 450 percent is held to 300 and gives 3.0,
    // and an opacity of 55 gives 0.55. "50.5" is refused for opacity, which takes whole numbers,
    // so 1.0 stays. "12.34" is rounded to 12.3 for the relative offset and gives 0.123. "Center"
    // and "Right" with a capital match no anchor word and leave Left.
    const struct
    {
        JobPanel* panel;
        const char* key;
        const char* value;
        // A function hides the differences between the rows: the fields belong to two processor
        // classes and are doubles, ints or anchors, which are all compared as double.
        std::function<double()> field;
        double applied;
    } cases[] = {
        {image, "scale", "450", [overlay] { return overlay->scale; }, 3.0},
        {image, "scale", "-20", [overlay] { return overlay->scale; }, 0.0},
        {image, "rotateDegrees", "270", [overlay] { return overlay->rotateDegrees; }, 180.0},
        {image, "rotateDegrees", "-1e9", [overlay] { return overlay->rotateDegrees; }, -180.0},
        {image, "opacity", "150", [overlay] { return overlay->opacity; }, 1.0},
        {image, "opacity", "50.5", [overlay] { return overlay->opacity; }, 1.0},
        {image, "posX", "20000", [overlay] { return overlay->posX; }, 10000},
        {image, "posRelY", "12.34", [overlay] { return overlay->posRelY; }, 0.123},
        {image, "refX", "center", [overlay] { return overlay->refX; }, Center},
        {image, "refX", "Center", [overlay] { return overlay->refX; }, Left},
        {image, "refY", "bottom", [overlay] { return overlay->refY; }, Bottom},
        {text, "rotateDegrees", "-270", [drawn] { return drawn->rotateDegrees; }, -180.0},
        {text, "opacity", "55", [drawn] { return drawn->opacity; }, 0.55},
        {text, "strokeWidth", "2.5", [drawn] { return drawn->strokeWidth; }, 0.0},
        {text, "strokeWidth", "250", [drawn] { return drawn->strokeWidth; }, 100.0},
        {text, "posX", "15000", [drawn] { return drawn->posX; }, 10000},
        {text, "shadowOffsetX", "-250", [drawn] { return drawn->shadowOffsetX; }, -100},
        {text, "shadowRadius", "1e9", [drawn] { return drawn->shadowRadius; }, 100.0},
        {text, "refX", "Right", [drawn] { return drawn->refX; }, Left},
        {text, "refX", "right", [drawn] { return drawn->refX; }, Right},
    };
    const JobSettings imageDefaults = settingsOf(image);
    const JobSettings textDefaults = settingsOf(text);
    for (const auto& c : cases) {
        // Restores the full defaults of the row's own panel. Otherwise the "Center" row, which
        // expects Left, would still see the Center loaded by the row before it.
        c.panel->setSettings(c.panel == image ? imageDefaults : textDefaults);
        c.panel->setSettings(makeSettings({{c.key, c.value}}));
        EXPECT_DOUBLE_EQ(c.field(), c.applied) << c.key << " " << c.value;
    }
    // Loaded again because the later image rows have reset the offset. The field must show the
    // rounded 12.3, so that what is displayed is what gets applied.
    image->setSettings(makeSettings({{"posRelY", "12.34"}}));
    EXPECT_EQ(shown(image->getPositionFields().posRelY()), "12.3");
}

// The field takes no more than the job draws and a list keeps: a typed or
// pasted text that would go beyond is refused whole, the caret back where it
// began, never cut.
TEST_F(OverlayPanelTest, TheTextFieldRefusesWhatWouldTakeItBeyondWhatTheJobDraws)
{
    TextJobPanel* text = create<TextJobPanel>("text");
    wxTextCtrl* field = text->getTextField();
    // The length is maxTextCharacters - 4 + 3, one below the limit, so there is room for exactly
    // one more character. The different letters at the end would reveal a text that had been cut
    // or shifted.
    const wxString own = wxString(maxTextCharacters - 4, 'a') + "END";
    // With one character free, 40 pasted letters go 39 over the limit and "pp" goes one over, so
    // both are refused whole. A single "k" fills the field exactly. This row must stay last,
    // because the step after the loop needs a full field.
    const struct
    {
        const char* what;
        long at;
        wxString inserted;
        wxString after;
    } cases[] = {{"a paste at the end", static_cast<long>(own.length()), wxString(40, 'p'), own},
                 {"a paste in the middle", 10, "pp", own},
                 {"a key that just fits", 10, "k", own.Left(10) + "k" + own.Mid(10)}};
    for (const auto& c : cases) {
        // Each row starts again from the same text, and the caret is then placed where the
        // insertion is to begin.
        field->SetValue(own);
        field->SetInsertionPoint(c.at);
        field->WriteText(c.inserted);
        pumpEvents(20);
        // Compared inside EXPECT_TRUE, so a failure prints the short label and not two texts of
        // nearly the maximum length.
        EXPECT_TRUE(field->GetValue() == c.after) << c.what;
        // The stored content must match as well: a refused insertion may not linger in the
        // settings after the field has gone back.
        EXPECT_EQ(stored(text, "content"), toUtf8(c.after)) << c.what;
        if (c.after == own) {
            EXPECT_EQ(field->GetInsertionPoint(), c.at) << c.what << ": the caret where the change began";
        }
    }
    // A full field still takes a change that shortens it.
    field->SetSelection(0, 3);
    field->WriteText("b");
    pumpEvents(20);
    EXPECT_EQ(field->GetValue().length(), maxTextCharacters - 2);
}

TEST_F(OverlayPanelTest, DecorationsAndSwitchedOffShadowsKeepTheirValues)
{
    TextJobPanel* panel = create<TextJobPanel>("text");
    const TextProcessor* processor = panel->getProcessor();
    // One decoration is on between two that are off, so a mix-up of the three switches would show.
    panel->setSettings(makeSettings({{"underline", "0"}, {"strikethrough", "1"}, {"overline", "0"}}));
    EXPECT_FALSE(processor->underline);
    EXPECT_TRUE(processor->strikethrough);
    EXPECT_FALSE(processor->overline);
    panel->setSettings(makeSettings({{"shadowEnabled", "1"}, {"shadowOpacity", "40"}}));
    // Switching the shadow off must leave its values alone, so that ticking the box again brings
    // back the same shadow. The 40 percent loaded above stays 0.4 in the processor and "40" in the
    // settings.
    tick(panel->getShadowBox(), false);
    EXPECT_FALSE(processor->shadowEnabled);
    EXPECT_DOUBLE_EQ(processor->shadowOpacity, 0.4);
    EXPECT_EQ(stored(panel, "shadowOpacity"), "40");
}
