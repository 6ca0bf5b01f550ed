#include "main/path_claims.h"

#include <mutex>
#include <set>

#include "main/platform.h"
#include "main/utils.h"

namespace {

std::mutex claimsLock;
std::set<std::string>& heldPaths()
{
    static std::set<std::string> held;
    return held;
}

// Under the lock.
bool isFree(const std::string& path)
{
    return heldPaths().count(path) == 0 && !pathExists(path);
}

} // namespace

PathClaim::PathClaim(PathClaim&& other) noexcept : m_path(std::move(other.m_path))
{
    other.m_path.clear();
}

PathClaim& PathClaim::operator=(PathClaim&& other) noexcept
{
    if (this != &other) {
        release();
        m_path = std::move(other.m_path);
        other.m_path.clear();
    }
    return *this;
}

PathClaim PathClaim::claimNew(const std::string& path)
{
    std::lock_guard<std::mutex> lock(claimsLock);
    if (path.empty() || !isFree(path)) {
        return PathClaim();
    }
    heldPaths().insert(path);
    return PathClaim(path);
}

PathClaim PathClaim::claimSequence(const std::string& pattern, long start)
{
    if (pattern.find("[seq]") == std::string::npos) {
        return claimNew(pattern);
    }
    std::lock_guard<std::mutex> lock(claimsLock);
    for (long k = start;; ++k) {
        std::string path = pattern;
        replaceAll(path, "[seq]", std::to_string(k));
        if (isFree(path)) {
            heldPaths().insert(path);
            return PathClaim(path);
        }
    }
}

void PathClaim::release()
{
    if (m_path.empty()) {
        return;
    }
    std::lock_guard<std::mutex> lock(claimsLock);
    heldPaths().erase(m_path);
    m_path.clear();
}
