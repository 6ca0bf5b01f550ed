// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/base/WebRequest.h"

#include <algorithm>

#include <curl/curl.h>

#include "main/utils.h"

// The cancel is lasting: the flag is not cleared here, so transfers that try to enter later are
// refused as well as the running ones woken.
void WebCancel::cancel()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_cancelled = true;
    // The lock is held through the wake-ups, and leave() needs it too, so a transfer cannot free
    // its multi handle while it is being woken.
    for (void* multi : m_running) {
        curl_multi_wakeup(static_cast<CURLM*>(multi));
    }
}

bool WebCancel::isCancelled() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_cancelled;
}

// The test and the registration share one lock, so a cancel comes either before, and the transfer
// is refused, or after, and finds the handle to wake.
bool WebCancel::enter(void* multi)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_cancelled) {
        return false;
    }
    m_running.push_back(multi);
    return true;
}

void WebCancel::leave(void* multi)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_running.erase(std::remove(m_running.begin(), m_running.end(), multi), m_running.end());
}

// One GET through a multi handle of its own, whose wait a cancel can wake.
class WebTransfer
{
public:
    WebTransfer(const WebLimits& limits, WebCancel* cancel)
        : m_easy(curl_easy_init()), m_multi(curl_multi_init()), m_limit(limits.maxReplyBytes), m_cancel(cancel)
    {
        if (m_easy == nullptr || m_multi == nullptr) {
            return;
        }
        curl_easy_setopt(m_easy, CURLOPT_HTTPGET, 1L);
        curl_easy_setopt(m_easy, CURLOPT_WRITEFUNCTION, &WebTransfer::write);
        curl_easy_setopt(m_easy, CURLOPT_WRITEDATA, this);
        curl_easy_setopt(m_easy, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(m_easy, CURLOPT_MAXREDIRS, limits.maxRedirects);
        curl_easy_setopt(m_easy, CURLOPT_PROTOCOLS_STR, "http,https");
        // Redirects have a protocol list of their own, so both are set to hold the whole chain to
        // http and https.
        curl_easy_setopt(m_easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(m_easy, CURLOPT_CONNECTTIMEOUT_MS, limits.connectTimeoutMs);
        curl_easy_setopt(m_easy, CURLOPT_TIMEOUT_MS, limits.totalTimeoutMs);
        // This turns down a reply whose announced length is too large; write() counts the bytes of
        // one that announces none.
        curl_easy_setopt(m_easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.maxReplyBytes));
        // Signals would reach whichever thread of the program they like.
        curl_easy_setopt(m_easy, CURLOPT_NOSIGNAL, 1L);
        // The name lookup runs on a thread of the library, which it would
        // otherwise wait for when the transfer ends: a lookup that stalls
        // would hold the request past its time-outs, and a cancel with it,
        // for as long as it stalls. Left alone, that thread ends by itself.
        curl_easy_setopt(m_easy, CURLOPT_QUICK_EXIT, 1L);
    }

    ~WebTransfer()
    {
        if (m_multi != nullptr) {
            curl_multi_cleanup(m_multi);
        }
        if (m_easy != nullptr) {
            curl_easy_cleanup(m_easy);
        }
    }

    // A copy would free the same handles twice, and the library holds this object's address for
    // write().
    WebTransfer(const WebTransfer&) = delete;
    WebTransfer& operator=(const WebTransfer&) = delete;

    // The caller's body is assigned only on success and keeps its old content on every failure.
    bool get(const std::string& url, std::string& body)
    {
        if (m_easy == nullptr || m_multi == nullptr ||
            curl_easy_setopt(m_easy, CURLOPT_URL, url.c_str()) != CURLE_OK ||
            curl_multi_add_handle(m_multi, m_easy) != CURLM_OK) {
            return false;
        }
        bool finished = false;
        CURLcode result = CURLE_FAILED_INIT;
        if (m_cancel == nullptr || m_cancel->enter(m_multi)) {
            finished = run(result);
            if (m_cancel != nullptr) {
                m_cancel->leave(m_multi);
            }
        }
        long status = 0;
        curl_easy_getinfo(m_easy, CURLINFO_RESPONSE_CODE, &status);
        curl_multi_remove_handle(m_multi, m_easy);
        // An HTTP error is still a completed transfer for the library: a 404 arrives with
        // CURLE_OK, and only the status range turns it down. A 204 passes with an empty body.
        if (!finished || result != CURLE_OK || m_overflow || status < 200 || status > 299) {
            return false;
        }
        body = m_body;
        return true;
    }

private:
    // Drives the transfer until it ends (true, with its result) or is cancelled.
    bool run(CURLcode& result)
    {
        // A cancel that falls between this test and the poll is not lost: the wake-up makes the
        // next poll return at once, and the test then sees the flag.
        while (!m_cancel || !m_cancel->isCancelled()) {
            int running = 0;
            if (curl_multi_perform(m_multi, &running) != CURLM_OK) {
                return false;
            }
            int queued = 0;
            while (CURLMsg* message = curl_multi_info_read(m_multi, &queued)) {
                // The multi handle carries a single transfer, so the first completion message is
                // the one awaited.
                if (message->msg == CURLMSG_DONE) {
                    result = message->data.result;
                    return true;
                }
            }
            // Nothing is running and no result came, so waiting on would never end.
            if (running == 0) {
                return false;
            }
            // The library's own time-outs end the wait; a cancel wakes it.
            if (curl_multi_poll(m_multi, nullptr, 0, 1000, nullptr) != CURLM_OK) {
                return false;
            }
        }
        return false;
    }

    static size_t write(char* data, size_t size, size_t count, void* user)
    {
        WebTransfer* transfer = static_cast<WebTransfer*>(user);
        const size_t bytes = size * count;
        // The stored body never exceeds the limit, so this subtraction cannot wrap, as adding the
        // sizes could. With a limit of 1000 and 900 bytes held, 100 more pass and 101 do not.
        if (bytes > transfer->m_limit - transfer->m_body.size()) {
            transfer->m_overflow = true;
            // Taking fewer bytes than were offered makes the library abort the transfer with a
            // write error.
            return 0;
        }
        transfer->m_body.append(data, bytes);
        return bytes;
    }

    CURL* m_easy;
    CURLM* m_multi;
    size_t m_limit;
    WebCancel* m_cancel;
    std::string m_body;
    bool m_overflow = false;
};

bool webGet(const std::string& url, std::string& body, const WebLimits& limits, WebCancel* cancel)
{
    WebTransfer transfer(limits, cancel);
    return transfer.get(url, body);
}

// Fields a=1 and b=2 give "?a=1&b=2", and no fields give an empty string. Only the values are
// encoded, so the names must already be fit for a URL.
std::string webQuery(const WebQueryFields& fields)
{
    std::string query;
    for (const auto& field : fields) {
        query += query.empty() ? '?' : '&';
        query += field.first;
        query += '=';
        query += urlEncode(field.second);
    }
    return query;
}

bool isVersionText(const std::string& text)
{
    if (text.empty() || text.size() > 32 || text.back() == '.') {
        return false;
    }
    // Starting as if after a dot refuses a leading one by the same test as a doubled one: "1.10.2"
    // passes, ".5" and "1..2" fail here, and "1." failed above.
    char previous = '.';
    for (const char c : text) {
        if (c == '.' ? previous == '.' : (c < '0' || c > '9')) {
            return false;
        }
        previous = c;
    }
    return true;
}
