// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/filepicker.h>
#include <wx/textctrl.h>

#include "gui/controls/NumberCtrl.h"
#include "gui/jobs/panels/OutputJobPanel.h"
#include "gui/controls/SliderNumberCtrl.h"
#include "support/choice_test_support.h"
#include "support/control_test_support.h"
#include "support/panel_test_support.h"
#include "main/platform.h"
#include "processors/output.h"
#include "support/fixtures.h"

namespace {

// Checks how the output panel carries choices, numbers and texts into its OutputProcessor and into
// stored settings, and back again. Input arrives by two paths that behave differently: a choice
// made as a user would rewrites the extension in the filename template, while setSettings loads
// values and leaves the loaded filename alone. SetUp pumps events once, because the controls do
// not report changes until the first idle event. After that the tests compare the control, the
// processor field and the stored text for the same key.
class OutputPanelTest : public ControlTest
{
protected:
    void SetUp() override
    {
        ControlTest::SetUp();
        m_jobPanel = new OutputJobPanel(m_panel, nullptr);
        m_jobPanel->SetSize(m_panel->FromDIP(wxSize(400, 600)));
        // Controls are connected on the first idle event.
        pumpEvents();
    }

    wxString filename() const { return m_jobPanel->getFilenameField()->GetValue(); }
    // The key must be one that the panel stores, since the pointer from find is dereferenced
    // directly.
    wxString stored(const std::string& key) const { return *settingsOf(m_jobPanel).find(key); }

    OutputJobPanel* m_jobPanel = nullptr;
};

} // namespace

TEST_F(OutputPanelTest, NewPanelStoresTheDefaultsAndItsProcessorHoldsThem)
{
    EXPECT_EQ(settingsOf(m_jobPanel), makeSettings({{"enabled", "1"},
                                                    {"type", "source"},
                                                    {"filename", "[name]-processed[ext]"},
                                                    {"folder", ""},
                                                    {"overwrite", "1"},
                                                    {"sequenceAppend", "0"},
                                                    {"sequenceStart", "1"},
                                                    {"fitWidth", "0"},
                                                    {"fitHeight", "0"},
                                                    {"onlyShrink", "0"},
                                                    {"resizeFactor", "100.000000"},
                                                    {"density", "0"},
                                                    {"jpegCompression", "92.000000"},
                                                    {"pngCompression", "75.000000"},
                                                    {"optimizeForWeb", "0"},
                                                    {"interlace", "0"},
                                                    {"depth", "source"},
                                                    {"colorSpace", "source"}}));
    const OutputProcessor* processor = m_jobPanel->getProcessor();
    EXPECT_EQ(processor->type, 0);
    EXPECT_EQ(processor->depth, 0);
    EXPECT_EQ(processor->colorSpace, 0);
    EXPECT_EQ(processor->filename, "[name]-processed[ext]");
    // The resize factor is stored in percent but handed on as a fraction, 100 becoming 1.0; the
    // two compression values below keep their own scale.
    EXPECT_EQ(processor->resizeFactor, 1.0);
    EXPECT_EQ(processor->jpegCompression, 92);
    EXPECT_EQ(processor->pngCompression, 75);
    EXPECT_EQ(processor->sequenceStart, 1);
    EXPECT_TRUE(processor->overwrite);
    // A zero fit width or density appears as an empty field, although "0" is what gets stored.
    EXPECT_EQ(m_jobPanel->getFitWidthCtrl()->getTextCtrl()->GetValue(), "");
    EXPECT_EQ(m_jobPanel->getDensityCtrl()->getTextCtrl()->GetValue(), "");
}

TEST_F(OutputPanelTest, ChosenFormatRewritesTheTemplateExtension)
{
    // The type column is the position in the format list, not the processor's code: 6 is TIFF
    // here, whose code is 1. Just the last extension is replaced ("a.b.c" gives "a.b.jp2"), a
    // template without one gains it, and a folder in front is dropped ("out/[name][ext]" gives
    // "[name].bmp"). Position 0, the source format, puts [ext] back.
    const struct
    {
        int type;
        wxString before;
        wxString after;
    } cases[] = {
        {1, "[name]-processed[ext]", "[name]-processed.jpg"},
        {3, "[name]-processed.jpg", "[name]-processed.png"},
        {0, "[name]-processed.png", "[name]-processed[ext]"},
        {6, "[name]-processed[ext]", "[name]-processed.tiff"},
        {4, "photo.old", "photo.bmp"},
        {4, "out/[name][ext]", "[name].bmp"},
        {4, "[name]", "[name].bmp"},
        {2, "a.b.c", "a.b.jp2"},
        {8, wxString::FromUTF8("\xc3\xa9t\xc3\xa9[ext]"), wxString::FromUTF8("\xc3\xa9t\xc3\xa9.psd")},
    };
    for (const auto& c : cases) {
        m_jobPanel->getFilenameField()->SetValue(c.before);
        // Three rows in a row choose position 4, so the rewrite has to follow each choice event,
        // not just a selection that moves.
        choose(m_jobPanel->getTypeChoice(), c.type);
        EXPECT_EQ(filename(), c.after) << c.before;
        EXPECT_EQ(fromUtf8(m_jobPanel->getProcessor()->filename), c.after) << c.before;
    }
}

TEST_F(OutputPanelTest, StoredChoiceTokensMapToTheProcessorCodes)
{
    // List order and processor codes differ, so the tables spell out both: JPEG is at position 1
    // with code 2, and 16bits is at position 3 with code 16. A new entry has to be added at its
    // place in the list, because the row number is used as the selection index.
    const struct
    {
        wxChoice* choice;
        std::string key;
        // A pointer to member lets one loop read a different processor field for each table.
        const int OutputProcessor::*field;
        std::vector<std::pair<const char*, int>> items;
    } tables[] = {
        {m_jobPanel->getTypeChoice(),
         "type",
         &OutputProcessor::type,
         {{"source", 0}, {"JPEG", 2}, {"JP2", 4}, {"PNG", 3}, {"BMP", 5}, {"GIF", 6}, {"TIFF", 1}, {"TGA", 7},
          {"PSD", 8}}},
        {m_jobPanel->getDepthChoice(),
         "depth",
         &OutputProcessor::depth,
         {{"source", 0}, {"1bit", 1}, {"8bits", 8}, {"16bits", 16}, {"32bits", 32}}},
        {m_jobPanel->getColorSpaceChoice(),
         "colorSpace",
         &OutputProcessor::colorSpace,
         {{"source", 0}, {"grayscale", 1}, {"RGB", 2}, {"sRGB", 3}, {"CMYK", 4}, {"Lab", 5}}},
    };
    for (const auto& table : tables) {
        ASSERT_EQ(table.choice->GetCount(), table.items.size()) << table.key;
        // Direction one, from the control to the processor and the stored token. It ends with the
        // last item selected, so the first load in the next loop really has to move the selection.
        for (size_t i = 0; i < table.items.size(); ++i) {
            choose(table.choice, static_cast<int>(i));
            EXPECT_EQ(m_jobPanel->getProcessor()->*table.field, table.items[i].second) << table.key << " " << i;
            EXPECT_EQ(stored(table.key), table.items[i].first) << table.key << " " << i;
        }
        // Direction two, from the stored token to the control and the processor.
        for (size_t i = 0; i < table.items.size(); ++i) {
            m_jobPanel->setSettings(makeSettings({{table.key.c_str(), table.items[i].first}}));
            EXPECT_EQ(table.choice->GetSelection(), static_cast<int>(i)) << table.key << " " << i;
            EXPECT_EQ(m_jobPanel->getProcessor()->*table.field, table.items[i].second) << table.key << " " << i;
        }
        // Tokens are compared exactly.
        m_jobPanel->setSettings(makeSettings({{table.key.c_str(), "SOURCE"}}));
        // The unknown token leaves the selection where the loop above ended, for example at 8 in
        // the nine-entry type list. A fallback to the first entry would show up as 0.
        EXPECT_EQ(table.choice->GetSelection(), static_cast<int>(table.items.size()) - 1) << table.key;
    }
}

// Loading must not trigger the extension rewrite that a user's choice does, or opening a saved job
// would change its filename.
TEST_F(OutputPanelTest, LoadedTypeKeepsTheLoadedFilename)
{
    m_jobPanel->setSettings(makeSettings({{"type", "PNG"}, {"filename", "[name].jpg"}}));
    EXPECT_EQ(m_jobPanel->getTypeChoice()->GetSelection(), 3);
    EXPECT_EQ(filename(), "[name].jpg");
    // The lower-case token matches nothing, so PNG from the first load stays. Its list position
    // and its processor code both happen to be 3.
    m_jobPanel->setSettings(makeSettings({{"type", "png"}}));
    EXPECT_EQ(m_jobPanel->getTypeChoice()->GetSelection(), 3);
    EXPECT_EQ(m_jobPanel->getProcessor()->type, 3);
}

TEST_F(OutputPanelTest, LoadedNumbersAreClampedToTheirControls)
{
    // A row sets exactly one of the two member pointers and leaves the other null, because the
    // processor mixes double and int fields. Numbers too large for a 32-bit int, such as
    // 9999999999, are still held to the maximum instead of being dropped. "300.5" is no whole
    // number, so density keeps its default of 0. Values kept by sliders are stored with six
    // decimals, the others as plain integers.
    const struct
    {
        const char* key;
        wxString text;
        wxString storedText;
        double OutputProcessor::*realField;
        int OutputProcessor::*intField;
        double fieldValue;
    } cases[] = {
        {"fitWidth", "50000", "40000", nullptr, &OutputProcessor::fitWidth, 40000},
        {"fitHeight", "-5", "0", nullptr, &OutputProcessor::fitHeight, 0},
        {"sequenceStart", "9999999999", "2000", nullptr, &OutputProcessor::sequenceStart, 2000},
        {"density", "99999999999", "6400", nullptr, &OutputProcessor::density, 6400},
        {"density", "300.5", "0", nullptr, &OutputProcessor::density, 0},
        {"jpegCompression", "0", "1.000000", nullptr, &OutputProcessor::jpegCompression, 1},
        {"pngCompression", "40", "40.000000", nullptr, &OutputProcessor::pngCompression, 40},
        {"resizeFactor", "1e9", "300.000000", &OutputProcessor::resizeFactor, nullptr, 3.0},
        {"resizeFactor", "50", "50.000000", &OutputProcessor::resizeFactor, nullptr, 0.5},
        {"resizeFactor", "0", "0.000000", &OutputProcessor::resizeFactor, nullptr, 0.0},
    };
    for (const auto& c : cases) {
        // A fresh panel for each row means that a refused value shows the default and not what an
        // earlier row left behind.
        OutputJobPanel* panel = new OutputJobPanel(m_panel, nullptr);
        panel->SetSize(m_jobPanel->GetSize());
        panel->setSettings(makeSettings({{c.key, c.text}}));
        EXPECT_EQ(*settingsOf(panel).find(c.key), c.storedText) << c.key << " " << c.text;
        const OutputProcessor* processor = panel->getProcessor();
        // The conditional turns the int field into a double, so one comparison serves both kinds.
        EXPECT_DOUBLE_EQ(c.realField != nullptr ? processor->*c.realField : processor->*c.intField, c.fieldValue)
            << c.key << " " << c.text;
        panel->Destroy();
    }
}

TEST_F(OutputPanelTest, TextsAndSwitchesRoundTripThroughTheSettings)
{
    const JobSettings settings = makeSettings({{"filename", wxString::FromUTF8("[name]-gr\xc3\xbc\xc3\x9f[ext]")},
                                               {"folder", "out/sub"},
                                               {"overwrite", "0"},
                                               {"sequenceAppend", "1"},
                                               {"onlyShrink", "1"},
                                               {"optimizeForWeb", "1"},
                                               {"interlace", "7"}});
    m_jobPanel->setSettings(settings);
    // Fetched once and read again after the second load further down, which requires the panel to
    // update its processor in place and not replace it.
    const OutputProcessor* processor = m_jobPanel->getProcessor();
    EXPECT_EQ(processor->filename, "[name]-gr\xc3\xbc\xc3\x9f[ext]");
    EXPECT_EQ(processor->folder, "out/sub");
    EXPECT_FALSE(processor->overwrite);
    EXPECT_TRUE(processor->sequenceAppend);
    EXPECT_TRUE(processor->onlyShrink);
    EXPECT_TRUE(processor->optimizeForWeb);
    EXPECT_TRUE(processor->interlace);
    const JobSettings stored = settingsOf(m_jobPanel);
    for (const auto& entry : settings) {
        // Switches are saved as 0 or 1: the "7" loaded for interlace counts as on and comes back
        // as "1". The other entries must return unchanged.
        EXPECT_EQ(*stored.find(entry.first), entry.first == "interlace" ? wxString("1") : entry.second) << entry.first;
    }

    TempDir folder;
    m_jobPanel->setSettings(makeSettings({{"folder", fromUtf8(folder.path())}}));
    EXPECT_EQ(processor->folder, folder.path());
    // Seven keys were loaded, yet the snapshot holds the panel's full set of 18, the same keys
    // that a new panel stores.
    EXPECT_EQ(stored.size(), 18u);
}
