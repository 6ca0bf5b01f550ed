// Names that the writers of this process are about to write, and the names
// each run has written. Several inputs of a run are processed at once, and a
// name chosen by looking at the disk alone could be chosen twice before
// either file exists: a writer claims its name first and holds it until its
// file is in place. A run never replaces a file that it wrote for another of
// its inputs, and its inputs take their names in list order, whatever order
// they are processed in, so that numbers and the one file that a shared name
// keeps follow the list.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// The files a run (a start of the run dialog, a monitoring of a folder) has
// written, each with the input it was written for.
class RunNames
{
public:
    RunNames() = default;
    RunNames(const RunNames&) = delete;
    RunNames& operator=(const RunNames&) = delete;

private:
    friend class PathClaim;
    // Under the claims' lock.
    std::map<std::string, std::string> m_written;
};

// The order in which the inputs of a batch take their names: input i takes
// its first name only once every input before it has taken its last.
class NameTurns
{
public:
    explicit NameTurns(size_t count);
    NameTurns(const NameTurns&) = delete;
    NameTurns& operator=(const NameTurns&) = delete;

    // Waits until every input before i has passed its turn.
    void await(size_t i);
    // Input i takes no more names; any thread, any number of times.
    void pass(size_t i);

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<char> m_passed;
    // The first input that has not passed.
    size_t m_first = 0;
};

// An input's place in a run: the run's names, and its position among the
// inputs of its batch when they take names in turn.
struct RunPlace
{
    std::shared_ptr<RunNames> names;
    std::shared_ptr<NameTurns> turns;
    size_t position = 0;
};

// Who writes: the run's names and the input it writes for (the input's path
// when its run began). Without names, a writer of no run.
struct RunWriter
{
    RunNames* names = nullptr;
    std::string input;
};

// What a template's "[seq]" becomes in a name pattern: where the number
// goes. It holds a NUL, which no path, file name or tag value can hold, so
// that the text a tag or the input's folder puts in the pattern is never
// numbered, whatever it reads.
extern const std::string sequenceMark;
bool isNumberedPattern(const std::string& pattern);
// The pattern with each sequence mark replaced by k.
std::string numberedPath(const std::string& pattern, long k);

class PathClaim
{
public:
    // Why nothing is held.
    enum Refusal { NotRefused, Exists, WrittenForAnother };

    PathClaim() = default;
    ~PathClaim() { release(); }
    PathClaim(PathClaim&& other) noexcept;
    PathClaim& operator=(PathClaim&& other) noexcept;
    PathClaim(const PathClaim&) = delete;
    PathClaim& operator=(const PathClaim&) = delete;

    // The path for a writer that must not replace a file: held unless it
    // exists, another writer holds it, or the writer's run wrote it for
    // another input.
    static PathClaim claimNew(const std::string& path, const RunWriter& writer = RunWriter());
    // The pattern with each sequence mark replaced by the first number from
    // start whose name claimNew would hold.
    static PathClaim claimSequence(const std::string& pattern, long start, const RunWriter& writer = RunWriter());
    // The path for a writer that replaces what is there: held unless the
    // writer's run wrote it, or is writing it, for another input. While a
    // writer of another run holds it, waits until that one is done.
    static PathClaim claimReplacing(const std::string& path, const RunWriter& writer);

    bool isHeld() const { return !m_path.empty(); }
    Refusal refusal() const { return m_refusal; }
    // Empty when nothing is held.
    const std::string& path() const { return m_path; }
    // The file is in place: the name stays its input's for the rest of the
    // run. Releases the claim.
    void keep();
    void release();

private:
    PathClaim(std::string path, RunWriter writer) : m_path(std::move(path)), m_writer(std::move(writer)) {}
    explicit PathClaim(Refusal refusal) : m_refusal(refusal) {}
    void end(bool written);
    // Under the claims' lock.
    static bool writtenForAnother(const std::string& path, const RunWriter& writer);
    static Refusal newPathRefusal(const std::string& path, const RunWriter& writer);

    std::string m_path;
    RunWriter m_writer;
    Refusal m_refusal = NotRefused;
};
