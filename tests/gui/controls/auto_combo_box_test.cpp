// SPDX-License-Identifier: GPL-3.0-or-later
#include <functional>

#include <gtest/gtest.h>
#include <wx/uiaction.h>

#include "gui/controls/AutoComboBox.h"
#include "support/control_test_support.h"

namespace {

class AutoComboBoxTest : public ControlTest
{
protected:
    void SetUp() override
    {
        ControlTest::SetUp();
        wxArrayString items;
        for (const char* item : {"Arial", "Arial Black", "Calibri"}) {
            items.Add(item);
        }
        m_box = new AutoComboBox(m_panel, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(200, -1), items,
                                 wxTE_PROCESS_ENTER);
        m_box->SetFocus();
        pumpEvents();
    }

    // As a key typed into the field: the character replaces the selection,
    // then the key is released.
    void type(char c)
    {
        m_box->WriteText(wxString(c));
        release(std::toupper(static_cast<unsigned char>(c)));
    }

    void release(int keyCode)
    {
        wxKeyEvent event(wxEVT_KEY_UP);
        event.m_keyCode = keyCode;
        event.SetEventObject(m_box);
        m_box->GetEventHandler()->ProcessEvent(event);
    }

    // The text with its selected part in brackets.
    std::string shown() const
    {
        long from = 0;
        long to = 0;
        m_box->GetSelection(&from, &to);
        const wxString text = m_box->GetValue();
        if (from == to) {
            return text.utf8_string();
        }
        return (text.Left(from) + "[" + text.Mid(from, to - from) + "]" + text.Mid(to)).utf8_string();
    }

    AutoComboBox* m_box = nullptr;
};

} // namespace

TEST_F(AutoComboBoxTest, TypingCompletesTheFirstMatchingItemAndNarrowsIt)
{
    type('a');
    EXPECT_EQ(shown(), "A[rial]");
    type('r');
    EXPECT_EQ(shown(), "Ar[ial]");
    for (char c : std::string("ial b")) {
        type(c);
    }
    EXPECT_EQ(shown(), "Arial B[lack]");
}

TEST_F(AutoComboBoxTest, NoMatchLeavesTheTypedTextUnselected)
{
    type('c');
    type('x');
    EXPECT_EQ(shown(), "Cx");
}

TEST_F(AutoComboBoxTest, BackspaceAndNonPrintableKeysDoNotComplete)
{
    type('a');
    EXPECT_EQ(shown(), "A[rial]");
    m_box->Remove(1, m_box->GetLastPosition());
    release(WXK_BACK);
    EXPECT_EQ(shown(), "A");
    for (int key : {int(WXK_DELETE), int(WXK_LEFT), 255, 31}) {
        release(key);
        EXPECT_EQ(shown(), "A") << key;
    }
}

// A printable key released with the caret at the start, as a Ctrl shortcut
// can be: the empty prefix matches the first item, wholly selected.
TEST_F(AutoComboBoxTest, EmptyPrefixCompletesToTheFirstItem)
{
    m_box->ChangeValue("Calibri");
    m_box->SetInsertionPoint(0);
    release('C');
    EXPECT_EQ(shown(), "[Arial]");
}

// Keys typed on the X server reach the completion through the toolkit's
// own text field.
TEST_F(AutoComboBoxTest, RealKeyStrokesComplete)
{
    const auto waitFor = [](const std::function<bool()>& condition) {
        wxStopWatch watch;
        while (!condition() && watch.Time() < 10000) {
            wxYield();
            wxMilliSleep(2);
        }
        return condition();
    };
    m_frame->Raise();
    m_box->SetFocus();
    ASSERT_TRUE(waitFor([this] { return m_box->HasFocus(); }));
    wxUIActionSimulator().Text("ar");
    EXPECT_TRUE(waitFor([this] { return shown() == "Ar[ial]"; })) << shown();
}
