// SPDX-License-Identifier: GPL-3.0-or-later
// The feedback dialog against a real HTTP server on 127.0.0.1: the checks of
// its two fields, the request's exact fields (the e-mail address only when
// its box is ticked), and which replies count as received.
#include <chrono>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/textctrl.h>

#include "gui/dialogs/FeedbackDialog.h"
#include "support/app_test_support.h"
#include "support/http_test_server.h"

using namespace std::chrono_literals;

namespace {

// Runs the feedback dialog against an HTTP server inside the test process. The fixture points the
// configured base URL at that server before a dialog is made, and puts the old value back at the
// end. A test may choose the server's answer with reply(), then calls send(), which fills in and
// submits one modal dialog; wxID_OK means the reply was accepted, wxID_CANCEL that the dialog had
// stayed open. The message boxes collected in m_answers and the request targets kept by the server
// then show what the user and the server saw. The length test needs no request and works on the
// comment control directly.
typedef HttpTestServer::Reply Reply;

// Looks for the button by its exact label, among the dialog's direct children: one inside a nested
// panel, or with another label, gives null.
wxButton* sendButton(wxWindow* dialog)
{
    for (wxWindow* child : dialog->GetChildren()) {
        wxButton* button = dynamic_cast<wxButton*>(child);
        if (button != nullptr && button->GetLabel() == "Send feedback") {
            return button;
        }
    }
    return nullptr;
}

class FeedbackTest : public testing::Test
{
protected:
    FeedbackTest()
        : m_server([this](const std::string&) {
              std::lock_guard<std::mutex> lock(m_mutex);
              return m_reply;
          })
    {
        // Read before the write below, so that the destructor can restore it. An absent key reads
        // as an empty string and is put back as one.
        m_oldBaseUrl = wxConfigBase::Get()->Read("/Web/BaseUrl", wxString());
        wxConfigBase::Get()->Write("/Web/BaseUrl", fromUtf8(m_server.baseUrl()));
        m_frame = wxGetApp().getOrCreateMainFrame();
    }
    ~FeedbackTest() override { wxConfigBase::Get()->Write("/Web/BaseUrl", m_oldBaseUrl); }

    // Sets the answer for the requests that follow. The server's handler copies m_reply under the
    // same lock, so a request gets the old reply or the new one whole.
    void reply(const Reply& reply)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_reply = reply;
    }

    // Fills the dialog, clicks "Send feedback" and, when the dialog is still
    // open afterwards, cancels it. The dialog's end code.
    int send(const wxString& comment, bool takeEmail, const wxString& email)
    {
        FeedbackDialog dialog(m_frame);
        // Two steps, each a condition and an action. The second waits for a dialog that is still
        // modal after the click; when an accepted reply has ended it, that condition is false and
        // the cancel click has nothing to do.
        ModalScript script({{[&] { return dialog.IsModal(); },
                             [&] {
                                 dialog.getCommentCtrl()->SetValue(comment);
                                 // The box ends in the state the caller asked for with the address
                                 // already typed. With takeEmail false the dialog therefore holds
                                 // an address that must not be sent.
                                 dialog.getEmailCheck()->SetValue(true);
                                 dialog.getEmailCtrl()->SetValue(email);
                                 dialog.getEmailCheck()->SetValue(takeEmail);
                                 click(sendButton(&dialog));
                             }},
                            {[&] { return dialog.IsModal(); }, [&] { click(buttonOf(&dialog, wxID_CANCEL)); }}},
                           [&]() -> wxDialog* { return &dialog; });
        return dialog.ShowModal();
    }

    FramesCleanup m_cleanup;
    MessageBoxAnswers m_answers;
    std::mutex m_mutex;
    // A test that never calls reply() gets this accepted answer. The third field is the redirect
    // target, used by the redirect case below.
    Reply m_reply{200, "success", "", false};
    // Declared after m_mutex and m_reply, so it is constructed after them and destroyed before
    // them: its handler uses both for as long as the server lives.
    HttpTestServer m_server;
    wxString m_oldBaseUrl;
    MainFrame* m_frame = nullptr;
};

} // namespace

TEST_F(FeedbackTest, TheRequestCarriesTheCommonFieldsTheCommentAndTheAddressOnlyWhenTicked)
{
    EXPECT_EQ(send(fromUtf8("Fine tool & more: \xe2\x9c\x93 100%"), true, "me@example.org"), wxID_OK);
    // Three spaces count as a comment, since just an empty one is refused; they must arrive
    // untrimmed.
    EXPECT_EQ(send("   ", false, "typed@example.org"), wxID_OK);
    const std::vector<std::string> targets = m_server.targets();
    ASSERT_EQ(targets.size(), 2u);

    const auto ticked = queryFields(targets[0]);
    // 18 is the length of the path with its question mark.
    EXPECT_EQ(targets[0].compare(0, 18, "/app-out/feedback?"), 0) << targets[0];
    EXPECT_EQ(queryKeys(targets[0]), (std::vector<std::string>{"version", "token", "arch", "os_id_name", "os_family_name",
                                              "os_version", "os_description", "locale_iso", "comment", "take_email",
                                              "email"}));
    // Stops the test before the indexes below could run past the end. They follow the key order
    // above: comment is field 8, take_email 9 and email 10.
    ASSERT_EQ(ticked.size(), 11u);
    EXPECT_EQ(ticked[0].second, "1.0");
    EXPECT_EQ(ticked[1].second, wxGetApp().getInstallationId());
    EXPECT_EQ(ticked[8].second, "Fine tool & more: \xe2\x9c\x93 100%");
    EXPECT_EQ(ticked[9].second, "1");
    EXPECT_EQ(ticked[10].second, "me@example.org");
    // Nothing of the comment can pass for a field of its own.
    EXPECT_NE(targets[0].find("comment=Fine%20tool%20%26%20more%3A%20%E2%9C%93%20100%25&"), std::string::npos)
        << targets[0];

    const auto unticked = queryFields(targets[1]);
    ASSERT_EQ(unticked.size(), 11u);
    EXPECT_EQ(unticked[8].second, "   ");
    EXPECT_EQ(unticked[9].second, "0");
    // The email key is sent even when the box is not ticked, with an empty value, so the number of
    // fields stays at eleven.
    EXPECT_EQ(unticked[10], std::make_pair(std::string("email"), std::string()));
    // Searches the whole target, so that the typed address cannot have gone out under another key
    // either.
    EXPECT_EQ(targets[1].find("typed"), std::string::npos);
    EXPECT_EQ(m_answers.countWithCaption("Feedback sent"), 2u);
}

TEST_F(FeedbackTest, ABlankFieldIsRefusedBeforeAnythingIsSent)
{
    // The second case breaks both rules and expects the comment's message: the comment is checked
    // first. In the first case the address does not matter, as its box is not ticked.
    const struct
    {
        const char* comment;
        bool takeEmail;
        const char* email;
        const char* message;
    } cases[] = {{"", false, "me@example.org", "The comment field cannot be blank"},
                 {"", true, "", "The comment field cannot be blank"},
                 {"A comment", true, "", "The email field cannot be blank"}};
    for (const auto& c : cases) {
        // The list of shown boxes grows across the cases (0, 1, 2, then 3), so each case is
        // measured against the count before it.
        const size_t before = m_answers.shown().size();
        EXPECT_EQ(send(c.comment, c.takeEmail, c.email), wxID_CANCEL) << c.message;
        ASSERT_EQ(m_answers.shown().size(), before + 1) << c.message;
        EXPECT_EQ(m_answers.shown().back().caption, "Error");
        EXPECT_EQ(m_answers.shown().back().message, c.message);
    }
    // Checked once after the loop: none of the three refused attempts reached the server.
    EXPECT_EQ(m_server.requestCount(), 0u);
}

TEST_F(FeedbackTest, OnlyTheExactReplySuccessEndsTheDialog)
{
    // The body must match to the letter and the status must fit too: a 503 whose body is "success"
    // is refused. The redirect leads back to the feedback path, where the same 302 waits, so
    // following it never reaches a success.
    const struct
    {
        const char* what;
        Reply reply;
        int code;
        const char* caption;
    } cases[] = {{"success", {200, "success", "", false}, wxID_OK, "Feedback sent"},
                 {"a line break after it", {200, "success\n", "", false}, wxID_CANCEL, "Error"},
                 {"another letter case", {200, "Success", "", false}, wxID_CANCEL, "Error"},
                 {"an empty reply", {200, "", "", false}, wxID_CANCEL, "Error"},
                 {"unavailable", {503, "success", "", false}, wxID_CANCEL, "Error"},
                 {"a redirect loop", {302, "", "/app-out/feedback", false}, wxID_CANCEL, "Error"}};
    for (const auto& c : cases) {
        reply(c.reply);
        const size_t before = m_answers.shown().size();
        EXPECT_EQ(send("A comment", false, ""), c.code) << c.what;
        ASSERT_EQ(m_answers.shown().size(), before + 1) << c.what;
        EXPECT_EQ(m_answers.shown().back().caption, c.caption) << c.what;
    }
}

// Typing or pasting beyond the limit is refused whole, wherever it goes:
// the user's own text stays as it was, its end included.
TEST_F(FeedbackTest, TheCommentRefusesATextThatWouldTakeItBeyondFiveThousand)
{
    // 4000 and 3 characters make 4003; the 997 more of the next line make exactly 5000. The END
    // mark shows whether the tail of the user's text was cut off to make room.
    const wxString own = wxString(4000, 'a') + "END";
    const wxString full = own + wxString(997, 'b');
    // Pasting 1000 into 4003 would give 5003 and is refused; pasting 997 gives exactly 5000 and is
    // taken. One key in the full comment would give 5001 and is refused.
    const struct
    {
        const char* what;
        wxString before;
        long at;
        wxString inserted;
        wxString after;
    } cases[] = {{"a paste at the end", own, 4003, wxString(1000, 'p'), own},
                 {"a paste in the middle", own, 10, wxString(1000, 'p'), own},
                 {"a key at the start of a full comment", full, 0, "k", full},
                 {"a paste that just fits", own, 10, wxString(997, 'p'),
                  own.Left(10) + wxString(997, 'p') + own.Mid(10)}};
    for (const auto& c : cases) {
        FeedbackDialog dialog(m_frame);
        wxTextCtrl* comment = dialog.getCommentCtrl();
        comment->SetValue(c.before);
        comment->SetInsertionPoint(c.at);
        comment->WriteText(c.inserted);
        pumpFor(20ms);
        // The lengths are compared first because a failure then prints two numbers; the whole
        // texts are compared as a plain condition, which keeps thousands of characters out of the
        // report.
        EXPECT_EQ(comment->GetValue().length(), c.after.length()) << c.what;
        EXPECT_TRUE(comment->GetValue() == c.after) << c.what;
        // Equal texts mark the refused cases. An accepted paste moves the caret, so it is left
        // out.
        if (c.after == c.before) {
            EXPECT_EQ(comment->GetInsertionPoint(), c.at) << c.what << ": the caret where the change began";
        }
    }
}
