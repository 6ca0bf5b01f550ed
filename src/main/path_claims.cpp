#include "main/path_claims.h"

#include <algorithm>

#include "main/platform.h"
#include "main/utils.h"

namespace {

std::mutex claimsLock;
// Notified whenever a claim ends.
std::condition_variable claimsReleased;

// The writer of each held path.
std::map<std::string, RunWriter>& heldPaths()
{
    static std::map<std::string, RunWriter> held;
    return held;
}

} // namespace

const std::string sequenceMark("\0seq\0", 5);

bool isNumberedPattern(const std::string& pattern)
{
    return pattern.find(sequenceMark) != std::string::npos;
}

std::string numberedPath(const std::string& pattern, long k)
{
    std::string path = pattern;
    replaceAll(path, sequenceMark, std::to_string(k));
    return path;
}

bool PathClaim::writtenForAnother(const std::string& path, const RunWriter& writer)
{
    if (writer.names == nullptr) {
        return false;
    }
    const auto written = writer.names->m_written.find(path);
    return written != writer.names->m_written.end() && written->second != writer.input;
}

PathClaim::Refusal PathClaim::newPathRefusal(const std::string& path, const RunWriter& writer)
{
    if (heldPaths().count(path) != 0 || pathExists(path)) {
        return Exists;
    }
    return writtenForAnother(path, writer) ? WrittenForAnother : NotRefused;
}

NameTurns::NameTurns(size_t count) : m_passed(count, 0)
{
}

void NameTurns::await(size_t i)
{
    std::unique_lock<std::mutex> lock(m_lock);
    m_changed.wait(lock, [&] { return m_first >= std::min(i, m_passed.size()); });
}

void NameTurns::pass(size_t i)
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (i >= m_passed.size() || m_passed[i] != 0) {
        return;
    }
    m_passed[i] = 1;
    while (m_first < m_passed.size() && m_passed[m_first] != 0) {
        ++m_first;
    }
    m_changed.notify_all();
}

PathClaim::PathClaim(PathClaim&& other) noexcept
    : m_path(std::move(other.m_path)), m_writer(std::move(other.m_writer)), m_refusal(other.m_refusal)
{
    other.m_path.clear();
}

PathClaim& PathClaim::operator=(PathClaim&& other) noexcept
{
    if (this != &other) {
        release();
        m_path = std::move(other.m_path);
        m_writer = std::move(other.m_writer);
        m_refusal = other.m_refusal;
        other.m_path.clear();
    }
    return *this;
}

PathClaim PathClaim::claimNew(const std::string& path, const RunWriter& writer)
{
    std::lock_guard<std::mutex> lock(claimsLock);
    if (path.empty()) {
        return PathClaim(Exists);
    }
    const Refusal refusal = newPathRefusal(path, writer);
    if (refusal != NotRefused) {
        return PathClaim(refusal);
    }
    heldPaths()[path] = writer;
    return PathClaim(path, writer);
}

PathClaim PathClaim::claimSequence(const std::string& pattern, long start, const RunWriter& writer)
{
    if (!isNumberedPattern(pattern)) {
        return claimNew(pattern, writer);
    }
    std::lock_guard<std::mutex> lock(claimsLock);
    for (long k = start;; ++k) {
        const std::string path = numberedPath(pattern, k);
        if (newPathRefusal(path, writer) == NotRefused) {
            heldPaths()[path] = writer;
            return PathClaim(path, writer);
        }
    }
}

PathClaim PathClaim::claimReplacing(const std::string& path, const RunWriter& writer)
{
    std::unique_lock<std::mutex> lock(claimsLock);
    if (path.empty()) {
        return PathClaim(Exists);
    }
    for (;;) {
        if (writtenForAnother(path, writer)) {
            return PathClaim(WrittenForAnother);
        }
        const auto held = heldPaths().find(path);
        if (held == heldPaths().end()) {
            break;
        }
        // A writer of the same run holds it only for another input: waiting
        // for a claim of one's own would never end.
        if (writer.names != nullptr && held->second.names == writer.names) {
            return PathClaim(held->second.input != writer.input ? WrittenForAnother : Exists);
        }
        claimsReleased.wait(lock);
    }
    heldPaths()[path] = writer;
    return PathClaim(path, writer);
}

void PathClaim::keep()
{
    end(true);
}

void PathClaim::release()
{
    end(false);
}

void PathClaim::end(bool written)
{
    if (m_path.empty()) {
        return;
    }
    std::lock_guard<std::mutex> lock(claimsLock);
    if (written && m_writer.names != nullptr) {
        m_writer.names->m_written[m_path] = m_writer.input;
    }
    heldPaths().erase(m_path);
    m_path.clear();
    claimsReleased.notify_all();
}
