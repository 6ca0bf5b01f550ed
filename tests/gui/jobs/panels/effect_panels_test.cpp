// SPDX-License-Identifier: GPL-3.0-or-later
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/filepicker.h>
#include <wx/radiobox.h>
#include <wx/statbox.h>
#include <wx/textctrl.h>

#include "gui/controls/NumberCtrl.h"
#include "gui/controls/Sidenote.h"
#include "gui/controls/SliderNumberCtrl.h"
#include "gui/jobs/panels/BlurJobPanel.h"
#include "gui/jobs/panels/CharcoalJobPanel.h"
#include "gui/jobs/panels/DeleteJobPanel.h"
#include "gui/jobs/panels/EmbossJobPanel.h"
#include "gui/jobs/panels/MoveJobPanel.h"
#include "gui/jobs/panels/NegateJobPanel.h"
#include "gui/jobs/panels/NoiseJobPanel.h"
#include "gui/jobs/panels/OilPaintJobPanel.h"
#include "gui/jobs/panels/PixelateJobPanel.h"
#include "gui/jobs/panels/PosterizeJobPanel.h"
#include "gui/jobs/panels/SepiaJobPanel.h"
#include "gui/jobs/panels/SolarizeJobPanel.h"
#include "gui/jobs/panels/StripJobPanel.h"
#include "main/platform.h"
#include "processors/blur.h"
#include "processors/move.h"
#include "processors/noise.h"
#include "processors/strip.h"
#include "support/fixtures.h"
#include "support/joblist_test_support.h"
#include "support/panel_look_support.h"

namespace {

// Checks the panels of thirteen effect and file jobs, from their first look to saved job lists.
// The table of looks feeds one parameterized test that compares a new panel's sliders and stored
// defaults with its row. The other tests create panels, load settings by key or imitate the user's
// input, and then read the processor's fields and the stored texts. Loads on one panel build on
// each other, since a key left out keeps its value, so the order of the steps within a test
// matters. The last test sends a row of settings for each job through the job list file and the
// workspace.
const std::vector<PanelLook>& panelLooks()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. In a row the slider's numbers are its range, its decimals, the value it is built at
    // and the value it shows: Levels runs from 2 to 255 without decimals, is built at 2 and shows
    // 4, which is stored as "4".
    static const std::vector<PanelLook> looks = {
        // Built at the range's start, shown at the processor's default.
        {"posterize", {{"Levels", 2, 255, 0, 2, 4}}, {{"levels", "4"}}},
        {"pixelate", {{"Factor (%)", 0, 100, 1, 0, 50}}, {{"factor", "50.000000"}}},
        {"sepia", {{"Threshold (%)", 0, 100, 0, 0, 80}}, {{"threshold", "80"}}},
        {"charcoal", {{"Thickness (pixels)", 0, 20, 1, 0, 3}}, {{"thickness", "3.000000"}}},
        {"oilPaint", {{"Radius (pixels)", 0, 8, 0, 0, 3, 1, 2}}, {{"radius", "3"}}},
        {"emboss", {{"Radius (pixels)", 0, 4, 1, 0, 1, 0.1, 1}}, {{"radius", "1.000000"}}},
        {"solarize", {{"Factor (%)", 0, 100, 1, 0, 50}}, {{"factor", "50.000000"}}},
        {"blur",
         {{"Radius (pixels)", 0, 300, 1, 0, 1, 1, 10}, {"Angle", -180, 180, 2, 0, 0, 1, 45}},
         {{"radius", "1.000000"}, {"motion", "0"}, {"rotational", "0"}, {"angle", "0.000000"}}},
        {"noise",
         {{"Intensity (%)", 0, 400, 1, 0, 100, 0.1, 1}},
         {{"intensity", "100.000000"}, {"distribution", "uniform"}}},
        {"move",
         {},
         {{"filename", "[name][ext]"},
          {"folder", ""},
          {"overwrite", "1"},
          {"copy", "0"},
          {"sequenceAppend", "0"},
          {"sequenceStart", "1"}}},
        {"strip",
         {},
         {{"stripIcc", "1"},
          {"stripExif", "1"},
          {"stripIptc", "1"},
          {"stripComments", "1"},
          {"stripCreationDate", "1"},
          {"stripModificationDate", "1"},
          {"stripPngChunks", "1"}}},
        {"negate", {}, {}},
        {"delete", {}, {}},
    };
    return looks;
}

// A window's label as it reads unwrapped.
std::string unwrapped(const wxWindow* window)
{
    wxString label = window->GetLabel();
    // A wrapped label has line breaks where the text had spaces, and how it wraps can depend on
    // font and width. Turning the breaks back lets the tests compare against plain sentences.
    label.Replace("\n", " ");
    return toUtf8(label);
}

// The labels of the windows of type T in the window, depth first.
template <class T>
std::vector<std::string> labelsOf(wxWindow* window)
{
    std::vector<std::string> labels;
    for (wxWindow* child : window->GetChildren()) {
        // The cast also accepts classes derived from T, so a custom control built on a static text
        // or check box is listed too.
        if (dynamic_cast<T*>(child) != nullptr) {
            labels.push_back(unwrapped(child));
        }
        // A child that matches comes before the matches inside it, and siblings keep the order of
        // the child list. The tests compare whole lists, so moving a control in a panel changes
        // the expected result.
        const std::vector<std::string> inner = labelsOf<T>(child);
        labels.insert(labels.end(), inner.begin(), inner.end());
    }
    return labels;
}

// Adds a ticked box to what PanelLookTest offers. The tests use its create to make a panel, its
// load to feed settings by key, and its m_changes to count the reported changes.
class EffectPanelTest : public PanelLookTest
{
protected:
    // As the user ticks or unticks the box: the state, then the box's event.
    void tick(wxCheckBox* box, bool on)
    {
        // SetValue changes the box without sending an event, so a handler bound to the box would
        // not run without the event sent below.
        box->SetValue(on);
        wxCommandEvent event(wxEVT_CHECKBOX, box->GetId());
        event.SetEventObject(box);
        // The handler can ask the event for the new state as well as the box, so both must agree.
        event.SetInt(on ? 1 : 0);
        box->GetEventHandler()->ProcessEvent(event);
        // Lets events posted by the panel's handlers run before the caller looks at the processor
        // or the change count.
        pumpEvents();
    }
};

// Carries one row of panelLooks as its parameter. The plain tests stay on the base fixture, which
// needs no parameter.
class EffectPanelLookTest : public EffectPanelTest, public testing::WithParamInterface<PanelLook>
{
};

} // namespace

TEST_P(EffectPanelLookTest, NewPanelShowsItsSlidersAndStoresItsDefaults)
{
    expectLook(GetParam());
}

// Each instance is named after its job instead of a number. GoogleTest wants these names unique
// and made of letters, digits and underscores, so a new row needs a type id that fits.
INSTANTIATE_TEST_SUITE_P(EffectJobs, EffectPanelLookTest, testing::ValuesIn(panelLooks()),
                         [](const testing::TestParamInfo<PanelLook>& info) { return std::string(info.param.typeId); });

TEST_F(EffectPanelTest, OneSettingPanelsTakeWholeTextsIntoTheirProcessorsClamped)
{
    PosterizeJobPanel* posterize = create<PosterizeJobPanel>();
    SepiaJobPanel* sepia = create<SepiaJobPanel>();
    PixelateJobPanel* pixelate = create<PixelateJobPanel>();
    CharcoalJobPanel* charcoal = create<CharcoalJobPanel>();
    OilPaintJobPanel* oilPaint = create<OilPaintJobPanel>();
    EmbossJobPanel* emboss = create<EmbossJobPanel>();
    SolarizeJobPanel* solarize = create<SolarizeJobPanel>();
    // Cases for the same panel run in order and depend on each other: "300" is held at 255, and
    // "4.0" is then ignored, so 255 stays. In the same way "80.5" leaves the 0.45 that "45" gave
    // the sepia threshold.
    const struct
    {
        JobPanel* panel;
        const char* text;
        // Reads the field after each load, not when the table is built. Whole-number fields such
        // as levels are converted to double so that one table serves them all.
        std::function<double()> field;
        double expected;
        // What the panel then stores under the key.
        const char* stored;
    } cases[] = {
        {posterize, "7", [=] { return posterize->getProcessor()->levels; }, 7, "7"},
        {posterize, "1", [=] { return posterize->getProcessor()->levels; }, 2, "2"},
        {posterize, "300", [=] { return posterize->getProcessor()->levels; }, 255,
         "255"},
        // Not a whole number: ignored.
        {posterize, "4.0", [=] { return posterize->getProcessor()->levels; }, 255,
         "255"},
        {sepia, "45", [=] { return sepia->getProcessor()->threshold; }, 0.45, "45"},
        {sepia, "80.5", [=] { return sepia->getProcessor()->threshold; }, 0.45, "45"},
        {pixelate, "100", [=] { return pixelate->getProcessor()->factor; }, 1.0,
         "100.000000"},
        {pixelate, "0", [=] { return pixelate->getProcessor()->factor; }, 0.0,
         "0.000000"},
        {charcoal, "25", [=] { return charcoal->getProcessor()->thickness; }, 20,
         "20.000000"},
        {oilPaint, "5", [=] { return oilPaint->getProcessor()->radius; }, 5, "5"},
        // The field shows one decimal, and the processor takes what it shows.
        {emboss, "2.26", [=] { return emboss->getProcessor()->radius; }, 2.3,
         "2.300000"},
        {solarize, "50", [=] { return solarize->getProcessor()->factor; }, 0.5, "50.000000"},
        // The slider's top end lies above what the processor takes.
        {solarize, "99.9", [=] { return solarize->getProcessor()->factor; }, 0.999, "99.900000"},
        {solarize, "100", [=] { return solarize->getProcessor()->factor; }, 0.999, "100.000000"},
    };
    for (const auto& c : cases) {
        // Relies on the panel's own setting being the first one the binding describes; the same
        // key is used to load the text and to look up what is stored.
        const std::string key = c.panel->getSettingsBinding().describe()[0].key;
        SCOPED_TRACE(testing::Message() << key << " loaded from " << c.text);
        load(c.panel, {{key.c_str(), c.text}});
        EXPECT_DOUBLE_EQ(c.field(), c.expected);
        // The stored text follows the control, not the processor. With solarize at 100 the
        // processor holds 0.999, but "100.000000" is stored.
        EXPECT_EQ(toUtf8(*settingsOf(c.panel).find(key)), c.stored);
    }
    // At the slider's end the job still runs.
    Image image(gradientImage(8, 6));
    // The last case left the slider at 100 and the factor at 0.999. Running a clone puts that
    // value to use on an 8 by 6 image while the panel's own processor is left alone.
    std::unique_ptr<Processor> clone(solarize->getProcessors()[0]->clone());
    clone->run(&image);
    EXPECT_EQ(clone->errorText(), "");
}

// While a number is typed, before Enter or leaving the field clamps it, the
// field holds what was typed; a whole-number field takes it held within an int.
TEST_F(EffectPanelTest, AHugeNumberTypedIntoAWholeNumberFieldReachesItsFieldWithinAnInt)
{
    PosterizeJobPanel* posterize = create<PosterizeJobPanel>();
    OilPaintJobPanel* oilPaint = create<OilPaintJobPanel>();
    const struct
    {
        JobPanel* panel;
        SliderNumberCtrl* slider;
        std::function<int()> field;
    } cases[] = {
        {posterize, posterize->getSettingCtrl(), [=] { return posterize->getProcessor()->levels; }},
        {oilPaint, oilPaint->getSettingCtrl(), [=] { return oilPaint->getProcessor()->radius; }},
    };
    for (const auto& c : cases) {
        // The number is larger than INT_MAX, 2147483647 for a 32-bit int. The field must end at
        // INT_MAX, not at a wrapped value and not at the slider's end, such as 255 for levels.
        c.slider->getNumberCtrl()->getTextCtrl()->SetValue("99999999999");
        // Takes over the typed text at once, with no Enter or loss of focus that would clamp it
        // first.
        c.panel->applyToProcessor();
        EXPECT_EQ(c.field(), INT_MAX) << c.panel->getSettingsBinding().describe()[0].key;
    }
}

TEST_F(EffectPanelTest, BlurLoadsItsValuesClampedAndLetsBothEffectsBeTicked)
{
    BlurJobPanel* panel = create<BlurJobPanel>();
    // The pointer is read again after each load, so the test also relies on the panel keeping the
    // same processor for its whole life.
    const BlurProcessor* p = panel->getProcessor();
    EXPECT_EQ(labelsOf<wxCheckBox>(panel),
              (std::vector<std::string>{"Enable motion effect", "Enable rotational effect"}));
    EXPECT_EQ(labelsOf<wxStaticBox>(panel), std::vector<std::string>{"Effects"});

    load(panel, {{"radius", "2.46"}});
    // The radius has one decimal, so 2.46 becomes 2.5 in the processor, and the field shows the
    // same. The angle has two, so 12.345 becomes 12.35 further down.
    EXPECT_DOUBLE_EQ(p->radius, 2.5);
    EXPECT_EQ(panel->getRadiusCtrl()->getNumberCtrl()->getTextCtrl()->GetValue(), "2.5");
    load(panel, {{"radius", "-4"}});
    EXPECT_DOUBLE_EQ(p->radius, 0.0);
    // A file cannot ask for an endless blur.
    load(panel, {{"radius", "450"}, {"angle", "400"}});
    EXPECT_DOUBLE_EQ(p->radius, 300.0);
    EXPECT_DOUBLE_EQ(p->angle, 180.0);
    load(panel, {{"angle", "12.345"}});
    EXPECT_DOUBLE_EQ(p->angle, 12.35);
    // A number other than 0 ticks a box, so 7 counts like 1, and ticking one effect does not
    // untick the other.
    load(panel, {{"motion", "1"}, {"rotational", "7"}});
    EXPECT_TRUE(p->motion);
    EXPECT_TRUE(p->rotational);
    EXPECT_EQ(p->weight(), 4.0);
    // Motion was ticked by the load before and stays ticked with the text "true"; a plain 0
    // switches rotational off.
    load(panel, {{"motion", "true"}, {"rotational", "0"}});
    EXPECT_TRUE(p->motion);
    EXPECT_FALSE(p->rotational);
    pumpEvents();
    // Changes reported by the loads are pumped out first, so that the count from here on covers
    // the imitated user input alone.
    m_changes = 0;

    // A radius typed past the slider's end stays as typed.
    wxTextCtrl* field = panel->getRadiusCtrl()->getNumberCtrl()->getTextCtrl();
    field->SetValue("450");
    // Leaving the field is when typed text is settled, and no real focus moves in the test, so the
    // event is sent by hand. The 450 survives it, whereas the same 450 was held at 300 when it was
    // loaded.
    wxFocusEvent leave(wxEVT_KILL_FOCUS, field->GetId());
    leave.SetEventObject(field);
    field->GetEventHandler()->ProcessEvent(leave);
    pumpEvents();
    tick(panel->getMotionBox(), false);
    EXPECT_DOUBLE_EQ(p->radius, 450.0);
    EXPECT_FALSE(p->motion);
    // Typing, leaving the field and the tick may be reported together or one by one, so a minimum
    // is checked and not an exact count.
    EXPECT_GE(m_changes, 1);
}

TEST_F(EffectPanelTest, NoiseTakesItsIntensityInPercentAndItsDistributionByToken)
{
    NoiseJobPanel* panel = create<NoiseJobPanel>();
    const NoiseProcessor* p = panel->getProcessor();
    EXPECT_DOUBLE_EQ(p->intensity, 1.0);
    EXPECT_EQ(p->distribution, 0);
    wxRadioBox* box = panel->getDistributionBox();
    EXPECT_EQ(toUtf8(box->GetLabel()), "Distribution");
    ASSERT_EQ(box->GetCount(), 2u);
    EXPECT_EQ(toUtf8(box->GetString(0)), "Uniform");
    EXPECT_EQ(toUtf8(box->GetString(1)), "Gaussian");
    // Compares the first 34 characters of the note, which is the last static text in the panel's
    // depth-first order. A static text added after it would break this line.
    EXPECT_EQ(labelsOf<wxStaticText>(panel).back().compare(0, 34, "Currently it's impossible to provi"), 0);

    load(panel, {{"intensity", "250"}, {"distribution", "gaussian"}});
    EXPECT_DOUBLE_EQ(p->intensity, 2.5);
    EXPECT_EQ(p->distribution, 1);
    // 500 percent is held at the slider's end of 400, which gives 4.0. "Uniform" is the label on
    // screen, not the stored token "uniform", so the distribution stays at the gaussian 1 from the
    // load before.
    load(panel, {{"intensity", "500"}, {"distribution", "Uniform"}});
    EXPECT_DOUBLE_EQ(p->intensity, 4.0);
    EXPECT_EQ(p->distribution, 1);
    load(panel, {{"distribution", "uniform"}});
    EXPECT_EQ(p->distribution, 0);
    pumpEvents();
    m_changes = 0;

    // SetSelection sends no event, so the choice is announced by hand, with the index in the event
    // matching the selection.
    box->SetSelection(1);
    wxCommandEvent chosen(wxEVT_RADIOBOX, box->GetId());
    chosen.SetEventObject(box);
    chosen.SetInt(1);
    box->GetEventHandler()->ProcessEvent(chosen);
    pumpEvents();
    EXPECT_EQ(p->distribution, 1);
    EXPECT_EQ(m_changes, 1);
    // The choice is stored as its token and not as the index 1, so a saved job does not depend on
    // the order of the buttons.
    EXPECT_EQ(*settingsOf(panel).find("distribution"), "gaussian");
}

TEST_F(EffectPanelTest, MoveShowsItsControlsAndHandsTheTemplateOnUnchanged)
{
    MoveJobPanel* panel = create<MoveJobPanel>();
    const MoveProcessor* p = panel->getProcessor();
    EXPECT_EQ(p->filename, "[name][ext]");
    EXPECT_EQ(p->folder, "");
    EXPECT_FALSE(p->copy);
    EXPECT_TRUE(p->overwrite);
    EXPECT_FALSE(p->sequenceAppend);
    EXPECT_EQ(p->sequenceStart, 1);
    EXPECT_EQ(labelsOf<wxCheckBox>(panel),
              (std::vector<std::string>{"Copy instead of move/rename", "Append sequence number",
                                        "Overwrite if file exists"}));
    EXPECT_EQ(labelsOf<wxStaticBox>(panel), (std::vector<std::string>{"Filename", "Folder"}));
    EXPECT_EQ(panel->getSequenceStartCtrl()->getMaximum(), 2000);

    // The start number is held at the control's maximum, so 5000 becomes 2000. The template and
    // the folder are passed on as they are.
    load(panel, {{"copy", "1"}, {"filename", "photo-[seq].png"}, {"folder", "sorted"}, {"sequenceStart", "5000"}});
    EXPECT_TRUE(p->copy);
    EXPECT_EQ(p->filename, "photo-[seq].png");
    EXPECT_EQ(p->folder, "sorted");
    EXPECT_EQ(p->sequenceStart, 2000);
    // Copy is already on and "yes" does not switch it off, while overwrite changes with the 0 in
    // the same load. The filename is not in this map and keeps its value.
    load(panel, {{"copy", "yes"}, {"overwrite", "0"}});
    EXPECT_TRUE(p->copy);
    EXPECT_FALSE(p->overwrite);
    pumpEvents();
    m_changes = 0;

    // Every keystroke in the template reaches the processor.
    panel->getFilenameField()->SetValue(wxString::FromUTF8("[name]-\xc3\xbc[ext]"));
    pumpEvents();
    EXPECT_EQ(p->filename, "[name]-\xc3\xbc[ext]");
    EXPECT_EQ(m_changes, 1);
}

TEST_F(EffectPanelTest, StripSwitchesEachKindOnItsOwn)
{
    StripJobPanel* panel = create<StripJobPanel>();
    const StripProcessor* p = panel->getProcessor();
    EXPECT_EQ(labelsOf<wxCheckBox>(panel),
              (std::vector<std::string>{"Strip color profiles", "Strip EXIF", "Strip IPTC", "Strip comments",
                                        "Strip creation date", "Strip modification date", "Strip PNG chunks"}));
    // Collects the fields anew on each call, in the order of the check boxes, so position 3 in the
    // list belongs to box 3.
    const auto fields = [p] {
        return std::vector<bool>{p->stripIcc,          p->stripExif,
                                 p->stripIptc,         p->stripComments,
                                 p->stripCreationDate, p->stripModificationDate,
                                 p->stripPngChunks};
    };
    EXPECT_EQ(fields(), std::vector<bool>(7, true));

    tick(panel->getBox(3), false);
    EXPECT_EQ(fields(), (std::vector<bool>{true, true, true, false, true, true, true}));
    EXPECT_EQ(m_changes, 1);
    // 0 clears EXIF, but the word "false" does not clear the PNG chunks. The comments flag
    // unticked above is not in the map and stays off.
    load(panel, {{"stripExif", "0"}, {"stripPngChunks", "false"}});
    EXPECT_EQ(fields(), (std::vector<bool>{true, false, true, false, true, true, true}));
    // An empty map leaves every field as it was; it does not bring back the defaults.
    load(panel, {});
    EXPECT_EQ(fields(), (std::vector<bool>{true, false, true, false, true, true, true}));
}

TEST_F(EffectPanelTest, NegateAndDeleteStoreOnlyTheirStateAndDeleteWarns)
{
    NegateJobPanel* negate = create<NegateJobPanel>();
    DeleteJobPanel* remove = create<DeleteJobPanel>();
    EXPECT_TRUE(negate->GetChildren().empty());
    // An assertion that ends the test, because front on an empty list would be undefined.
    ASSERT_EQ(remove->GetChildren().size(), 1u);
    EXPECT_NE(dynamic_cast<Sidenote*>(remove->GetChildren().front()), nullptr);
    EXPECT_EQ(labelsOf<wxStaticText>(remove),
              (std::vector<std::string>{"CAUTION!",
                                        "The source image will be erased permanently and is thus irreversible."}));
    for (JobPanel* panel : std::vector<JobPanel*>{negate, remove}) {
        // Neither job has a radius, so that key is dropped and does not come back in the stored
        // settings, while the enabled flag is taken and reaches the processor.
        load(panel, {{"radius", "5"}, {"enabled", "0"}});
        EXPECT_EQ(settingsOf(panel), makeSettings({{"enabled", "0"}}));
        EXPECT_FALSE(panel->getProcessors()[0]->enabled);
    }
}

namespace {

// Settings off every default of the thirteen jobs.
const JobSettingsRow effectJobs[] = {
    {"blur", {{"radius", "4.500000"}, {"motion", "1"}, {"angle", "-45.000000"}}},
    {"noise", {{"intensity", "150.000000"}, {"distribution", "gaussian"}}},
    {"posterize", {{"levels", "9"}}},
    {"pixelate", {{"factor", "75.500000"}}},
    {"sepia", {{"threshold", "60"}}},
    {"charcoal", {{"thickness", "1.500000"}}},
    {"oilPaint", {{"radius", "6"}}},
    {"emboss", {{"radius", "3.500000"}}},
    {"solarize", {{"factor", "20.500000"}}},
    {"negate", {{"enabled", "0"}}},
    {"strip", {{"stripExif", "0"}, {"stripPngChunks", "0"}}},
    {"delete", {{"enabled", "0"}}},
    {"move",
     {{"filename", wxString::FromUTF8("[source_name]-\xc3\xa9t\xc3\xa9[ext]")},
      {"folder", "done"},
      {"copy", "1"},
      {"overwrite", "0"},
      {"sequenceAppend", "1"},
      {"sequenceStart", "3"}}},
};

// Adds nothing to JobListTest but a suite name of its own for the round trip.
class EffectJobListTest : public JobListTest
{
};

} // namespace

TEST_F(EffectJobListTest, EveryJobRoundTripsThroughTheJobListFileAndTheWorkspace)
{
    // The negate and delete jobs store nothing but the enabled flag, so their rows set it to 0 to
    // have a value that differs from the default and could get lost.
    expectJobsToRoundTrip(std::vector<JobSettingsRow>(std::begin(effectJobs), std::end(effectJobs)));
}
