// Names that the writers of this process are about to write. Several inputs
// of a run are processed at once, and a name chosen by looking at the disk
// alone could be chosen twice before either file exists: a writer claims its
// name first and holds it until its file is in place.
#pragma once

#include <string>

class PathClaim
{
public:
    PathClaim() = default;
    ~PathClaim() { release(); }
    PathClaim(PathClaim&& other) noexcept;
    PathClaim& operator=(PathClaim&& other) noexcept;
    PathClaim(const PathClaim&) = delete;
    PathClaim& operator=(const PathClaim&) = delete;

    // The path for a writer that must not replace a file: held unless it
    // exists or another writer holds it.
    static PathClaim claimNew(const std::string& path);
    // The pattern with each "[seq]" replaced by the first number from start
    // whose name neither exists nor is held by another writer.
    static PathClaim claimSequence(const std::string& pattern, long start);

    bool isHeld() const { return !m_path.empty(); }
    // Empty when nothing is held.
    const std::string& path() const { return m_path; }
    void release();

private:
    explicit PathClaim(std::string path) : m_path(std::move(path)) {}

    std::string m_path;
};
