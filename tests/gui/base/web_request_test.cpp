// SPDX-License-Identifier: GPL-3.0-or-later
// The web layer against a real HTTP server on 127.0.0.1: what counts as a
// reply, the redirect, size and time limits, and a cancel from another
// thread.
#include <chrono>
#include <future>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "gui/base/WebRequest.h"
#include "support/http_test_server.h"
#include "support/stalled_lookup.h"

using namespace std::chrono_literals;

namespace {

// The cases below fill it in the order status, body, redirect target and whether the server stalls
// instead of answering.
typedef HttpTestServer::Reply Reply;

// A server whose path /hop/N redirects to /hop/N-1 and answers "end" at /hop/0.
HttpTestServer::Handler hops()
{
    return [](const std::string& target) {
        // The number is what follows the last slash: /hop/3 answers 302 to /hop/2, and so on down
        // to /hop/0. A path that does not end in a number makes stoi throw.
        const int n = std::stoi(target.substr(target.rfind('/') + 1));
        return n == 0 ? Reply{200, "end", "", false} : Reply{302, "", "/hop/" + std::to_string(n - 1), false};
    };
}

} // namespace

TEST(WebRequest, OnlyACompleteSuccessfulReplyWithinTheLimitsCounts)
{
    // Exactly 64 * 1024 = 65536 bytes, the largest body accepted under the default limits; the
    // case with one more byte, 65537, must fail as a whole and not come back cut short.
    const std::string big(64 * 1024, 'x');
    const struct
    {
        const char* what;
        Reply reply;
        bool ok;
    } cases[] = {{"a body", {200, "1.2.0", "", false}, true},
                 {"an empty body", {200, "", "", false}, true},
                 {"another success status", {203, "fine", "", false}, true},
                 {"the largest body", {200, big, "", false}, true},
                 {"a byte more", {200, big + "x", "", false}, false},
                 {"not found", {404, "1.2.0", "", false}, false},
                 {"unavailable", {503, "1.2.0", "", false}, false},
                 {"a redirect to a file", {302, "", "file:///etc/hostname", false}, false}};
    for (const auto& c : cases) {
        HttpTestServer server([&c](const std::string&) { return c.reply; });
        // A marker that shows whether webGet wrote to the body: a refused reply must leave it as
        // it was, while an accepted empty one must clear it.
        std::string body = "untouched";
        EXPECT_EQ(webGet(server.baseUrl() + "app-out/recent-version", body), c.ok) << c.what;
        EXPECT_EQ(body, c.ok ? c.reply.body : "untouched") << c.what;
    }
}

TEST(WebRequest, RedirectsAreFollowedUpToFive)
{
    HttpTestServer server(hops());
    std::string body;
    EXPECT_TRUE(webGet(server.baseUrl() + "hop/5", body));
    EXPECT_EQ(body, "end");
    // The first request and five redirects: /hop/5, 4, 3, 2, 1 and 0.
    EXPECT_EQ(server.requestCount(), 6u);

    EXPECT_FALSE(webGet(server.baseUrl() + "hop/6", body));

    // A server of its own, so that its count starts at zero. The endless redirect is given up
    // after the same 1 + 5 = 6 requests.
    HttpTestServer loop([](const std::string&) { return Reply{301, "", "/again", false}; });
    EXPECT_FALSE(webGet(loop.baseUrl() + "again", body));
    EXPECT_EQ(loop.requestCount(), 6u);
}

TEST(WebRequest, AStalledServerEndsByTheTimeOut)
{
    HttpTestServer server([](const std::string&) { return Reply{200, "", "", true}; });
    WebLimits limits;
    // Only the total time is shortened; the other limits keep their defaults.
    limits.totalTimeoutMs = 300;
    std::string body = "untouched";
    EXPECT_FALSE(webGet(server.baseUrl() + "app-out/recent-version", body, limits));
    EXPECT_EQ(body, "untouched");
    // Waited for rather than read once, as the server may notice the closed connection only after
    // webGet has returned.
    EXPECT_TRUE(server.waitFor([](const HttpTestServer& s) { return s.abandonedStalls() == 1; }));
}

// With the real time-out of 30 s, only the cancel can end the wait soon.
TEST(WebRequest, ACancelEndsAStalledRequestAtOnceAndRefusesLaterOnes)
{
    HttpTestServer server([](const std::string&) { return Reply{200, "", "", true}; });
    // Declared before the future, whose destructor waits for the thread: the object the thread
    // points to is then still there if the test ends early.
    WebCancel cancel;
    std::future<bool> request = std::async(std::launch::async, [&] {
        std::string body;
        return webGet(server.baseUrl() + "app-out/recent-version", body, WebLimits(), &cancel);
    });
    // The request must have reached the server before the cancel, or the test would only show that
    // a cancelled request is not begun.
    ASSERT_TRUE(server.waitFor([](const HttpTestServer& s) { return s.requestCount() == 1; }));
    cancel.cancel();
    ASSERT_EQ(request.wait_for(60s), std::future_status::ready);
    EXPECT_FALSE(request.get());
    EXPECT_TRUE(server.waitFor([](const HttpTestServer& s) { return s.abandonedStalls() == 1; }));

    std::string body;
    // The cancel is lasting: the same object refuses a new request before it is sent, so the
    // server's count stays at 1.
    EXPECT_FALSE(webGet(server.baseUrl() + "app-out/recent-version", body, WebLimits(), &cancel));
    EXPECT_EQ(server.requestCount(), 1u);
}

// The name lookup runs on a thread of the library, which used to be waited
// for whatever the time-outs said: a stalled lookup held the request, and the
// cancel of the exit, for as long as it stalled.
TEST(WebRequest, AStalledNameLookupEndsByTheConnectTimeOutOrACancel)
{
    // Only this case shortens the connect time-out. The cancelled one keeps the default limits, so
    // that it is the cancel that ends it.
    WebLimits quick;
    quick.connectTimeoutMs = 300;
    const struct
    {
        const char* what;
        WebLimits limits;
        bool cancelled;
    } cases[] = {{"the connect time-out", quick, false}, {"a cancel", WebLimits(), true}};
    for (const auto& c : cases) {
        WebCancel cancel;
        std::future<bool> request;
        // Declared after the request: on a failure the lookup ends first.
        StalledLookup stall;
        request = std::async(std::launch::async, [&] {
            std::string body;
            return webGet(std::string("http://") + stalledLookupHost + ":9/app-out/recent-version", body, c.limits,
                          &cancel);
        });
        const auto begun = std::chrono::steady_clock::now();
        // Polls until the lookup has really begun, for at most 60 s, so that a cancel meets a
        // lookup under way and not a request that has yet to start.
        while (stall.started() == 0 && std::chrono::steady_clock::now() - begun < 60s) {
            std::this_thread::sleep_for(5ms);
        }
        ASSERT_EQ(stall.started(), 1) << c.what;
        if (c.cancelled) {
            cancel.cancel();
        }
        ASSERT_EQ(request.wait_for(60s), std::future_status::ready) << c.what;
        EXPECT_FALSE(request.get()) << c.what;
    }
}

TEST(WebRequest, QueryValuesArePercentEncoded)
{
    // A space becomes %20, not a plus sign. An empty value keeps its name and equals sign, and the
    // marks - . _ ~ stay as they are.
    EXPECT_EQ(webQuery({{"a", "1.0"}, {"b", "Linux 6.1 (x86_64)"}, {"c", "a&b=c?d/e"}, {"d", ""}, {"e", "-._~"}}),
              "?a=1.0&b=Linux%206.1%20%28x86_64%29&c=a%26b%3Dc%3Fd%2Fe&d=&e=-._~");
    // The encoding goes byte by byte: the accented letter is two bytes in UTF-8 and gives %C3%A9.
    // A plus sign must become %2B, as many servers read a bare one as a space.
    EXPECT_EQ(webQuery({{"comment", "caf\xc3\xa9\n+%"}}), "?comment=caf%C3%A9%0A%2B%25");
    EXPECT_EQ(webQuery({}), "");
}

TEST(WebRequest, AVersionIsDottedDigitsOnly)
{
    // The text must match as a whole, so even a line end after a good version is refused. The last
    // case is 33 digits: a plain number such as 2 is valid, so this one fails for its size.
    const struct
    {
        const char* text;
        bool valid;
    } cases[] = {{"1.2.0", true},  {"2", true},       {"10.0.12", true}, {"", false},
                 {"1.2.0\n", false}, {"1.2\r", false}, {" 1.2", false},  {"1..2", false},
                 {".1", false},    {"1.", false},     {"1.2a", false},   {"<html>1.2</html>", false},
                 {"123456789012345678901234567890123", false}};
    for (const auto& c : cases) {
        EXPECT_EQ(isVersionText(c.text), c.valid) << c.text;
    }
}
