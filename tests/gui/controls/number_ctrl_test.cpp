// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <wx/uiaction.h>

#include "gui/controls/NumberCtrl.h"
#include "gui/controls/NumberText.h"
#include "main/platform.h"
#include "support/control_test_support.h"

// A typed text is one number, the beginning of one, or neither; what it
// begins with counts only where the rest is still to come.
TEST(NumberParsing, ATextIsOneFiniteNumberInTheUsersNotationTheBeginningOfOneOrNeither)
{
    const TypedNumber::Form whole = TypedNumber::whole;
    const TypedNumber::Form beginning = TypedNumber::beginning;
    const TypedNumber::Form other = TypedNumber::other;
    const struct
    {
        const char* text;
        char separator;
        TypedNumber::Form form;
        // Checked in all rows, refused texts included: it is the number read before reading
        // stopped. "1,2,3" with a comma gives 1.2, "7 8" gives 7, and "0x10" gives 0 because only
        // the leading zero counts. "1e999" gives 0 too, so an overflow never comes back as
        // infinity. The empty text is a whole number worth 0, which is what makes a cleared field
        // read as zero.
        double value;
    } cases[] = {
        {"12abc", '.', other, 12.0},   {"-3.5", '.', whole, -3.5},     {".5", '.', whole, 0.5},
        {"1e3", '.', whole, 1000.0},   {"2e", '.', beginning, 2.0},    {" 7", '.', whole, 7.0},
        {"7 ", '.', whole, 7.0},       {"", '.', whole, 0.0},          {"abc", '.', other, 0.0},
        {"-", '.', beginning, 0.0},    {".", '.', beginning, 0.0},     {"1e-", '.', beginning, 1.0},
        {"nan", '.', other, 0.0},      {"NaN", '.', other, 0.0},       {"inf", '.', other, 0.0},
        {"-inf", '.', other, 0.0},     {"infinity", '.', other, 0.0},  {"0x10", '.', other, 0.0},
        {"1e999", '.', other, 0.0},    {"-1e999", '.', other, 0.0},    {"7 8", '.', other, 7.0},
        // The other notation's separator ends the number, and the text is none.
        {"12,5", '.', other, 12.0},    {"12,5", ',', whole, 12.5},     {"12.5", ',', other, 12.0},
        {",5", ',', whole, 0.5},       {"-,", ',', beginning, 0.0},    {"1,2,3", ',', other, 1.2},
        {"1,5e2", ',', whole, 150.0},  {"1.000", ',', other, 1.0},
    };
    for (const auto& c : cases) {
        // Names the text and the separator in a failure message, since the same text appears under
        // both separators with different results.
        SCOPED_TRACE(std::string(c.text) + " with " + c.separator);
        const TypedNumber typed = readTypedNumber(c.text, c.separator);
        EXPECT_EQ(typed.form, c.form);
        EXPECT_DOUBLE_EQ(typed.value, c.value);
    }
    // Only the decimal point is exchanged. The sign and the trailing zero stay as they are, so a
    // text formatted to a precision keeps its number of decimals.
    EXPECT_EQ(inUserNotation("-12.50", ','), "-12,50");
    EXPECT_EQ(inUserNotation("3", ','), "3");
}

// Fixture for tests that build number fields on the shared panel and read back two things: the
// text shown and the entries reported. Entries are delivered by the event loop, so a test has to
// pump events before m_entries tells it anything.
class NumberCtrlTest : public ControlTest
{
protected:
    // Builds a field and hands it over only once its construction entries are gone. The range ends
    // are passed on in the order given. The default options switch on both the arrow keys and the
    // spin button, which tests of either rely on. The panel is the parent, so a test need not
    // delete the field.
    NumberCtrl* make(double first, double second, double value, int precision = 0, int options = 5)
    {
        NumberCtrl* ctrl = new NumberCtrl(m_panel, wxID_ANY, wxDefaultPosition, wxDefaultSize, options, first,
                                          second, value, precision);
        // Every field made in one test appends to the same list, so with two fields the entries
        // stand mixed in order of arrival.
        ctrl->Bind(EVT_NUMBER_ENTRY, [this](NumberEntryEvent& event) { m_entries.push_back(event.getValue()); });
        ctrl->SetSize(ctrl->GetBestSize());
        // Construction posts an entry of its own. It has to be delivered before the list is
        // cleared, or it would turn up later as the first entry of the test. The clearing also
        // drops entries of fields made earlier in the same test.
        pumpEvents();
        m_entries.clear();
        return ctrl;
    }

    static wxString text(NumberCtrl* ctrl) { return ctrl->getTextCtrl()->GetValue(); }

    // The field has the keyboard, its text selected.
    bool focus(NumberCtrl* ctrl)
    {
        m_frame->Raise();
        ctrl->getTextCtrl()->SetFocus();
        ctrl->getTextCtrl()->SelectAll();
        pumpEvents(200);
        return wxWindow::FindFocus() == ctrl->getTextCtrl();
    }

    // Values of the entries reported since the last make or clear, oldest first.
    std::vector<double> m_entries;
};

// Each row fixes one rule of the formatting. 20000 passes a maximum of 10000 because clamping is
// off at that end, while -5 becomes 0 at the clamped one. 12.25 is exact in binary, hence a true
// tie, and at one decimal it shows as 12.2, not 12.3. Stripping takes the separator along when no
// decimals are left, so 11.00 becomes 11, but it leaves the zeros of 100 alone, which stand before
// the separator.
TEST_F(NumberCtrlTest, FormatsWithPrecisionClampingZeroStrippingAndEmptyZero)
{
    const struct
    {
        double minimum;
        double maximum;
        bool clampAtMinimum;
        bool clampAtMaximum;
        int precision;
        bool stripZeros;
        bool emptyWhenZero;
        double value;
        const char* shown;
    } cases[] = {
        {0, 10000, true, false, 0, false, false, 20000, "20000"},
        {0, 10000, true, false, 0, false, false, -5, "0"},
        {0, 100, true, true, 0, false, false, 250, "100"},
        {0, 100, true, true, 1, false, false, 12.25, "12.2"},
        {0, 100, true, true, 2, false, false, 8.5, "8.50"},
        {0, 100, true, true, 0, false, true, 0, ""},
        {-1, 1, true, true, 2, false, true, 0.0000001, ""},
        {-1, 1, true, true, 0, false, true, -0.0000001, "-0"},
        {0, 20000, true, true, 2, true, false, 8.5, "8.5"},
        {0, 20000, true, true, 2, true, false, 11, "11"},
        {0, 20000, true, true, 2, true, false, 100, "100"},
        {0, 20000, true, true, 0, true, false, 100, "100"},
        {0, 20000, true, true, 2, true, false, 0, "0"},
        // Without a range there is nothing to clamp to.
        {0, 0, true, true, 0, false, false, 42, "42"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " -> " << c.shown);
        // The field starts at 0 and takes its settings first, so that setValue formats the number
        // with all of them in force.
        NumberCtrl* ctrl = make(c.minimum, c.maximum, 0, c.precision);
        ctrl->setClamping(c.clampAtMinimum, c.clampAtMaximum);
        ctrl->setStripZeros(c.stripZeros);
        ctrl->setEmptyWhenZero(c.emptyWhenZero);
        ctrl->setValue(c.value);
        EXPECT_EQ(text(ctrl), c.shown);
        ctrl->Destroy();
    }
}

// With the larger end given first, 150 still clamps to 100 and -1 to 0. Taking the first argument
// for the minimum would turn the limits round.
TEST_F(NumberCtrlTest, RangeEndsMayComeInEitherOrder)
{
    NumberCtrl* ctrl = make(100, 0, 50);
    ctrl->setValue(150);
    EXPECT_EQ(text(ctrl), "100");
    ctrl->setValue(-1);
    EXPECT_EQ(text(ctrl), "0");
}

// The automatic steps are a hundredth and a tenth of the span: 0 to 100 gives 1 and 10, and -1000
// to 1000, a span of 2000, gives 20 and 200. Without a range there is no span to divide, and the
// steps are 1 and 10.
TEST_F(NumberCtrlTest, AutomaticIncrementsFollowTheRange)
{
    NumberCtrl* ranged = make(0, 100, 50);
    EXPECT_DOUBLE_EQ(ranged->getSmallIncrement(), 1.0);
    EXPECT_DOUBLE_EQ(ranged->getLargeIncrement(), 10.0);
    NumberCtrl* unranged = make(0, 0, 0);
    EXPECT_DOUBLE_EQ(unranged->getSmallIncrement(), 1.0);
    EXPECT_DOUBLE_EQ(unranged->getLargeIncrement(), 10.0);
    NumberCtrl* wide = make(-1000, 1000, 0);
    EXPECT_DOUBLE_EQ(wide->getSmallIncrement(), 20.0);
    // Zero for an increment leaves it automatic. The small one is now fixed at 0.5, while the
    // large one is still a tenth of 2000.
    wide->setIncrements(0.5, 0.0);
    EXPECT_DOUBLE_EQ(wide->getSmallIncrement(), 0.5);
    EXPECT_DOUBLE_EQ(wide->getLargeIncrement(), 200.0);
}

TEST_F(NumberCtrlTest, SetValuePostsTheEntryForALaterTurnAndChangeValuePostsNothing)
{
    NumberCtrl* ctrl = make(0, 100, 10);
    ctrl->setValue(20);
    // Nothing may arrive inside setValue itself. A caller can finish its own work before handlers
    // see the new number.
    EXPECT_TRUE(m_entries.empty());
    pumpEvents();
    ASSERT_EQ(m_entries.size(), 1u);
    EXPECT_DOUBLE_EQ(m_entries[0], 20.0);

    ctrl->changeValue(30);
    pumpEvents();
    EXPECT_EQ(text(ctrl), "30");
    // Still only the entry for 20: the field shows 30, and nobody was told.
    EXPECT_EQ(m_entries.size(), 1u);
}

TEST_F(NumberCtrlTest, TypedNumberOutsideTheRangePostsNothingUntilTheFieldIsLeft)
{
    NumberCtrl* ctrl = make(0, 100, 10);
    // The text control's SetValue sends a text event, as typing does, so this takes the path of
    // user input. ChangeValue would not.
    ctrl->getTextCtrl()->SetValue("250");
    pumpEvents();
    EXPECT_TRUE(m_entries.empty());
    EXPECT_EQ(text(ctrl), "250");
    // The value is read from the text as it stands, so until the field is left it can lie outside
    // the range. Code that reads it directly has to expect that.
    EXPECT_DOUBLE_EQ(ctrl->getValue(), 250.0);

    // The focus event is made by hand and handed to the field, which keeps the test independent of
    // the window manager. Leaving is what clamps 250 to 100, and only then is there a number in
    // range to report.
    wxFocusEvent leave(wxEVT_KILL_FOCUS, ctrl->getTextCtrl()->GetId());
    leave.SetEventObject(ctrl->getTextCtrl());
    ctrl->getTextCtrl()->GetEventHandler()->ProcessEvent(leave);
    pumpEvents();
    EXPECT_EQ(text(ctrl), "100");
    ASSERT_EQ(m_entries.size(), 1u);
    EXPECT_DOUBLE_EQ(m_entries[0], 100.0);
}

// Both ways of finishing an edit are tried on the same field. They report only if the number
// differs from the one last known, so rewriting 10 as "10.0" is no change.
TEST_F(NumberCtrlTest, LeavingOrEnteringAnUntouchedFieldPostsNothingButAClampedOneReports)
{
    NumberCtrl* ctrl = make(0, 100, 10, 1);
    wxTextCtrl* field = ctrl->getTextCtrl();
    const auto leave = [field] {
        wxFocusEvent event(wxEVT_KILL_FOCUS, field->GetId());
        event.SetEventObject(field);
        field->GetEventHandler()->ProcessEvent(event);
    };
    const auto enter = [field] {
        wxCommandEvent event(wxEVT_TEXT_ENTER, field->GetId());
        event.SetEventObject(field);
        field->GetEventHandler()->ProcessEvent(event);
    };
    leave();
    enter();
    pumpEvents();
    EXPECT_EQ(text(ctrl), "10.0");
    EXPECT_TRUE(m_entries.empty());

    // ChangeValue sends no text event, so the control learns of the new text only when Enter is
    // pressed or the field is left.
    field->ChangeValue("250");
    field->SetInsertionPoint(1);
    enter();
    pumpEvents();
    EXPECT_EQ(text(ctrl), "100.0");
    // Enter leaves the user in the field, so the caret has to survive the rewriting of "250" as
    // "100.0".
    EXPECT_EQ(field->GetInsertionPoint(), 1);
    EXPECT_EQ(m_entries, (std::vector<double>{100}));

    field->ChangeValue("7");
    leave();
    pumpEvents();
    // 7 is within the range and is not clamped, but leaving still brings the text to the field's
    // one decimal.
    EXPECT_EQ(text(ctrl), "7.0");
    EXPECT_EQ(m_entries, (std::vector<double>{100, 7}));
}

// An empty text counts as 0. In a range from 1 to 100 that is out of range and stays unreported,
// though getValue already returns 0. In a range from 0 it is an ordinary entry.
TEST_F(NumberCtrlTest, ClearedFieldReadsZeroAndPostsOnlyWhenZeroIsInRange)
{
    NumberCtrl* fromOne = make(1, 100, 10);
    fromOne->getTextCtrl()->SetValue("");
    pumpEvents();
    EXPECT_TRUE(m_entries.empty());
    EXPECT_DOUBLE_EQ(fromOne->getValue(), 0.0);

    NumberCtrl* fromZero = make(0, 100, 10);
    fromZero->getTextCtrl()->SetValue("");
    pumpEvents();
    ASSERT_EQ(m_entries.size(), 1u);
    EXPECT_DOUBLE_EQ(m_entries[0], 0.0);
}

// Whatever brings it (a paste, a drop, the program), a text that is no
// number in the user's notation goes back to the number it replaced and
// reports nothing; that number counts meanwhile. A beginning stands.
TEST_F(NumberCtrlTest, TextThatIsNoNumberGoesBackToTheNumberBeforeAndReportsNothing)
{
    NumberCtrl* ctrl = make(-10, 10, 5, 1);
    // The separator the user's notation does not use, so that the test holds under a locale with a
    // point and under one with a comma.
    const wxString foreign = userDecimalSeparator() == '.' ? "," : ".";
    for (const wxString& bad : {wxString("nan"), wxString("inf"), wxString("-inf"), wxString("1e999"),
                                "7" + foreign + "5", wxString("1e5e")}) {
        SCOPED_TRACE(bad);
        ctrl->getTextCtrl()->SetValue(bad);
        // Read before the events are pumped: a caller asking in the same turn must get 5, not a
        // value read from the refused text.
        EXPECT_DOUBLE_EQ(ctrl->getValue(), 5.0);
        pumpEvents();
        EXPECT_EQ(text(ctrl), inUserNotation("5.0"));
    }
    EXPECT_TRUE(m_entries.empty());

    // A number written without a report is the one a refusal goes back to.
    ctrl->changeValue(8);
    ctrl->getTextCtrl()->SetValue("nan");
    pumpEvents();
    EXPECT_EQ(text(ctrl), inUserNotation("8.0"));
    ctrl->getTextCtrl()->SetValue("-");
    pumpEvents();
    EXPECT_EQ(text(ctrl), "-");
    // The lone minus counts as 0, which lies between -10 and 10, and is the single entry. Neither
    // the refusals nor changeValue(8) added one.
    EXPECT_EQ(m_entries, (std::vector<double>{0.0}));
}

// A field that shows no decimals takes none, typed or written: twelve and a
// half there would show as such and count as twelve. One that shows them
// takes the user's separator.
TEST_F(NumberCtrlTest, AFieldWithoutDecimalsRefusesThemAndOneWithDecimalsTakesThem)
{
    const wxString separator(userDecimalSeparator());
    NumberCtrl* whole = make(-100, 100, 5);
    // The exponent is refused as well. "1e1" is a whole ten, yet it is turned away like "1e-1", so
    // the form of the text decides and not its value.
    for (const wxString& decimal : {"12" + separator + "5", separator + "5", wxString("1e-1"), wxString("1e1")}) {
        SCOPED_TRACE(decimal);
        whole->getTextCtrl()->SetValue(decimal);
        EXPECT_DOUBLE_EQ(whole->getValue(), 5.0);
        pumpEvents();
        EXPECT_EQ(text(whole), "5");
    }
    EXPECT_TRUE(m_entries.empty());

    // This make clears the entry list, so the list at the end holds only what the two fields
    // report from here on.
    NumberCtrl* tenths = make(-100, 100, 5, 1);
    tenths->getTextCtrl()->SetValue("12" + separator + "5");
    pumpEvents();
    EXPECT_EQ(text(tenths), "12" + separator + "5");
    EXPECT_DOUBLE_EQ(tenths->getValue(), 12.5);
    // A field given decimals later takes them from then on.
    whole->setPrecision(1);
    whole->getTextCtrl()->SetValue("-2" + separator + "5");
    pumpEvents();
    EXPECT_DOUBLE_EQ(whole->getValue(), -2.5);
    EXPECT_EQ(m_entries, (std::vector<double>{12.5, -2.5}));
}

// Typed key by key, a decimal mark that a field takes no decimals after is
// refused where it is pressed, and so are the digits after it: joined to the
// number before it they would make it ten times as large with each. The
// field shows the refusal until its next edit.
TEST_F(NumberCtrlTest, ADecimalMarkTypedWhereItIsRefusedTakesItsDecimalsWithIt)
{
    const std::string separator(1, static_cast<char>(userDecimalSeparator()));
    const std::string foreign = separator == "." ? "," : ".";
    const struct
    {
        // Decimals the field takes. With 0 the user's own separator is refused too; with 1 only
        // the foreign one is.
        int precision;
        std::string typed;
        std::string shown;
        // Whether the field's background must have changed by the end of the typing.
        bool refused;
    } cases[] = {
        {0, "12" + separator + "5", "12", true},
        {0, "12" + foreign + "5", "12", true},
        {0, "1" + foreign + "000", "1", true},
        {0, "12" + separator, "12", true},
        {1, "7" + foreign + "5", "7", true},
        {1, "7" + separator + "5", "7" + separator + "5", false},
        {0, "125", "125", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.precision) + " decimals, typed " + c.typed);
        NumberCtrl* field = make(0, 1000, 0, c.precision);
        ASSERT_TRUE(focus(field));
        // Taken before the first key, as the refusal is recognised by the background differing
        // from this colour and its end by the return to it.
        const wxColour before = field->getTextCtrl()->GetBackgroundColour();
        wxUIActionSimulator simulator;
        simulator.Text(c.typed.c_str());
        pumpEvents(200);
        EXPECT_EQ(text(field), c.shown);
        EXPECT_DOUBLE_EQ(field->getValue(), readTypedNumber(c.shown).value);
        EXPECT_EQ(field->getTextCtrl()->GetBackgroundColour() != before, c.refused);
        // The next edit the field takes ends the refusal, and digits count again.
        simulator.Char(WXK_BACK);
        simulator.Text("3");
        pumpEvents(200);
        // Backspace removes the last character shown and the 3 takes its place: "12" becomes "1"
        // and then "13". Had the refusal outlasted the backspace, the 3 would be missing.
        EXPECT_EQ(text(field), c.shown.substr(0, c.shown.size() - 1) + "3");
        EXPECT_EQ(field->getTextCtrl()->GetBackgroundColour(), before);
        field->Destroy();
    }
}

// From 50 in a range of 0 to 100 the steps are 1 and 10, giving 51, 61, 60 and 50. The text
// follows each key at once, while the four entries arrive together when events are pumped. The
// arrow of the number pad counts like the other.
TEST_F(NumberCtrlTest, ArrowKeysStepByTheSmallAndWithShiftTheLargeIncrement)
{
    NumberCtrl* ctrl = make(0, 100, 50);
    wxTextCtrl* field = ctrl->getTextCtrl();
    sendKey(field, WXK_UP);
    EXPECT_EQ(text(ctrl), "51");
    sendKey(field, WXK_UP, true);
    EXPECT_EQ(text(ctrl), "61");
    sendKey(field, WXK_NUMPAD_DOWN);
    EXPECT_EQ(text(ctrl), "60");
    sendKey(field, WXK_DOWN, true);
    EXPECT_EQ(text(ctrl), "50");
    pumpEvents();
    EXPECT_EQ(m_entries, (std::vector<double>{51, 61, 60, 50}));
}

TEST_F(NumberCtrlTest, ArrowKeysDoNothingWithoutTheirOption)
{
    NumberCtrl* ctrl = make(0, 100, 50, 0, NumberCtrl::SPIN_BUTTON);
    sendKey(ctrl->getTextCtrl(), WXK_UP);
    EXPECT_EQ(text(ctrl), "50");
}

// 95 plus the large step of 10 would be 105 and stops at 100. With clamping off at the maximum,
// the next step goes on to 110.
TEST_F(NumberCtrlTest, SteppingClampsWhereClampingIsOnAndLeavesTheRangeWhereItIsOff)
{
    NumberCtrl* ctrl = make(0, 100, 95);
    ctrl->step(true, true);
    EXPECT_EQ(text(ctrl), "100");
    ctrl->setClamping(true, false);
    ctrl->step(true, true);
    EXPECT_EQ(text(ctrl), "110");
    pumpEvents();
    // 110 lies outside the range: no entry for it.
    EXPECT_EQ(m_entries, (std::vector<double>{100, 100}));
}

TEST_F(NumberCtrlTest, SteppingKeepsTheCaretWhereItWas)
{
    NumberCtrl* ctrl = make(0, 10000, 1234);
    // Fixed steps are needed here, because the automatic small step of this range would be 100 and
    // change other digits.
    ctrl->setIncrements(1, 10);
    wxTextCtrl* field = ctrl->getTextCtrl();
    field->SetInsertionPoint(2);
    ctrl->step(true, false);
    EXPECT_EQ(text(ctrl), "1235");
    EXPECT_EQ(field->GetInsertionPoint(), 2);
    field->SetInsertionPointEnd();
    // 99999 is clamped to 10000, one digit longer than 1235. A caret at the end must stay at the
    // end, moving from 4 to 5, rather than keep its index.
    ctrl->setValueKeepCaret(99999);
    EXPECT_EQ(field->GetInsertionPoint(), field->GetLastPosition());
}

TEST_F(NumberCtrlTest, SpinArrowsStepOncePerClickAndRepeatWhileHeld)
{
    NumberCtrl* ctrl = make(0, 100, 50);
    NoTabSpinButton* spin = ctrl->getSpinButton();
    ASSERT_NE(spin, nullptr);
    EXPECT_FALSE(spin->AcceptsFocusFromKeyboard());
    const wxSize size = spin->GetClientSize();
    // The clicks go to y = 1 for the upper arrow and to two pixels above the bottom edge for the
    // lower. Below this height both might hit the same half.
    ASSERT_GT(size.y, 4);
    for (int i = 0; i < 3; ++i) {
        sendMouse(spin, wxEVT_LEFT_DOWN, size.x / 2, 1, true);
        sendMouse(spin, wxEVT_LEFT_UP, size.x / 2, 1);
    }
    EXPECT_EQ(text(ctrl), "53");
    sendMouse(spin, wxEVT_LEFT_DOWN, size.x / 2, size.y - 2, true);
    sendMouse(spin, wxEVT_LEFT_UP, size.x / 2, size.y - 2);
    EXPECT_EQ(text(ctrl), "52");

    sendMouse(spin, wxEVT_LEFT_DOWN, size.x / 2, size.y - 2, true);
    pumpEvents(700);
    sendMouse(spin, wxEVT_LEFT_UP, size.x / 2, size.y - 2);
    const double held = ctrl->getValue();
    // The press alone takes 52 to 51. A value below 50 needs at least two repeats during the 700
    // ms of holding.
    EXPECT_LT(held, 50.0);
    pumpEvents(200);
    // The repeating must end with the release, so a further wait changes nothing.
    EXPECT_DOUBLE_EQ(ctrl->getValue(), held);
    EXPECT_EQ(spin->getPressedHalf(), 0);
}

// The getter returns null for a field without the option, so its callers have to check.
TEST_F(NumberCtrlTest, WithoutTheSpinOptionThereIsNoSpinButton)
{
    NumberCtrl* ctrl = make(0, 100, 50, 0, NumberCtrl::ARROW_KEYS);
    EXPECT_EQ(ctrl->getSpinButton(), nullptr);
}

// The handler can only be bound once the object exists. It still receives the construction entry
// because that entry is posted and not handled inside the constructor.
TEST_F(NumberCtrlTest, ConstructionEntriesArriveAfterTheConstructorReturned)
{
    int entries = 0;
    NumberCtrl* ctrl = new NumberCtrl(m_panel, wxID_ANY, wxDefaultPosition, wxDefaultSize, 5, 0, 100, 42, 1);
    ctrl->SetSize(ctrl->GetBestSize());
    ctrl->Bind(EVT_NUMBER_ENTRY, [&](NumberEntryEvent& event) {
        ++entries;
        EXPECT_EQ(event.GetEventObject(), ctrl);
        EXPECT_EQ(event.GetId(), ctrl->GetId());
    });
    EXPECT_EQ(entries, 0);
    pumpEvents();
    // The number of construction entries is left open; at least one has to come.
    EXPECT_GE(entries, 1);
    EXPECT_EQ(text(ctrl), "42.0");
}

// Real key presses through the X server: the numeric filter, and the focus
// staying in the field after an arrow key (GTK moves it on otherwise).
TEST_F(NumberCtrlTest, TypingFiltersLettersAndArrowKeysKeepTheFocus)
{
    NumberCtrl* ctrl = make(0, 1000, 0);
    ctrl->setIncrements(1, 10);
    // Gives the focus a place to go. With a single field an arrow key could not move it on, and
    // the last check would prove nothing.
    NumberCtrl* next = make(0, 1000, 0);
    m_panel->SetSizer(new wxBoxSizer(wxVERTICAL));
    m_panel->GetSizer()->Add(ctrl, 0, wxEXPAND);
    m_panel->GetSizer()->Add(next, 0, wxEXPAND);
    m_panel->Layout();
    ASSERT_TRUE(focus(ctrl));

    wxUIActionSimulator simulator;
    simulator.Text("1n2a");
    pumpEvents(200);
    EXPECT_EQ(text(ctrl), "12");
    simulator.Char(WXK_DOWN);
    pumpEvents(200);
    EXPECT_EQ(text(ctrl), "11");
    EXPECT_EQ(wxWindow::FindFocus(), ctrl->getTextCtrl());
}
