// SPDX-License-Identifier: GPL-3.0-or-later
// The update check against a real HTTP server on 127.0.0.1: what the service
// is asked, which replies lead to an offer, what "Skip this update" keeps
// quiet, and that neither a closed window nor the exit waits for or receives
// a late reply.
#include <atomic>
#include <chrono>
#include <filesystem>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <wx/platinfo.h>
#include <wx/weakref.h>

#include "gui/documents/RecoveryFile.h"
#include "gui/documents/WorkspaceDocument.h"
#include "support/app_test_support.h"
#include "support/http_test_server.h"
#include "support/stalled_lookup.h"

using namespace std::chrono_literals;

namespace {

typedef HttpTestServer::Reply Reply;

// A main window whose web service is the test's server; the reply is the
// test's to choose.
class UpdateCheckTest : public testing::Test
{
protected:
    // The handler reaches the reply, its mutex and both flags through this, so they are declared
    // before the server: they exist before it starts and outlast it.
    UpdateCheckTest() : m_server([this](const std::string& target) { return answer(target); })
    {
        m_oldBaseUrl = wxConfigBase::Get()->Read("/Web/BaseUrl", wxString());
        wxConfigBase::Get()->Write("/Web/BaseUrl", fromUtf8(m_server.baseUrl()));
        // A version skipped in an earlier test would silence the automatic offers of this one.
        wxConfigBase::Get()->DeleteEntry("/UpdateVersionSeen");
        m_frame = wxGetApp().getOrCreateMainFrame();
    }
    ~UpdateCheckTest() override
    {
        // Ends a wait in answer() that a test left early; otherwise that request could hold on
        // until its own limit.
        m_release = true;
        wxConfigBase::Get()->Write("/Web/BaseUrl", m_oldBaseUrl);
        wxConfigBase::Get()->DeleteEntry("/UpdateVersionSeen");
    }

    // The server calls this while the test goes on, hence the mutex around the reply and the
    // atomic flags. The target of the redirect case, "/to/the/new/place", gets 1.2.0 whatever
    // reply is set; other targets get the reply set by the test.
    Reply answer(const std::string& target)
    {
        if (target.compare(0, 3, "/to") == 0) {
            return {200, "1.2.0", "", false};
        }
        // A reply that comes only once the test lets it.
        if (m_hold) {
            // 3000 rounds of 10 ms bound the wait to about 30 s, so a test that fails to release
            // it cannot block the server for good.
            for (int i = 0; i < 3000 && !m_release; ++i) {
                std::this_thread::sleep_for(10ms);
            }
        }
        // Locked only after the wait, so reply() is not blocked while a request is held.
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_reply;
    }
    void reply(const Reply& reply)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_reply = reply;
    }

    // The automatic check of the window, until its worker has ended and its
    // result had the chance to arrive.
    void automaticCheck(MainFrame* frame)
    {
        // Returns at once with the work left to a worker, so the test has to pump events until no
        // worker runs, then a little longer for a result queued at the very end.
        frame->startUpdateCheck();
        EXPECT_TRUE(pumpUntil([] { return wxGetApp().webWorkersRunning() == 0; }, 30s));
        pumpFor(30ms);
    }

    std::vector<wxString> captions() const
    {
        std::vector<wxString> list;
        for (const ShownMessage& message : m_answers.shown()) {
            list.push_back(message.caption);
        }
        return list;
    }

    FramesCleanup m_cleanup;
    MessageBoxAnswers m_answers;
    TempDir m_dir;
    std::mutex m_mutex;
    Reply m_reply;
    std::atomic<bool> m_hold{false};
    std::atomic<bool> m_release{false};
    HttpTestServer m_server;
    wxString m_oldBaseUrl;
    MainFrame* m_frame = nullptr;
};

} // namespace

TEST_F(UpdateCheckTest, OnlyAValidNewerVersionIsOfferedAndTheSameOneIsConfirmed)
{
    const struct
    {
        const char* what;
        Reply reply;
        // The caption of the box expected, or null where the check has to end without any box.
        const char* caption;
    } cases[] = {{"a newer version", {200, "1.2.0", "", false}, "New update available"},
                 {"the same version", {200, "1.0", "", false}, "No updates available"},
                 {"an older version", {200, "0.9.9", "", false}, "No updates available"},
                 {"an empty reply", {200, "", "", false}, nullptr},
                 {"a line break", {200, "1.2.0\n", "", false}, nullptr},
                 {"a page of HTML", {200, "<html><body>1.2.0</body></html>", "", false}, nullptr},
                 {"a redirect", {302, "", "/to/the/new/place", false}, "New update available"},
                 {"a redirect loop", {302, "", "/app-out/recent-version", false}, nullptr},
                 {"unavailable", {503, "1.2.0", "", false}, nullptr}};
    for (const auto& c : cases) {
        reply(c.reply);
        const size_t before = m_answers.shown().size();
        const bool offer = c.caption != nullptr && std::string(c.caption) == "New update available";
        // Only an offer gets a queued answer; the plain notice and the silent cases run without
        // one.
        if (offer) {
            m_answers.queueAnswer(wxID_CANCEL);
        }
        // No pumping follows: the box has been shown and answered by the time the manual check
        // returns.
        m_frame->checkForUpdate();
        const std::vector<ShownMessage>& shown = m_answers.shown();
        if (c.caption == nullptr) {
            EXPECT_EQ(shown.size(), before) << c.what;
            continue;
        }
        ASSERT_EQ(shown.size(), before + 1) << c.what;
        EXPECT_EQ(shown.back().caption, c.caption) << c.what;
        if (offer) {
            EXPECT_NE(shown.back().message.find("(v1.2.0)"), wxString::npos) << c.what;
        } else {
            EXPECT_EQ(shown.back().message, "You're using the most recent version of Quorin (v1.0).") << c.what;
        }
    }
}

TEST_F(UpdateCheckTest, TheRequestCarriesItsFieldsInOrderAndEscaped)
{
    reply({200, "1.0", "", false});
    // The automatic check goes first and the manual one second; the expected value of "stat" below
    // depends on this order.
    automaticCheck(m_frame);
    m_frame->checkForUpdate();
    const std::vector<std::string> targets = m_server.targets();
    ASSERT_EQ(targets.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        // 24 is the length of the path including its question mark, so the whole prefix is
        // compared.
        EXPECT_EQ(targets[i].compare(0, 24, "/app-out/recent-version?"), 0) << targets[i];
        const auto fields = queryFields(targets[i]);
        EXPECT_EQ(queryKeys(targets[i]),
                  (std::vector<std::string>{"version", "token", "arch", "os_id_name", "os_family_name", "os_version",
                                            "os_description", "locale_iso", "stat"}));
        // Stops the test before the indexes up to 8 could reach past the end. The values of
        // os_version (5) and locale_iso (7) are left open; only their keys are checked.
        ASSERT_EQ(fields.size(), 9u);
        EXPECT_EQ(fields[0].second, "1.0");
        EXPECT_EQ(fields[1].second, wxGetApp().getInstallationId());
        EXPECT_EQ(fields[2].second, "64 bit");
        EXPECT_EQ(fields[3].second, "Linux");
        EXPECT_EQ(fields[4].second, fields[3].second);
        EXPECT_EQ(fields[6].second, toUtf8(wxGetOsDescription()));
        // "stat" tells the two kinds of check apart: 1 for the automatic one, 0 for the manual
        // one.
        EXPECT_EQ(fields[8].second, i == 0 ? "1" : "0");
    }
    // The blanks of the system's description travel escaped.
    EXPECT_EQ(targets[0].find(' '), std::string::npos);
    EXPECT_NE(targets[0].find("os_description=Linux%20"), std::string::npos) << targets[0];
}

TEST_F(UpdateCheckTest, ASkippedVersionIsOfferedAutomaticallyNoMoreButByHandStill)
{
    reply({200, "1.2.0", "", false});
    // wxID_NO is the answer that skips the version: in an automatic check it stores 1.2.0 under
    // "/UpdateVersionSeen".
    m_answers.queueAnswer(wxID_NO);
    automaticCheck(m_frame);
    EXPECT_EQ(captions(), (std::vector<wxString>{"New update available"}));
    EXPECT_EQ(wxConfigBase::Get()->Read("/UpdateVersionSeen", wxString()), "1.2.0");

    automaticCheck(m_frame);
    // Still the one box of the first check: the reply equals the stored version, so nothing is
    // offered.
    EXPECT_EQ(m_answers.shown().size(), 1u);

    m_answers.queueAnswer(wxID_CANCEL);
    m_frame->checkForUpdate();
    EXPECT_EQ(m_answers.shown().size(), 2u);

    // 1.2.1 differs from the stored 1.2.0, so the automatic check offers again. Cancel stores
    // nothing: the entry still reads 1.2.0 at the end.
    reply({200, "1.2.1", "", false});
    m_answers.queueAnswer(wxID_CANCEL);
    automaticCheck(m_frame);
    EXPECT_EQ(m_answers.shown().size(), 3u);

    // Skipped after the manual check, nothing is kept.
    m_answers.queueAnswer(wxID_NO);
    m_frame->checkForUpdate();
    EXPECT_EQ(m_answers.shown().size(), 4u);
    EXPECT_EQ(wxConfigBase::Get()->Read("/UpdateVersionSeen", wxString()), "1.2.0");
}

TEST_F(UpdateCheckTest, UpdateNowOpensTheUpdatePageForTheOfferedVersion)
{
    FakeOpener opener(m_dir);
    reply({200, "1.2.0", "", false});
    m_answers.queueAnswer(wxID_YES);
    // The address carries the offered 1.2.0, not the running 1.0. The base URL already ends in a
    // slash, so the path is appended without one.
    EXPECT_EQ(opener.nextCall([this] { m_frame->checkForUpdate(); }),
              m_server.baseUrl() + "app-out/update?oldversion=1.2.0\n");
}

// A restored session is all there is of that run: it brings no update check.
TEST_F(UpdateCheckTest, TheFirstWindowAfterTheSplashChecksOnceAutomaticallyUnlessASessionIsRestored)
{
    reply({200, "1.0", "", false});
    for (bool restore : {false, true}) {
        // Starts each round without a session, so that only the one written below can be restored.
        std::filesystem::remove_all(RecoveryFile::folderPath());
        if (restore) {
            MainFrame* frame = wxGetApp().getOrCreateMainFrame();
            // The photo gives the session some content, so the window restored from it can be told
            // from an empty one.
            frame->addImages(pathArray({writePhoto(m_dir, "a.png")}));
            WorkspaceDocument document;
            ASSERT_TRUE(frame->buildWorkspaceDocument(document, ""));
            ASSERT_TRUE(RecoveryFile::createFolder());
            ASSERT_TRUE(RecoveryFile::write(document, RecoveryFile::folderPath() + "/-201-4000-1-1.quorinrecovery"));
            m_answers.queueAnswer(wxID_OK);
        }
        // Leaves onSplashClosed to bring up the one window counted below. The fixture's m_frame
        // goes too, so this test must not use it from here on.
        for (MainFrame* frame : wxGetApp().getFrames()) {
            delete frame;
        }
        // Requests add up over both rounds, so each round compares with the count at its own
        // start.
        const size_t before = m_server.requestCount();
        wxCloseEvent closed(wxEVT_CLOSE_WINDOW);
        wxGetApp().onSplashClosed(closed);
        ASSERT_EQ(wxGetApp().getFrames().size(), 1u) << restore;
        if (restore) {
            // Its worker would still run or would have asked already.
            EXPECT_EQ(wxGetApp().webWorkersRunning(), 0);
            EXPECT_EQ(m_server.requestCount(), before);
            // The window holds the restored session and is not a fresh one, so the missing request
            // is due to the restore.
            EXPECT_TRUE(wxGetApp().getFrames()[0]->isModified());
            continue;
        }
        ASSERT_TRUE(m_server.waitFor([before](const HttpTestServer& s) { return s.requestCount() == before + 1; }));
        EXPECT_EQ(queryFields(m_server.targets().back()).back(), std::make_pair(std::string("stat"), std::string("1")));
        // A worker left over from this round would spoil the check for zero workers in the next
        // one.
        EXPECT_TRUE(pumpUntil([] { return wxGetApp().webWorkersRunning() == 0; }, 30s));
    }
    std::filesystem::remove_all(RecoveryFile::folderPath());
}

TEST_F(UpdateCheckTest, AReplyForAClosedWindowIsDropped)
{
    // Set before the check starts, so the reply cannot arrive while the window is still open.
    m_hold = true;
    reply({200, "1.2.0", "", false});
    MainFrame* other = wxGetApp().getOrCreateMainFrame();
    // With a photo in it this window no longer counts as empty, so the next call creates another
    // one. It also stays open when the second is closed.
    other->addImages(pathArray({writePhoto(m_dir, "a.png")}));
    MainFrame* second = wxGetApp().getOrCreateMainFrame();
    ASSERT_NE(second, other);
    wxWeakRef<MainFrame> gone(second);
    second->startUpdateCheck();
    // The request has to be under way before the window closes; otherwise there would be no late
    // reply to drop.
    ASSERT_TRUE(m_server.waitFor([](const HttpTestServer& s) { return s.requestCount() == 1; }));
    // A forced close cannot be vetoed. The reply is released only after the window is really
    // deleted, so it is certain to come too late.
    second->Close(true);
    ASSERT_TRUE(pumpUntil([&] { return !gone; }, 5s));
    m_release = true;
    EXPECT_TRUE(pumpUntil([] { return wxGetApp().webWorkersRunning() == 0; }, 30s));
    pumpFor(50ms);
    // The same 1.2.0 would have been offered had the window still been there.
    EXPECT_TRUE(m_answers.shown().empty());
}

// The service's time-out is 30 s: the exit must not wait for it.
TEST_F(UpdateCheckTest, TheExitEndsAStalledCheckAtOnce)
{
    // The last field makes the server stall: it takes the request and does not answer.
    reply({200, "", "", true});
    m_frame->startUpdateCheck();
    ASSERT_TRUE(m_server.waitFor([](const HttpTestServer& s) { return s.requestCount() == 1; }));
    // Runs on another thread so that the wait can be bounded. The main thread pumps no events
    // meanwhile, so stopping must not depend on its event loop.
    std::future<void> stopped = std::async(std::launch::async, [] { wxGetApp().stopWebRequests(); });
    ASSERT_EQ(stopped.wait_for(60s), std::future_status::ready);
    EXPECT_EQ(wxGetApp().webWorkersRunning(), 0);
    EXPECT_TRUE(m_server.waitFor([](const HttpTestServer& s) { return s.abandonedStalls() == 1; }));
    pumpFor(30ms);
    EXPECT_TRUE(m_answers.shown().empty());
}

// A name lookup that stalls is bounded by no time-out of the service: the
// exit must not wait for it either.
TEST_F(UpdateCheckTest, TheExitEndsACheckWhoseNameLookupStallsAtOnce)
{
    // Replaces the server's address set by the fixture, so this check gets no further than looking
    // up the host name. The fixture's destructor puts the old address back.
    wxConfigBase::Get()->Write("/Web/BaseUrl", wxString("http://") + stalledLookupHost + ":9/");
    // Declared before the stall, so it is destroyed after it: the destructor of a future from
    // std::async waits for its task, and on an early return the stall should be gone by then.
    std::future<void> stopped;
    StalledLookup stall;
    m_frame->startUpdateCheck();
    // Stopping before the lookup has begun would not show that a stalled one can be left behind.
    ASSERT_TRUE(pumpUntil([&] { return stall.started() == 1; }, 10s));
    stopped = std::async(std::launch::async, [] { wxGetApp().stopWebRequests(); });
    ASSERT_EQ(stopped.wait_for(60s), std::future_status::ready);
    EXPECT_EQ(wxGetApp().webWorkersRunning(), 0);
    // Gives a result that was queued in spite of the stop the chance to show a box, which the last
    // line rules out.
    pumpFor(30ms);
    EXPECT_TRUE(m_answers.shown().empty());
}

