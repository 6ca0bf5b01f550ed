// SPDX-License-Identifier: GPL-3.0-or-later
// A small HTTP server on 127.0.0.1 for the tests of the web requests: the
// test's handler decides the reply to each GET (a status, a body, a redirect,
// or no answer at all, as a stalled server gives), and the server writes down
// every request target it received. It listens on a port the system picks
// and touches no other address.
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <arpa/inet.h>
#include <cstdlib>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

// The fields of a request target's query in order, their values decoded.
inline std::vector<std::pair<std::string, std::string>> queryFields(const std::string& target)
{
    std::vector<std::pair<std::string, std::string>> fields;
    const size_t start = target.find('?');
    if (start == std::string::npos) {
        return fields;
    }
    const std::string query = target.substr(start + 1) + "&";
    for (size_t from = 0, to = query.find('&'); to != std::string::npos; from = to + 1, to = query.find('&', from)) {
        const std::string field = query.substr(from, to - from);
        const size_t equals = std::min(field.find('='), field.size());
        std::string value;
        for (size_t i = equals + 1; i < field.size(); ++i) {
            if (field[i] == '%' && i + 2 < field.size()) {
                value += static_cast<char>(std::stoi(field.substr(i + 1, 2), nullptr, 16));
                i += 2;
            } else {
                value += field[i];
            }
        }
        fields.emplace_back(field.substr(0, equals), value);
    }
    return fields;
}

// The keys of a request target's query in order.
inline std::vector<std::string> queryKeys(const std::string& target)
{
    std::vector<std::string> keys;
    for (const auto& field : queryFields(target)) {
        keys.push_back(field.first);
    }
    return keys;
}

class HttpTestServer
{
public:
    struct Reply
    {
        int status = 200;
        std::string body;
        // Sent as the Location of a redirect.
        std::string location;
        // The request is read and never answered, until the client gives up
        // or the server stops.
        bool stall = false;
    };
    typedef std::function<Reply(const std::string& target)> Handler;

    explicit HttpTestServer(Handler handler) : m_handler(std::move(handler))
    {
        // A proxy of the environment would carry the requests elsewhere.
        ::setenv("no_proxy", "127.0.0.1", 1);
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        const int on = 1;
        ::setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(m_listener, 16);
        socklen_t length = sizeof address;
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        if (::pipe(m_wake) != 0) {
            m_wake[0] = m_wake[1] = -1;
        }
        m_thread = std::thread([this] { serve(); });
    }

    ~HttpTestServer()
    {
        m_stopping = true;
        // Should the byte not go, the poll's own time-out lets the thread see the flag.
        const char byte = 0;
        const ssize_t written = ::write(m_wake[1], &byte, 1);
        (void)written;
        m_thread.join();
        for (int fd : m_stalled) {
            ::close(fd);
        }
        ::close(m_listener);
        ::close(m_wake[0]);
        ::close(m_wake[1]);
    }

    HttpTestServer(const HttpTestServer&) = delete;
    HttpTestServer& operator=(const HttpTestServer&) = delete;

    int port() const { return m_port; }
    std::string baseUrl() const { return "http://127.0.0.1:" + std::to_string(m_port) + "/"; }

    // The targets ("/app-out/feedback?version=1.0&...") in the order they
    // came, each written down before its handler runs.
    std::vector<std::string> targets() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_targets;
    }
    size_t requestCount() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_targets.size();
    }
    // Stalled requests whose client closed the connection.
    size_t abandonedStalls() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_abandoned;
    }
    // Waits, at most the bound, until the condition on the server holds.
    bool waitFor(const std::function<bool(const HttpTestServer&)>& condition,
                 std::chrono::milliseconds bound = std::chrono::seconds(30)) const
    {
        const auto deadline = std::chrono::steady_clock::now() + bound;
        while (!condition(*this)) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            std::unique_lock<std::mutex> lock(m_mutex);
            m_changed.wait_for(lock, std::chrono::milliseconds(20));
        }
        return true;
    }

private:
    void serve()
    {
        while (!m_stopping) {
            std::vector<pollfd> fds = {{m_wake[0], POLLIN, 0}, {m_listener, POLLIN, 0}};
            for (int fd : m_stalled) {
                fds.push_back({fd, POLLIN, 0});
            }
            if (::poll(fds.data(), fds.size(), 1000) < 0) {
                continue;
            }
            if (fds[0].revents != 0) {
                return;
            }
            for (size_t i = 2; i < fds.size(); ++i) {
                char byte;
                if (fds[i].revents != 0 && ::recv(fds[i].fd, &byte, 1, MSG_DONTWAIT) <= 0) {
                    ::close(fds[i].fd);
                    m_stalled.erase(std::find(m_stalled.begin(), m_stalled.end(), fds[i].fd));
                    std::lock_guard<std::mutex> lock(m_mutex);
                    ++m_abandoned;
                    m_changed.notify_all();
                }
            }
            if (fds[1].revents != 0) {
                const int client = ::accept(m_listener, nullptr, nullptr);
                if (client >= 0) {
                    answer(client);
                }
            }
        }
    }

    void answer(int client)
    {
        const std::string request = readRequest(client);
        const size_t start = request.find(' ');
        const size_t end = request.find(' ', start + 1);
        const std::string target =
            start == std::string::npos || end == std::string::npos ? std::string() : request.substr(start + 1, end - start - 1);
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_targets.push_back(target);
            m_changed.notify_all();
        }
        const Reply reply = m_handler(target);
        if (reply.stall) {
            m_stalled.push_back(client);
            return;
        }
        std::string text = "HTTP/1.1 " + std::to_string(reply.status) + " Test\r\nContent-Length: " +
                           std::to_string(reply.body.size()) + "\r\nConnection: close\r\n";
        if (!reply.location.empty()) {
            text += "Location: " + reply.location + "\r\n";
        }
        text += "\r\n" + reply.body;
        for (size_t sent = 0; sent < text.size();) {
            const ssize_t n = ::send(client, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) {
                break;
            }
            sent += static_cast<size_t>(n);
        }
        ::close(client);
    }

    // The request's head, read until its blank line (or a second of silence).
    static std::string readRequest(int client)
    {
        std::string request;
        char buffer[4096];
        while (request.find("\r\n\r\n") == std::string::npos) {
            pollfd fd{client, POLLIN, 0};
            if (::poll(&fd, 1, 1000) <= 0) {
                break;
            }
            const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
            if (n <= 0) {
                break;
            }
            request.append(buffer, static_cast<size_t>(n));
        }
        return request;
    }

    Handler m_handler;
    int m_listener = -1;
    int m_port = 0;
    int m_wake[2] = {-1, -1};
    std::atomic<bool> m_stopping{false};
    std::vector<int> m_stalled;
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    std::vector<std::string> m_targets;
    size_t m_abandoned = 0;
    std::thread m_thread;
};
