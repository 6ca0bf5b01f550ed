// SPDX-License-Identifier: GPL-3.0-or-later
// The program's requests to its web service: one HTTP GET at a time over
// libcurl, bounded in time (the name lookup included), redirects and reply
// size, that another thread can cancel at once. No window is involved; the
// callers decide on which thread a request runs.
#pragma once

#include <cstddef>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

struct WebLimits
{
    long connectTimeoutMs = 10000;
    long totalTimeoutMs = 30000;
    long maxRedirects = 5;
    size_t maxReplyBytes = 64 * 1024;
};

// Ends the requests that carry it, from any thread, and refuses every later
// one: the application cancels its requests once, when it exits.
class WebCancel
{
public:
    void cancel();
    bool isCancelled() const;

private:
    friend class WebTransfer;
    // False when cancelled already; the transfer is woken by a cancel until it leaves.
    bool enter(void* multi);
    void leave(void* multi);

    mutable std::mutex m_mutex;
    bool m_cancelled = false;
    std::vector<void*> m_running;
};

typedef std::vector<std::pair<std::string, std::string>> WebQueryFields;

// Blocks until the GET of the address ends. True, with the reply's body, only
// when the transfer succeeded (redirects followed within the limit, only
// http and https), the status was 2xx and the body stayed within the limit.
bool webGet(const std::string& url, std::string& body, const WebLimits& limits = WebLimits(),
            WebCancel* cancel = nullptr);

// "?key=value&key=value" in the order given, every value percent-encoded
// (all but ASCII letters, digits and "-._~").
std::string webQuery(const WebQueryFields& fields);

// A version text as the service must send it: dot-separated digits such as
// "1.2.0", nothing else (no line break, no markup).
bool isVersionText(const std::string& text);
