// SPDX-License-Identifier: GPL-3.0-or-later
// The settings panels of the sizing and rotation jobs: what a new panel
// stores and hands its operation, and how each control reaches the operation.
#include <functional>

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/clrpicker.h>

#include "gui/controls/NumberCtrl.h"
#include "gui/controls/SliderNumberCtrl.h"
#include "gui/jobs/JobRegistry.h"
#include "gui/jobs/panels/AspectCropJobPanel.h"
#include "gui/jobs/panels/CanvasJobPanel.h"
#include "gui/jobs/panels/CropJobPanel.h"
#include "gui/jobs/panels/ResizeJobPanel.h"
#include "gui/jobs/panels/RotateJobPanel.h"
#include "gui/jobs/panels/SkewJobPanel.h"
#include "gui/jobs/panels/TrimJobPanel.h"
#include "main/platform.h"
#include "processors/aspect_crop.h"
#include "processors/canvas.h"
#include "processors/crop.h"
#include "processors/resize.h"
#include "processors/rotate.h"
#include "processors/skew.h"
#include "support/choice_test_support.h"
#include "support/control_test_support.h"
#include "support/panel_test_support.h"

namespace {

// Panels made here are children of m_panel, and one counter takes the change events of all of
// them, so a test can check how many changes its controls reported in total.
class SizingPanelTest : public ControlTest
{
protected:
    // A panel of the type, laid out at a page's size, its controls connected.
    template <class Panel>
    Panel* create()
    {
        // The parent owns the panel: wxWidgets destroys children with their parent, so the tests
        // do not delete what create() returns.
        Panel* panel = new Panel(m_panel, nullptr);
        panel->SetSize(m_panel->FromDIP(wxSize(400, 600)));
        // Connected after construction, so a change handled inside the constructor is not counted,
        // while one left in the queue is counted by the pump below.
        panel->Bind(EVT_JOB_PANEL_CHANGED, [this](wxCommandEvent&) { ++m_changes; });
        pumpEvents();
        return panel;
    }

    // Shared by the panels of a test and not set back between them, so an expected count is the
    // sum over the panels made with create().
    int m_changes = 0;
};

// Reads one key from the panel's stored settings as UTF-8. A key that is not there gives
// "(missing)", which a failed comparison prints, so it cannot be confused with a stored empty
// text.
std::string stored(JobPanel* panel, const std::string& key)
{
    // Kept in a local so that the map is still alive when the pointer from find() is read.
    const JobSettings settings = settingsOf(panel);
    const wxString* value = settings.find(key);
    return value != nullptr ? toUtf8(*value) : "(missing)";
}

} // namespace

// The whole map is compared, so an extra key fails as much as a lacking one. The expected texts
// also fix the format: whole numbers are stored bare, as "0", and fractions and percentages with
// six decimals, as "0.000000".
TEST_F(SizingPanelTest, NewPanelsStoreTheirDefaults)
{
    const struct
    {
        const char* type;
        JobSettings settings;
    } cases[] = {
        {"flip", makeSettings({{"enabled", "1"}})},
        {"mirror", makeSettings({{"enabled", "1"}})},
        {"crop", makeSettings({{"enabled", "1"}, {"left", "0"}, {"top", "0"}, {"width", "0"}, {"height", "0"}})},
        {"trim", makeSettings({{"enabled", "1"}, {"left", "0"}, {"top", "0"}, {"right", "0"}, {"bottom", "0"},
                               {"leftRel", "0.000000"}, {"topRel", "0.000000"}, {"rightRel", "0.000000"},
                               {"bottomRel", "0.000000"}})},
        {"canvas", makeSettings({{"enabled", "1"}, {"width", "0"}, {"height", "0"}, {"anchorX", "center"},
                                 {"anchorY", "center"}, {"left", "0"}, {"top", "0"}, {"right", "0"}, {"bottom", "0"},
                                 {"leftRel", "0.000000"}, {"topRel", "0.000000"}, {"rightRel", "0.000000"},
                                 {"bottomRel", "0.000000"}, {"colorRed", "255"}, {"colorGreen", "255"},
                                 {"colorBlue", "255"}})},
        {"aspectCrop", makeSettings({{"enabled", "1"}, {"width", "1.000000"}, {"height", "1.000000"},
                                     {"orientAware", "1"}, {"anchorX", "center"}, {"anchorY", "center"}})},
        {"resize", makeSettings({{"enabled", "1"}, {"width", "0"}, {"height", "0"}, {"widthFactor", "100.000000"},
                                 {"heightFactor", "100.000000"}, {"sourceDpi", "0"}, {"targetDpi", "0"},
                                 {"keepAspectRatio", "1"}, {"onlyShrink", "0"}, {"onlyEnlarge", "0"}})},
        {"rotate", makeSettings({{"enabled", "1"}, {"degrees", "0.000000"}})},
        {"skew", makeSettings({{"enabled", "1"}, {"xDegrees", "0.000000"}, {"yDegrees", "0.000000"}})},
    };
    for (const auto& c : cases) {
        // Made by its type text, as the registry does it, and not by create(), so its changes are
        // not counted.
        JobPanel* panel = createJobPanel(c.type, m_panel, nullptr);
        EXPECT_EQ(settingsOf(panel), c.settings) << c.type;
        // Flip and mirror keep nothing else, whatever a file holds.
        panel->setSettings(makeSettings({{"degrees", "12"}, {"width", "9"}, {"anchorX", "left"}}));
        // Only the number of keys is compared, since a panel that has a width may take the 9. Flip
        // must still store one key and crop five, which shows that foreign keys such as "degrees"
        // were not added to them.
        EXPECT_EQ(settingsOf(panel).size(), c.settings.size()) << c.type;
        // Removed before the next type, so the panels do not pile up in m_panel.
        panel->Destroy();
    }
}

// A stored 0 is not shown alike everywhere: crop's width and the canvas's relative top are empty
// fields, while crop's position reads "0". The stored 100 percent of the resize factors arrives as
// 1.0, which leaves the size as it is.
TEST_F(SizingPanelTest, NewPanelsHandTheirOperationsNeutralValues)
{
    CropJobPanel* crop = create<CropJobPanel>();
    EXPECT_EQ(crop->getWidthCtrl()->getTextCtrl()->GetValue(), "");
    EXPECT_EQ(crop->getXPositionCtrl()->getTextCtrl()->GetValue(), "0");
    CanvasJobPanel* canvas = create<CanvasJobPanel>();
    EXPECT_EQ(canvas->getProcessor()->anchorX, Center);
    EXPECT_EQ(canvas->getProcessor()->colorBlue, 255);
    EXPECT_EQ(canvas->getSideFields().topRel()->getTextCtrl()->GetValue(), "");
    AspectCropJobPanel* aspect = create<AspectCropJobPanel>();
    // Nothing chose this preset; it is the one that matches the default numbers 1 and 1.
    EXPECT_EQ(aspect->getPresetChoice()->GetStringSelection(), "1 x 1 (Square)");
    EXPECT_EQ(aspect->getProcessor()->width, 1.0);
    EXPECT_TRUE(aspect->getProcessor()->orientAware);
    ResizeJobPanel* resize = create<ResizeJobPanel>();
    EXPECT_EQ(resize->getProcessor()->widthFactor, 1.0);
    EXPECT_TRUE(resize->getProcessor()->keepAspectRatio);
    // Building and laying out the four panels must not report a change.
    EXPECT_EQ(m_changes, 0);
}

// Values go in through the controls and are read back twice, from the processor and from the
// stored settings, because the two may use different units: a percentage is stored as shown but
// handed on as a fraction.
TEST_F(SizingPanelTest, EachControlReachesItsOperationField)
{
    CropJobPanel* crop = create<CropJobPanel>();
    // Typed: a whole-number field refuses a fraction (NumberCtrlTest).
    crop->getXPositionCtrl()->getTextCtrl()->SetValue("12");
    crop->getHeightCtrl()->setValue(300);
    TrimJobPanel* trim = create<TrimJobPanel>();
    trim->getSideFields().left()->setValue(12);
    trim->getSideFields().topRel()->setValue(2.5);
    CanvasJobPanel* canvas = create<CanvasJobPanel>();
    // The choices are set by position. Position 2 is the last of the three anchors: right for x
    // and bottom for y.
    choose(canvas->getAnchorXChoice(), 2);
    choose(canvas->getAnchorYChoice(), 2);
    canvas->getSideFields().rightRel()->setValue(12.5);
    canvas->getWidthCtrl()->setValue(800);
    ResizeJobPanel* resize = create<ResizeJobPanel>();
    resize->getWidthFactorCtrl()->setValue(50);
    resize->getTargetDpiCtrl()->setValue(300);
    SkewJobPanel* skew = create<SkewJobPanel>();
    skew->getYDegreesCtrl()->setValue(-12.34);
    // Changes still queued by the controls must be handled before the processors are read.
    pumpEvents();

    EXPECT_EQ(crop->getProcessor()->left, 12);
    EXPECT_EQ(crop->getProcessor()->height, 300);
    EXPECT_EQ(stored(crop, "left"), "12");
    EXPECT_EQ(trim->getProcessor()->left, 12);
    // 2.5 percent becomes 2.5 / 100 = 0.025 for the processor, while the settings below keep
    // "2.500000".
    EXPECT_DOUBLE_EQ(trim->getProcessor()->topRel, 0.025);
    // Trimming is given by the sides, so setting two of them leaves the processor's width at 0.
    EXPECT_EQ(trim->getProcessor()->width, 0);
    EXPECT_EQ(stored(trim, "topRel"), "2.500000");
    EXPECT_EQ(canvas->getProcessor()->anchorX, Right);
    EXPECT_EQ(canvas->getProcessor()->anchorY, Bottom);
    EXPECT_DOUBLE_EQ(canvas->getProcessor()->rightRel, 0.125);
    EXPECT_EQ(canvas->getProcessor()->width, 800);
    // Anchors are stored as lower-case words and not as positions in the choice.
    EXPECT_EQ(stored(canvas, "anchorX"), "right");
    EXPECT_EQ(stored(canvas, "anchorY"), "bottom");
    EXPECT_EQ(stored(canvas, "rightRel"), "12.500000");
    EXPECT_DOUBLE_EQ(resize->getProcessor()->widthFactor, 0.5);
    EXPECT_EQ(resize->getProcessor()->targetDpi, 300);
    EXPECT_EQ(stored(resize, "widthFactor"), "50.000000");
    EXPECT_DOUBLE_EQ(skew->getProcessor()->yDegrees, -12.34);
    EXPECT_EQ(stored(skew, "yDegrees"), "-12.340000");
    // One report for each control set above: 2 from crop, 2 from trim, 4 from canvas, 2 from
    // resize and 1 from skew make 11. A control that reported twice, or not at all, would change
    // the sum.
    EXPECT_EQ(m_changes, 11);
}

// The first load sets anchors that differ from the defaults, so the second can show what an
// unknown word does. "Center" with a capital and "middle" match nothing, and the anchors stay at
// left and bottom instead of going back to the centre.
TEST_F(SizingPanelTest, CanvasColourAndAnchorsLoadOnlyFromTheirExactTexts)
{
    CanvasJobPanel* canvas = create<CanvasJobPanel>();
    canvas->setSettings(makeSettings({{"anchorX", "left"}, {"anchorY", "bottom"}, {"colorRed", "12abc"},
                                      {"colorGreen", "300"}, {"colorBlue", "7"}}));
    canvas->setSettings(makeSettings({{"anchorX", "Center"}, {"anchorY", "middle"}, {"colorRed", "12abc"},
                                      {"colorGreen", "300"}, {"colorBlue", "7"}}));
    EXPECT_EQ(canvas->getProcessor()->anchorX, Left);
    EXPECT_EQ(canvas->getProcessor()->anchorY, Bottom);
    // Reading stops at the first character that is not a digit, so "12abc" gives 12.
    EXPECT_EQ(canvas->getProcessor()->colorRed, 12);
    // A channel keeps the low eight bits of the number: 300 - 256 = 44.
    EXPECT_EQ(canvas->getProcessor()->colorGreen, 44);
    EXPECT_EQ(canvas->getProcessor()->colorBlue, 7);
    // A map without the colour keys makes it black.
    canvas->setSettings(makeSettings({{"width", "800"}}));
    EXPECT_EQ(canvas->getProcessor()->width, 800);
    // The colour before this load was 12, 44, 7 and a new panel starts with white, so black can
    // only come from the missing keys.
    EXPECT_EQ(canvas->getColorPicker()->GetColour(), *wxBLACK);
}

// Values the controls let pass when typed are held to the controls' ranges
// when a file brings them.
TEST_F(SizingPanelTest, LoadedSizesAndAnglesAreHeldToTheirRanges)
{
    RotateJobPanel* rotate = create<RotateJobPanel>();
    rotate->setSettings(makeSettings({{"degrees", "37.5"}}));
    EXPECT_EQ(rotate->getProcessor()->degrees, 37.5);
    // The field shows two decimals, though the processor gets the number itself.
    EXPECT_EQ(rotate->getDegreesCtrl()->getNumberCtrl()->getTextCtrl()->GetValue(), "37.50");
    rotate->setSettings(makeSettings({{"degrees", "270"}}));
    // An angle past the end stops there: 270 becomes 180 and is not turned into the equal angle
    // -90.
    EXPECT_EQ(rotate->getProcessor()->degrees, 180.0);
    CanvasJobPanel* canvas = create<CanvasJobPanel>();
    // One value above the range of its field, one below and one in exponent form. They end at
    // 10000, at 0 and at 300 percent, which the processor sees as 3.0.
    canvas->setSettings(makeSettings({{"width", "2000000000"}, {"left", "-20"}, {"topRel", "1e9"}}));
    EXPECT_EQ(canvas->getProcessor()->width, 10000);
    EXPECT_EQ(canvas->getProcessor()->left, 0);
    EXPECT_DOUBLE_EQ(canvas->getProcessor()->topRel, 3.0);
    ResizeJobPanel* resize = create<ResizeJobPanel>();
    resize->setSettings(makeSettings({{"width", "640.5"}, {"height", "99999"}, {"widthFactor", "50"}}));
    // A fraction in a whole-number field is refused and not rounded or cut to 640, so the width
    // keeps its default 0. The height beside it is still loaded, held to 10000.
    EXPECT_EQ(resize->getProcessor()->width, 0);
    EXPECT_EQ(resize->getProcessor()->height, 10000);
    EXPECT_DOUBLE_EQ(resize->getProcessor()->widthFactor, 0.5);
}

namespace {

// Gives each test a new aspect crop panel with its changes connected, and short ways to fill its
// two numbers and to read what it shows.
class AspectCropPanelTest : public SizingPanelTest
{
protected:
    void SetUp() override
    {
        // The base set-up comes first, as create() needs m_panel to put the panel in.
        SizingPanelTest::SetUp();
        m_jobPanel = create<AspectCropJobPanel>();
    }

    // The numbers are set one after the other, so the panel passes through a mixed pair: from 2 x
    // 3 to 16 x 9 it holds 16 x 3 for a moment. The preset is therefore read only after both are
    // set and the events are handled.
    void type(double width, double height)
    {
        m_jobPanel->getWidthCtrl()->setValue(width);
        m_jobPanel->getHeightCtrl()->setValue(height);
        pumpEvents();
    }

    wxString preset() const { return m_jobPanel->getPresetChoice()->GetStringSelection(); }
    // Returns the text and not the number, so the tests also check the format, such as "11"
    // without decimals.
    wxString shown(NumberCtrl* field) const { return field->getTextCtrl()->GetValue(); }

    // Owned by m_panel, its parent, and made anew in SetUp().
    AspectCropJobPanel* m_jobPanel = nullptr;
};

} // namespace

TEST_F(AspectCropPanelTest, APresetFillsInItsNumbers)
{
    choose(m_jobPanel->getPresetChoice(), 3);
    // Filling in the numbers changes both fields, which must not turn the choice back to "Custom"
    // on the way.
    EXPECT_EQ(preset(), "8.5 x 11");
    EXPECT_EQ(shown(m_jobPanel->getWidthCtrl()), "8.5");
    EXPECT_EQ(shown(m_jobPanel->getHeightCtrl()), "11");
    EXPECT_EQ(m_jobPanel->getProcessor()->width, 8.5);
    EXPECT_EQ(m_jobPanel->getProcessor()->height, 11.0);

    // "2 x 3" holds 4 and 6.
    choose(m_jobPanel->getPresetChoice(), 6);
    EXPECT_EQ(shown(m_jobPanel->getWidthCtrl()), "4");
    EXPECT_EQ(shown(m_jobPanel->getHeightCtrl()), "6");

    // "Custom" sets nothing.
    choose(m_jobPanel->getPresetChoice(), 0);
    // The numbers are still 4 and 6, which match "2 x 3", yet the choice stays on "Custom":
    // picking it does not start a new match.
    EXPECT_EQ(preset(), "Custom");
    EXPECT_EQ(m_jobPanel->getProcessor()->width, 4.0);
    EXPECT_EQ(m_jobPanel->getProcessor()->height, 6.0);
}

// Numbers are matched as they are and not as ratios: 2 and 3 give "Custom" because the "2 x 3"
// preset holds 4 and 6. Both must match, so 16 x 9.5 gives "Custom" too. The rows share one panel
// and move it into presets and out of them.
TEST_F(AspectCropPanelTest, TypedNumbersSelectThePresetTheyMatch)
{
    const struct
    {
        double width;
        double height;
        const char* preset;
    } cases[] = {{2, 3, "Custom"}, {16, 9, "16 x 9"}, {16, 9.5, "Custom"}, {4, 6, "2 x 3"}, {1, 1, "1 x 1 (Square)"}};
    for (const auto& c : cases) {
        type(c.width, c.height);
        EXPECT_EQ(preset(), c.preset) << c.width << " x " << c.height;
        // The height reaches the processor whether or not a preset matches.
        EXPECT_EQ(m_jobPanel->getProcessor()->height, c.height);
    }
}

// No events are pumped between a load and its checks, so the preset must be selected within
// setSettings() itself. "16.000000" and "10" both match "16 x 10", which shows that numbers are
// compared and not their texts.
TEST_F(AspectCropPanelTest, LoadedNumbersSelectTheirPresetAtOnce)
{
    AspectCropJobPanel* fresh = new AspectCropJobPanel(m_panel, nullptr);
    fresh->setSettings(makeSettings({{"width", "16.000000"}, {"height", "10"}, {"orientAware", "yes"}}));
    EXPECT_EQ(fresh->getPresetChoice()->GetStringSelection(), "16 x 10");
    EXPECT_TRUE(fresh->getOrientationBox()->GetValue());
    fresh->setSettings(makeSettings({{"width", "0"}, {"orientAware", "2"}}));
    // A side of 0 would give no usable ratio, so the load raises it to the lowest value the field
    // takes, 0.01.
    EXPECT_EQ(shown(fresh->getWidthCtrl()), "0.01");
}

// A field being retyped reads 0 until it is formatted again; a change of
// another control meanwhile must not hand the operation a ratio of 0.
TEST_F(AspectCropPanelTest, AnEmptiedNumberKeepsTheLastRatio)
{
    type(5, 7);
    // ChangeValue() sends no event, so the panel does not learn of the empty field here and first
    // meets it in notifyChanged().
    m_jobPanel->getHeightCtrl()->getTextCtrl()->ChangeValue("");
    m_jobPanel->getOrientationBox()->SetValue(false);
    // Called by hand because setting a check box from code sends no event either.
    m_jobPanel->notifyChanged();
    // The ratio is kept as a pair: the width stays at 5 with the height at 7, while the check box
    // below still reaches the processor.
    EXPECT_EQ(m_jobPanel->getProcessor()->width, 5.0);
    EXPECT_EQ(m_jobPanel->getProcessor()->height, 7.0);
    EXPECT_FALSE(m_jobPanel->getProcessor()->orientAware);
}
