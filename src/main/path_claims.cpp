// SPDX-License-Identifier: GPL-3.0-or-later
#include "main/path_claims.h"

#include <algorithm>
#include <tuple>

#include "main/platform.h"
#include "main/utils.h"

namespace {

std::mutex claimsLock;
// Notified whenever a claim ends.
std::condition_variable claimsReleased;

// The writer of each held path, by its key.
std::map<std::string, RunWriter>& heldPaths()
{
    static std::map<std::string, RunWriter> held;
    return held;
}

// The runs that exist, whose files no clean-up may take.
std::set<const RunNames*>& liveRuns()
{
    static std::set<const RunNames*> runs;
    return runs;
}

// The path with the folders that exist resolved (links, "..") and the rest
// as written: one text for every way of naming a file that is or will be
// there. The last name is kept, since a rename onto it replaces that name.
std::string resolvedFolders(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return path;
    }
    std::string folder = slash == 0 ? std::string("/") : path.substr(0, slash);
    std::string rest = path.substr(slash);
    for (;;) {
        const std::string real = realPath(folder);
        if (!real.empty()) {
            return real == "/" ? rest : real + rest;
        }
        const size_t up = folder.rfind('/');
        if (up == std::string::npos || folder == "/") {
            return path;
        }
        rest = folder.substr(up) + rest;
        folder = up == 0 ? std::string("/") : folder.substr(0, up);
    }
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

bool RunNames::FileKey::operator<(const FileKey& other) const
{
    return std::tie(device, inode, born) < std::tie(other.device, other.inode, other.born);
}

bool RunNames::FileKey::operator==(const FileKey& other) const
{
    return device == other.device && inode == other.inode && born == other.born;
}

bool RunNames::keyOf(const FileIdentity& identity, FileKey& key)
{
    if (identity.empty()) {
        return false;
    }
    key = {identity.device, identity.inode, identity.bornNanoseconds};
    return true;
}

RunNames::RunNames()
{
    std::lock_guard<std::mutex> lock(claimsLock);
    liveRuns().insert(this);
}

RunNames::~RunNames()
{
    std::lock_guard<std::mutex> lock(claimsLock);
    liveRuns().erase(this);
}

bool isFileOfARun(const std::string& path)
{
    RunNames::FileKey key;
    if (!RunNames::keyOf(entryIdentity(path), key)) {
        return false;
    }
    std::lock_guard<std::mutex> lock(claimsLock);
    return std::any_of(liveRuns().begin(), liveRuns().end(), [&](const RunNames* run) {
        return run->m_originals.count(key) != 0 || run->m_files.count(key) != 0;
    });
}

void RunNames::addInput(const std::string& input)
{
    FileKey key;
    if (keyOf(fileIdentity(input, false), key)) {
        std::lock_guard<std::mutex> lock(claimsLock);
        m_originals[key].insert(input);
    }
}

bool RunNames::isOriginalOf(const std::string& path, const std::string& input) const
{
    return belongsTo(path, input, false);
}

bool RunNames::isOwnFile(const std::string& path, const std::string& input) const
{
    return belongsTo(path, input, true);
}

bool RunNames::belongsTo(const std::string& path, const std::string& input, bool orWritten) const
{
    FileKey key;
    if (!keyOf(fileIdentity(path, false), key)) {
        return false;
    }
    std::lock_guard<std::mutex> lock(claimsLock);
    const auto original = m_originals.find(key);
    if (original != m_originals.end() || !orWritten) {
        return original != m_originals.end() && original->second.count(input) != 0;
    }
    const auto file = m_files.find(key);
    return file != m_files.end() && file->second.input == input;
}

bool RunNames::hasResultBeside(const std::string& path, const std::string& input,
                               const std::vector<std::string>& results) const
{
    FileKey removed;
    keyOf(fileIdentity(path, false), removed);
    std::vector<std::pair<std::string, FileKey>> keys;
    for (const std::string& result : results) {
        FileKey key;
        if (keyOf(entryIdentity(result), key) && !(key == removed)) {
            keys.emplace_back(result, key);
        }
    }
    // The results of the image, with what confirms each; read outside the lock.
    std::vector<std::pair<std::string, FileIdentity>> found;
    {
        std::lock_guard<std::mutex> lock(claimsLock);
        for (const auto& result : keys) {
            const auto file = m_files.find(result.second);
            if (file != m_files.end() && file->second.input == input &&
                (file->second.what == RunWrite::Image || file->second.what == RunWrite::Copy)) {
                found.emplace_back(result.first, file->second.content);
            }
        }
    }
    return std::any_of(found.begin(), found.end(), [](const std::pair<std::string, FileIdentity>& result) {
        return result.second.empty() || isFileOf(result.first, result.second);
    });
}

void RunNames::forget(const FileIdentity& removed)
{
    FileKey key;
    if (!keyOf(removed, key)) {
        return;
    }
    std::lock_guard<std::mutex> lock(claimsLock);
    m_originals.erase(key);
    m_files.erase(key);
}

const char* PathClaim::reasonOf(Refusal refusal)
{
    switch (refusal) {
    case NotRefused:
        return "";
    case Exists:
        return "file already exists";
    case WrittenForAnother:
        return "file written for another image in this run";
    case OriginalOfAnother:
        return "file is the original of another image in this run";
    case WrittenForThis:
        return "file written for this image in this run";
    case OriginalOfThis:
        return "file is the original of this image";
    case OriginalDeleted:
        return "file is the original, and the job list deletes it";
    }
    return "";
}

bool PathClaim::writtenForAnother(const std::string& key, const RunWriter& writer)
{
    if (writer.names == nullptr) {
        return false;
    }
    const auto written = writer.names->m_written.find(key);
    return written != writer.names->m_written.end() && written->second != writer.input;
}

PathClaim::Refusal PathClaim::newPathRefusal(const std::string& path, const std::string& key,
                                             const RunWriter& writer)
{
    if (heldPaths().count(key) != 0 || pathExists(path)) {
        return Exists;
    }
    return writtenForAnother(key, writer) ? WrittenForAnother : NotRefused;
}

PathClaim::Refusal PathClaim::replacingRefusal(const RunWriter& writer)
{
    m_replacesOriginal = false;
    m_replacesFile = false;
    if (writer.names == nullptr) {
        return NotRefused;
    }
    const FileIdentity entry = entryIdentity(m_path);
    RunNames::FileKey key;
    if (!RunNames::keyOf(entry, key)) {
        return NotRefused;
    }
    m_replacesFile = entry.links == 1;
    m_replaced = key;
    const RunNames& run = *writer.names;
    const auto file = run.m_files.find(key);
    if (file != run.m_files.end()) {
        if (file->second.input != writer.input) {
            return WrittenForAnother;
        }
        // The output job's later result takes the place of an earlier one,
        // as a second output job of the same name does; nothing else of the
        // image replaces a file it wrote.
        const bool sameKind = file->second.what == writer.what &&
                              (writer.what == RunWrite::Image || writer.what == RunWrite::JobList);
        return sameKind ? NotRefused : WrittenForThis;
    }
    const auto original = run.m_originals.find(key);
    if (original == run.m_originals.end()) {
        return NotRefused;
    }
    if (original->second.size() > 1 || original->second.count(writer.input) == 0) {
        return OriginalOfAnother;
    }
    switch (writer.what) {
    case RunWrite::JobList:
        return OriginalOfThis;
    case RunWrite::Image:
        // Written over in place, the original is gone: a delete job after
        // would take the result with it.
        if (writer.deletesOriginal) {
            return OriginalDeleted;
        }
        // Under another name (a hard link) the original stays.
        m_replacesOriginal = entry.links == 1;
        m_original = key;
        return NotRefused;
    case RunWrite::Copy:
    case RunWrite::Original:
        // The original already where it is meant to be: the caller leaves it.
        return NotRefused;
    }
    return NotRefused;
}

NameTurns::NameTurns(size_t count) : m_count(count), m_ended(count, 0)
{
}

NameTurns::Turn& NameTurns::turnOf(size_t job)
{
    const auto found = m_turns.find(job);
    if (found != m_turns.end()) {
        return found->second;
    }
    // The inputs that ended before the job's first use have passed it.
    Turn& turn = m_turns[job];
    turn.passed.assign(m_count, 0);
    advance(turn);
    return turn;
}

void NameTurns::advance(Turn& turn)
{
    while (turn.first < m_count && (turn.passed[turn.first] != 0 || m_ended[turn.first] != 0)) {
        ++turn.first;
    }
}

void NameTurns::await(size_t i, size_t job)
{
    std::unique_lock<std::mutex> lock(m_lock);
    Turn& turn = turnOf(job);
    m_changed.wait(lock, [&] { return turn.first >= std::min(i, m_count); });
}

void NameTurns::pass(size_t i, size_t job)
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (i >= m_count) {
        return;
    }
    Turn& turn = turnOf(job);
    if (turn.passed[i] != 0 || m_ended[i] != 0) {
        return;
    }
    turn.passed[i] = 1;
    advance(turn);
    m_changed.notify_all();
}

void NameTurns::pass(size_t i)
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (i >= m_count || m_ended[i] != 0) {
        return;
    }
    m_ended[i] = 1;
    for (auto& job : m_turns) {
        advance(job.second);
    }
    m_changed.notify_all();
}

PathClaim::PathClaim(PathClaim&& other) noexcept
    : m_path(std::move(other.m_path)),
      m_key(std::move(other.m_key)),
      m_writer(std::move(other.m_writer)),
      m_refusal(other.m_refusal),
      m_replacesOriginal(other.m_replacesOriginal),
      m_original(other.m_original),
      m_replacesFile(other.m_replacesFile),
      m_replaced(other.m_replaced)
{
    other.m_path.clear();
}

PathClaim& PathClaim::operator=(PathClaim&& other) noexcept
{
    if (this != &other) {
        release();
        m_path = std::move(other.m_path);
        m_key = std::move(other.m_key);
        m_writer = std::move(other.m_writer);
        m_refusal = other.m_refusal;
        m_replacesOriginal = other.m_replacesOriginal;
        m_original = other.m_original;
        m_replacesFile = other.m_replacesFile;
        m_replaced = other.m_replaced;
        other.m_path.clear();
    }
    return *this;
}

PathClaim PathClaim::claimNew(const std::string& path, const RunWriter& writer)
{
    if (path.empty()) {
        return PathClaim(Exists);
    }
    const std::string key = resolvedFolders(path);
    std::lock_guard<std::mutex> lock(claimsLock);
    const Refusal refusal = newPathRefusal(path, key, writer);
    if (refusal != NotRefused) {
        return PathClaim(refusal);
    }
    heldPaths()[key] = writer;
    return PathClaim(path, key, writer);
}

PathClaim PathClaim::claimSequence(const std::string& pattern, long start, const RunWriter& writer,
                                   bool replacing, long* number)
{
    if (!isNumberedPattern(pattern)) {
        return replacing ? claimReplacing(pattern, writer) : claimNew(pattern, writer);
    }
    // Mostly only the name takes the number: its folder is resolved once.
    const size_t slash = pattern.rfind('/');
    const bool numberedFolder = slash != std::string::npos && pattern.rfind(sequenceMark, slash) != std::string::npos;
    const std::string folderKey =
        numberedFolder || slash == std::string::npos ? std::string() : resolvedFolders(pattern.substr(0, slash + 1));
    std::lock_guard<std::mutex> lock(claimsLock);
    for (long k = start;; ++k) {
        const std::string path = numberedPath(pattern, k);
        const std::string key = folderKey.empty() ? resolvedFolders(path)
                                                  : folderKey.substr(0, folderKey.size() - 1) + path.substr(slash);
        const Refusal refusal = newPathRefusal(path, key, writer);
        bool free = refusal == NotRefused;
        PathClaim claim(path, key, writer);
        // A file from before the run that the writer may replace leaves its
        // number free, so that a run made again writes the same names; a
        // name that this run wrote, or that a writer holds, stays taken.
        if (refusal == Exists && replacing && heldPaths().count(key) == 0 &&
            (writer.names == nullptr || writer.names->m_written.count(key) == 0)) {
            free = claim.replacingRefusal(writer) == NotRefused;
        }
        if (free) {
            heldPaths()[key] = writer;
            if (number != nullptr) {
                *number = k;
            }
            return claim;
        }
        claim.m_path.clear();
    }
}

PathClaim PathClaim::claimReplacing(const std::string& path, const RunWriter& writer)
{
    if (path.empty()) {
        return PathClaim(Exists);
    }
    PathClaim claim(path, resolvedFolders(path), writer);
    std::unique_lock<std::mutex> lock(claimsLock);
    Refusal refusal = NotRefused;
    for (;;) {
        if (writtenForAnother(claim.m_key, writer)) {
            refusal = WrittenForAnother;
            break;
        }
        const auto held = heldPaths().find(claim.m_key);
        if (held == heldPaths().end()) {
            // What the file there is to the run, once no writer is at it.
            refusal = claim.replacingRefusal(writer);
            break;
        }
        // A writer of the same run holds it for another input, whose file it
        // will be; waiting for a claim of one's own would never end.
        if (writer.names != nullptr && held->second.names == writer.names) {
            refusal = held->second.input != writer.input ? WrittenForAnother : Exists;
            break;
        }
        claimsReleased.wait(lock);
    }
    if (refusal != NotRefused) {
        claim.m_path.clear();
        return PathClaim(refusal);
    }
    heldPaths()[claim.m_key] = writer;
    return claim;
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
    RunNames* run = written ? m_writer.names : nullptr;
    RunNames::FileKey key;
    const FileIdentity entry = run != nullptr ? entryIdentity(m_path) : FileIdentity();
    const bool found = RunNames::keyOf(entry, key);
    // A result that a delete of its original will rely on, where no birth
    // time tells it from a later file on its inode: its content is read now,
    // while it is surely the file written.
    FileIdentity content;
    if (found && !entry.hasBirthTime && m_writer.deletesOriginal &&
        (m_writer.what == RunWrite::Image || m_writer.what == RunWrite::Copy)) {
        content = fileIdentity(m_path);
    }
    std::lock_guard<std::mutex> lock(claimsLock);
    if (run != nullptr) {
        run->m_written[m_key] = m_writer.input;
        // The file the write replaced is gone: nothing of the run is known
        // under its inode any more.
        if (m_replacesFile && !(found && m_replaced == key)) {
            run->m_originals.erase(m_replaced);
            run->m_files.erase(m_replaced);
        }
        if (m_replacesOriginal) {
            const auto original = run->m_originals.find(m_original);
            if (original != run->m_originals.end() && original->second.erase(m_writer.input) != 0 &&
                original->second.empty()) {
                run->m_originals.erase(original);
            }
        }
        // Every write but a move makes a new file: what the run knew under
        // its inode belonged to a file gone since, as a deleted original
        // whose inode the file system gave on at once, where no birth time
        // tells the two apart.
        if (found && m_writer.what != RunWrite::Original) {
            run->m_originals.erase(key);
        }
        // An original left or moved where it is meant to be stays an original.
        if (found && run->m_originals.count(key) == 0) {
            run->m_files[key] = RunNames::WrittenFile{m_writer.input, m_writer.what, content};
        }
    }
    heldPaths().erase(m_key);
    m_path.clear();
    claimsReleased.notify_all();
}
