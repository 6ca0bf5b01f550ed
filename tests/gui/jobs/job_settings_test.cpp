// SPDX-License-Identifier: GPL-3.0-or-later
#include <cmath>
#include <limits>
#include <memory>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/textctrl.h>
#include <wx/xml/xml.h>

#include "gui/jobs/JobPanel.h"
#include "main/processor.h"

// These tests pin down how job settings travel between text, typed values, panel controls and XML.
// The first group calls the parse, format and clean-up functions directly, mostly over tables of
// texts with expected results. The second group drives the base panel through a small probe
// subclass inside a hidden frame and counts the change events it sends. Those events are queued,
// so a test has to pump the loop before it reads the counter. Changes typed into a control notify
// only after the panel has gone through an idle round.
TEST(JobSettings, KeysAreInByteOrderAndNeverReplaced)
{
    JobSettings settings;
    EXPECT_TRUE(settings.add("enabled", "1"));
    EXPECT_TRUE(settings.add("Zoom", "2"));
    EXPECT_TRUE(settings.add("brightness", "5"));
    // A repeated key is refused rather than overwritten: add returns false and the lookup below
    // still finds "5", not "7".
    EXPECT_FALSE(settings.add("brightness", "7"));
    std::vector<std::string> keys;
    for (const auto& entry : settings) {
        keys.push_back(entry.first);
    }
    // Byte order places upper case before lower case, so "Zoom" leads although it was added
    // second. Lookup is just as strict about case: "Brightness" is a different key and gives null.
    EXPECT_EQ(keys, (std::vector<std::string>{"Zoom", "brightness", "enabled"}));
    EXPECT_EQ(*settings.find("brightness"), "5");
    EXPECT_EQ(settings.find("Brightness"), nullptr);
}

TEST(JobSettings, IntegerTextsParseOnlyWhenWhollyANumber)
{
    // Leading blanks, a tab and a sign are accepted, while anything left over after the digits
    // fails the whole text, even a single trailing blank. The row of twenty nines does not fit a
    // 64-bit integer and has to fail rather than saturate.
    const struct
    {
        const char* text;
        bool parses;
        long value;
    } cases[] = {
        {"0", true, 0},          {"42", true, 42},       {" 40", true, 40},     {"\t5", true, 5},
        {"-250", true, -250},    {"+7", true, 7},        {"", false, 0},        {"12.5", false, 0},
        {"12abc", false, 0},     {" 1x", false, 0},      {"12 ", false, 0},     {"0x10", false, 0},
        {"1e3", false, 0},       {"nan", false, 0},      {"inf", false, 0},     {"+", false, 0},
        {"-", false, 0},         {"yes", false, 0},      {"99999999999999999999", false, 0},
    };
    for (const auto& c : cases) {
        // The marker 12345 appears in no row, so it shows that a failed parse leaves the caller's
        // variable untouched.
        long value = 12345;
        EXPECT_EQ(parseIntegerSetting(c.text, value), c.parses) << c.text;
        EXPECT_EQ(value, c.parses ? c.value : 12345) << c.text;
    }
    long value = 0;
    // The explicit length keeps the embedded null character in the string. A parser that stopped
    // at it would see "4" and wrongly succeed. The literal is split because "\02" would be read as
    // one octal escape.
    EXPECT_FALSE(parseIntegerSetting(wxString("4\0" "2", 3), value));
}

TEST(JobSettings, RealTextsParseOnlyWhenWhollyAFiniteDecimal)
{
    // Names for infinity and not-a-number, and hexadecimal, are forms the C library's strtod would
    // take, but they are refused here. So is 1e999, which overflows a double, and "1,5", since
    // only a point separates decimals.
    const struct
    {
        const char* text;
        bool parses;
        double value;
    } cases[] = {
        {"1.5", true, 1.5},   {"2", true, 2.0},       {" 3.25", true, 3.25}, {"-0.5", true, -0.5},
        {"1e2", true, 100.0}, {".5", true, 0.5},      {"1.000000", true, 1.0}, {"", false, 0},
        {"nan", false, 0},    {"NaN", false, 0},      {"inf", false, 0},     {"-inf", false, 0},
        {"infinity", false, 0}, {"0x10", false, 0},   {"1.5x", false, 0},    {"1,5", false, 0},
        {"1e999", false, 0},  {"2 ", false, 0},       {"-", false, 0},
    };
    for (const auto& c : cases) {
        double value = 12345.0;
        EXPECT_EQ(parseRealSetting(c.text, value), c.parses) << c.text;
        EXPECT_DOUBLE_EQ(value, c.parses ? c.value : 12345.0) << c.text;
    }
}

TEST(JobSettings, BooleanTextsAreWholeNumbers)
{
    // Anything nonzero is true, including 2 and -1. The text must pass as a whole number, so "1.0"
    // fails although its value is one.
    const struct
    {
        const char* text;
        bool parses;
        bool value;
    } cases[] = {{"1", true, true},   {"0", true, false},  {"2", true, true},    {"-1", true, true},
                 {"", false, false},  {"yes", false, false}, {"1.0", false, false}, {" 1x", false, false}};
    for (const auto& c : cases) {
        bool value = false;
        EXPECT_EQ(parseBooleanSetting(c.text, value), c.parses) << c.text;
        if (c.parses) {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
}

TEST(JobSettings, LoadedValuesAreClampedToTheControlRange)
{
    // The overloads with a range clamp instead of failing: -250 in the range -100 to 100 gives
    // -100. They write a double even for whole numbers.
    double value = 0;
    EXPECT_TRUE(parseIntegerSetting("-250", -100, 100, value));
    EXPECT_EQ(value, -100);
    // The number exceeds 32 bits, yet it still counts as readable and ends at the upper limit
    // 5000.
    EXPECT_TRUE(parseIntegerSetting("99999999999", 0, 5000, value));
    EXPECT_EQ(value, 5000);
    EXPECT_TRUE(parseIntegerSetting("40", -100, 100, value));
    EXPECT_EQ(value, 40);
    EXPECT_TRUE(parseRealSetting("12", 0.01, 9.99, value));
    EXPECT_DOUBLE_EQ(value, 9.99);
    EXPECT_TRUE(parseRealSetting("1e300", 0, 300, value));
    EXPECT_DOUBLE_EQ(value, 300);
    // A text that is no finite number fails instead of being clamped: "inf" does not become 300,
    // and the 7 stored here survives both failed calls.
    value = 7;
    EXPECT_FALSE(parseRealSetting("inf", 0, 300, value));
    EXPECT_FALSE(parseIntegerSetting("12.5", -100, 100, value));
    EXPECT_EQ(value, 7);
}

TEST(JobSettings, IntegerFieldsTakeTheValueCutTowardZeroWithinTheIntRange)
{
    // Converting a double outside the int range is undefined in C++, so the range has to be
    // checked before the cast. Finite values stop at the nearest int limit, whereas infinities and
    // not-a-number give 0.
    const struct
    {
        double value;
        int expected;
    } cases[] = {
        {37.9, 37},
        {-4.9, -4},
        {1e12, std::numeric_limits<int>::max()},
        {-1e12, std::numeric_limits<int>::min()},
        {std::nan(""), 0},
        {std::numeric_limits<double>::infinity(), 0},
        {-std::numeric_limits<double>::infinity(), 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(truncateToInt(c.value), c.expected) << c.value;
    }
}

TEST(JobSettings, ValuesAreFormattedInTheFileConventions)
{
    EXPECT_EQ(formatIntegerSetting(37.9), "37");
    EXPECT_EQ(formatIntegerSetting(-55.9), "-55");
    // Cutting -0.5 toward zero leaves plain 0, and the text must carry no minus sign.
    EXPECT_EQ(formatIntegerSetting(-0.5), "0");
    EXPECT_EQ(formatIntegerSetting(-100), "-100");
    EXPECT_EQ(formatIntegerSetting(1e12), "2147483647");
    EXPECT_EQ(formatIntegerSetting(std::nan("")), "0");
    EXPECT_EQ(formatRealSetting(1), "1.000000");
    EXPECT_EQ(formatRealSetting(-0.55), "-0.550000");
    // Reals are written with six decimals and rounded, not cut: 2.3456789 becomes 2.345679.
    EXPECT_EQ(formatRealSetting(2.3456789), "2.345679");
    EXPECT_EQ(formatBooleanSetting(true), "1");
    EXPECT_EQ(formatBooleanSetting(false), "0");

    // What the formatters write must be readable by the matching parser, with only the lost digits
    // differing: -4.9 is written as "-4" and reads back as -4.
    long whole = 0;
    ASSERT_TRUE(parseIntegerSetting(formatIntegerSetting(-4.9), whole));
    EXPECT_EQ(whole, -4);
    double real = 0;
    ASSERT_TRUE(parseRealSetting(formatRealSetting(-123.4567894), real));
    EXPECT_DOUBLE_EQ(real, -123.456789);
    // The two conventions do not mix: 5 written as a real is "5.000000", which the whole-number
    // parser refuses.
    EXPECT_FALSE(parseIntegerSetting(formatRealSetting(5), whole));
}

TEST(JobSettings, WordsAndColourChannels)
{
    // The result is the position in the list, or -1 without a match. Words must match exactly, so
    // a different case or a leading blank is already another word.
    const std::vector<std::string> anchors = {"left", "center", "right"};
    EXPECT_EQ(parseWordSetting("center", anchors), 1);
    EXPECT_EQ(parseWordSetting("right", anchors), 2);
    for (const char* other : {"Center", " center", "centre", ""}) {
        EXPECT_EQ(parseWordSetting(other, anchors), -1) << other;
    }
    // Channels are read leniently: leading digits count, the rest is ignored and no digits give 0.
    // The number is then reduced to one byte, so 300 becomes 300 - 256 = 44 and -1 becomes 255.
    const struct
    {
        const char* text;
        int channel;
    } channels[] = {{"12abc", 12}, {"abc", 0}, {"300", 44}, {"-1", 255}, {" 255", 255}, {"", 0}};
    for (const auto& c : channels) {
        EXPECT_EQ(parseColorChannelSetting(c.text), c.channel) << c.text;
    }
}

TEST(JobSettings, TextsLoseOnlyWhatXmlCannotHold)
{
    // Tab, line feed and carriage return are the control characters XML 1.0 allows. The characters
    // after them take two, three and four bytes in UTF-8, so cleaning must not damage those
    // outside the basic plane.
    const wxString kept = wxString::FromUTF8("tab\tline\ncr\r \xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80");
    EXPECT_EQ(xmlStorableText(kept), kept);
    // The four inserted characters lie outside what XML 1.0 permits. They are dropped without a
    // replacement, which leaves the three letters adjacent.
    wxString controls = "a";
    controls += wxUniChar(0x01);
    controls += "b";
    controls += wxUniChar(0x1f);
    controls += wxUniChar(0x0b);
    controls += wxUniChar(0xfffe);
    controls += "c";
    EXPECT_EQ(xmlStorableText(controls), "abc");
}

namespace {

// A panel with one text control and two processors, recording what the base
// asks of it.
class ProbePanel : public JobPanel
{
public:
    // The control and processors must exist before initialize(), because the overrides it leads to
    // use m_text. The call sits in the derived constructor since virtual calls made from a base
    // constructor would not reach these overrides.
    explicit ProbePanel(wxWindow* parent) : JobPanel(parent, nullptr)
    {
        m_text = new wxTextCtrl(this, wxID_ANY);
        m_processors.push_back(new Processor);
        m_processors.push_back(new Processor);
        initialize();
    }

    void bindControlEvents() override { m_text->Bind(wxEVT_TEXT, &JobPanel::onControlChanged, this); }
    void applyToProcessor() override { ++m_applied; }
    // SetValue sends a text event: the first values must not notify.
    void initControls() override { m_text->SetValue("first"); }
    // Without a "text" key the control keeps its content, so a partial set of settings changes
    // just what it names.
    void loadSettings(const JobSettings& settings) override
    {
        if (const wxString* text = settings.find("text")) {
            m_text->SetValue(*text);
        }
    }
    // "Zeta" is added last but sorts first, so a test can tell byte order from the order of
    // insertion.
    void storeSettings(JobSettings& settings) override
    {
        settings.add("text", m_text->GetValue());
        settings.add("Zeta", "z");
    }

    wxTextCtrl* m_text;
    int m_applied = 0;
};

class JobPanelTest : public testing::Test
{
protected:
    // The handler is bound after the panel is built, yet it would still count events queued during
    // construction, because those are delivered only by a later pump.
    void SetUp() override
    {
        m_frame = new wxFrame(nullptr, wxID_ANY, "panel");
        m_panel = new ProbePanel(m_frame);
        m_panel->Bind(EVT_JOB_PANEL_CHANGED, [this](wxCommandEvent& event) {
            ++m_events;
            EXPECT_EQ(event.GetEventObject(), m_panel);
            EXPECT_EQ(event.GetId(), 0);
        });
    }
    // Events still queued go to this fixture, and the frame is gone before
    // the next test's events are pumped.
    void TearDown() override
    {
        pump();
        m_frame->Destroy();
        // Destroying a frame merely schedules its deletion; the idle round carries it out.
        wxTheApp->ProcessIdle();
    }

    void pump()
    {
        wxTheApp->ProcessPendingEvents();
    }

    // The idle round ends the building phase, after which changes in controls notify. The pump
    // then delivers whatever that round queued.
    void goLive()
    {
        wxTheApp->ProcessIdle();
        pump();
    }

    bool processorsEnabled(bool enabled) const
    {
        for (Processor* processor : m_panel->getProcessors()) {
            if (processor->enabled != enabled) {
                return false;
            }
        }
        return true;
    }

    wxFrame* m_frame = nullptr;
    ProbePanel* m_panel = nullptr;
    int m_events = 0;
};

} // namespace

TEST_F(JobPanelTest, FirstValuesAndEarlyChangesNeverNotify)
{
    EXPECT_EQ(m_panel->m_applied, 1);
    // No idle round has run yet, so this change still counts as part of building the panel.
    m_panel->m_text->SetValue("while building");
    pump();
    EXPECT_EQ(m_events, 0);
    goLive();
    m_panel->m_text->SetValue("typed");
    m_panel->m_text->SetValue("typed again");
    // Nothing arrives until the loop is pumped, and then both changes arrive separately instead of
    // being merged into one.
    EXPECT_EQ(m_events, 0);
    pump();
    EXPECT_EQ(m_events, 2);
}

TEST_F(JobPanelTest, EnabledSettingSwitchesTheJobOnlyWhenItParses)
{
    const struct
    {
        const char* text;
        bool enabledAfter;
        int events;
    } cases[] = {{"0", false, 1}, {"2", true, 1}, {"-1", true, 1}, {"", false, 0},
                 {"yes", false, 0}, {"1.0", false, 0}, {" 1x", false, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Rows that expect an event start from the opposite state, so "0" starts enabled.
        // Unreadable rows start disabled, so a text mistaken for true would show. This call itself
        // notifies, hence the pump and the reset of the counter.
        m_panel->setEnabled(c.events == 0 ? false : !c.enabledAfter);
        pump();
        m_events = 0;
        JobSettings settings;
        settings.add("enabled", c.text);
        m_panel->setSettings(settings);
        pump();
        EXPECT_EQ(m_panel->isEnabled(), c.enabledAfter);
        EXPECT_TRUE(processorsEnabled(c.enabledAfter));
        EXPECT_EQ(m_events, c.events);
    }
}

TEST_F(JobPanelTest, SettingsWithoutEnabledChangeControlsSilently)
{
    JobSettings settings;
    settings.add("text", "loaded");
    const int appliedBefore = m_panel->m_applied;
    m_panel->setSettings(settings);
    pump();
    EXPECT_EQ(m_events, 0);
    EXPECT_TRUE(m_panel->isEnabled());
    EXPECT_EQ(m_panel->m_text->GetValue(), "loaded");
    // The exact number is left open, since the text event and the load itself may both apply the
    // values.
    EXPECT_GT(m_panel->m_applied, appliedBefore);
}

TEST_F(JobPanelTest, SetEnabledNotifiesEvenWithoutChange)
{
    // The panel starts enabled, so this call changes nothing and must still send one event.
    m_panel->setEnabled(true);
    pump();
    EXPECT_EQ(m_events, 1);
    m_panel->setEnabled(false);
    // The processors switch at once, before the event is delivered.
    EXPECT_TRUE(processorsEnabled(false));
    pump();
    EXPECT_EQ(m_events, 2);
}

TEST_F(JobPanelTest, XmlHoldsOneChildPerKeyInByteOrder)
{
    // The "enabled" entry comes from the base panel, not from the probe's storeSettings. Switching
    // it off makes the expected "0" differ from the starting state.
    m_panel->setEnabled(false);
    wxXmlNode state(wxXML_ELEMENT_NODE, "state");
    m_panel->writeXml(&state);
    std::vector<wxString> names;
    for (wxXmlNode* child = state.GetChildren(); child != nullptr; child = child->GetNext()) {
        names.push_back(child->GetName() + "=" + child->GetNodeContent());
    }
    EXPECT_EQ(names, (std::vector<wxString>{"Zeta=z", "enabled=0", "text=first"}));
}

TEST_F(JobPanelTest, XmlReadTakesElementsTheFirstOfARepeatedNameAndEmptyValues)
{
    // Nodes added below this one belong to it and are deleted with it, which is why the children
    // are created with new.
    wxXmlNode job(wxXML_ELEMENT_NODE, "job");
    wxXmlNode* first = new wxXmlNode(wxXML_ELEMENT_NODE, "text");
    first->AddChild(new wxXmlNode(wxXML_TEXT_NODE, wxString(), "kept"));
    wxXmlNode* second = new wxXmlNode(wxXML_ELEMENT_NODE, "text");
    second->AddChild(new wxXmlNode(wxXML_TEXT_NODE, wxString(), "ignored"));
    // Text and comment nodes between the elements must be skipped; otherwise the comment's name
    // would turn up as a key.
    job.AddChild(new wxXmlNode(wxXML_TEXT_NODE, wxString(), "\n  "));
    job.AddChild(new wxXmlNode(wxXML_COMMENT_NODE, "comment", "a note"));
    job.AddChild(first);
    job.AddChild(second);
    // An element without content yields a key with an empty value, which differs from a missing
    // key.
    job.AddChild(new wxXmlNode(wxXML_ELEMENT_NODE, "empty"));

    const JobSettings settings = readSettingsXml(&job);
    JobSettings expected;
    expected.add("text", "kept");
    expected.add("empty", "");
    EXPECT_EQ(settings, expected);

    m_panel->readXml(&job);
    EXPECT_EQ(m_panel->m_text->GetValue(), "kept");
}
