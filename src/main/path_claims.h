// SPDX-License-Identifier: GPL-3.0-or-later
// Names that the writers of this process are about to write, and what each
// run holds: the originals of its inputs and the files it has written.
// Several inputs of a run are processed at once, and a name chosen by looking
// at the disk alone could be chosen twice before either file exists: a writer
// claims its name first and holds it until its file is in place. Names are
// compared with their folders resolved, and a run knows its files by their
// identity on the disk, so that a link to a folder, "..", a hard link or
// another spelling of a path all reach the same file. A run never replaces
// an original of another of its inputs, nor a file that it wrote for another
// input, and its inputs take their names in list order, whatever order they
// are processed in, so that numbers and the one file that a shared name
// keeps follow the list.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "main/platform.h"

// What a writer puts at a path, which decides what it may replace there.
enum class RunWrite
{
    // A result of the output job.
    Image,
    // A copy of the original.
    Copy,
    // The original itself, moved there.
    Original,
    // The job list written beside an image.
    JobList,
};

// The files of a run (a start of the run dialog, a monitoring of a folder):
// the originals of its inputs and the files it has written, each with the
// input it belongs to. An input is named by its path when its run began.
class RunNames
{
public:
    RunNames();
    ~RunNames();
    RunNames(const RunNames&) = delete;
    RunNames& operator=(const RunNames&) = delete;

    // The input's file (a link followed) is one of the run's originals from
    // now on, under whichever name it is reached.
    void addInput(const std::string& input);
    // Whether the file at the path is the input's original.
    bool isOriginalOf(const std::string& path, const std::string& input) const;
    // Whether the file at the path is the input's original or a file the run
    // wrote for it: what the input may move away or remove.
    bool isOwnFile(const std::string& path, const std::string& input) const;
    // Whether one of the results holds an image or a copy that the run wrote
    // for the input, in another file than the one at the path.
    // Where the file system keeps no birth time, a result is confirmed by its
    // content: another file made on its inode since can have its size and
    // times.
    bool hasResultBeside(const std::string& path, const std::string& input,
                         const std::vector<std::string>& results) const;
    // The file the run is about to remove (its identity taken before): once
    // it is gone the run knows nothing under its inode, which the next file
    // made may take where no birth time tells the two apart.
    void forget(const FileIdentity& removed);

private:
    friend class PathClaim;
    friend bool isFileOfARun(const std::string& path);
    // A file on the disk, under any of its names: its device, inode and,
    // where the file system keeps it, birth time (an inode number can be
    // taken over by a new file; without a birth time, a file the run writes
    // takes over what the run knew under its number).
    struct FileKey
    {
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
        std::int64_t born = 0;
        bool operator<(const FileKey& other) const;
        bool operator==(const FileKey& other) const;
    };
    struct WrittenFile
    {
        std::string input;
        RunWrite what;
        // Where no birth time tells the file from a later one on its inode,
        // and a delete of the original relies on it: its content.
        FileIdentity content;
    };
    // False when the identity is empty (no regular file).
    static bool keyOf(const FileIdentity& identity, FileKey& key);
    // The input's original, or with orWritten also a file written for it.
    bool belongsTo(const std::string& path, const std::string& input, bool orWritten) const;

    // All under the claims' lock. The input each name was written for, by
    // the name with its folders resolved.
    std::map<std::string, std::string> m_written;
    // The inputs whose original each file is (hard links make one file the
    // original of several).
    std::map<FileKey, std::set<std::string>> m_originals;
    // The files written, but for an original moved.
    std::map<FileKey, WrittenFile> m_files;
};

// Whether a run of this process knows the file at the path (its last name,
// a link not followed) as an original of an input or a file it wrote.
bool isFileOfARun(const std::string& path);

// The order in which the inputs of a batch take their names: at each job of
// the chain that takes names, input i takes them only once every input
// before it has passed that job (taken its names there, gone past it without,
// or ended). Each job has a turn of its own, so that an input waiting for
// its names holds no other job of an earlier input: the jobs between two that
// take names run for several inputs at once. An input waits only for earlier
// ones, which the scheduler began before it, so the turns never stop a run.
// Two different jobs that name the same file take it in whichever order
// they reach it.
class NameTurns
{
public:
    explicit NameTurns(size_t count);
    NameTurns(const NameTurns&) = delete;
    NameTurns& operator=(const NameTurns&) = delete;

    // Waits until every input before i has passed the job (its place in the chain).
    void await(size_t i, size_t job);
    // Input i takes no more names at the job.
    void pass(size_t i, size_t job);
    // Input i takes no more names at any job; any thread, any number of times.
    void pass(size_t i);

private:
    struct Turn
    {
        std::vector<char> passed;
        // The first input that has not passed the job.
        size_t first = 0;
    };
    Turn& turnOf(size_t job);
    void advance(Turn& turn);

    std::mutex m_lock;
    std::condition_variable m_changed;
    size_t m_count;
    std::vector<char> m_ended;
    std::map<size_t, Turn> m_turns;
};

class RunReads;

// An input's place in a run: the run's names, and its position among the
// inputs of its batch when they take names in turn.
struct RunPlace
{
    std::shared_ptr<RunNames> names;
    std::shared_ptr<NameTurns> turns;
    size_t position = 0;
    // What the run's inputs read once for all of them (an overlay).
    std::shared_ptr<RunReads> reads;
};

// Who writes: the run's names and the input it writes for (the input's path
// when its run began). Without names, a writer of no run.
struct RunWriter
{
    RunNames* names = nullptr;
    std::string input;
    RunWrite what = RunWrite::Image;
    // The input's job list deletes its original at the end: no result may
    // take the original's place before.
    bool deletesOriginal = false;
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
    enum Refusal
    {
        NotRefused,
        Exists,
        WrittenForAnother,
        OriginalOfAnother,
        // Only a later result of the output job may replace one of the
        // image's results.
        WrittenForThis,
        OriginalOfThis,
        // The result would replace the original that the job list deletes.
        OriginalDeleted,
    };
    // Why, as the run's row tells it ("file already exists").
    static const char* reasonOf(Refusal refusal);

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
    // start whose name claimNew would hold or, when replacing, whose file
    // from before the run claimReplacing would hold at once; the number
    // taken goes to *number.
    static PathClaim claimSequence(const std::string& pattern, long start, const RunWriter& writer = RunWriter(),
                                   bool replacing = false, long* number = nullptr);
    // The path for a writer that replaces what is there: held unless the
    // file there is one that the writer's run holds and the writer may not
    // replace (an original of another input, a file written for another
    // input), or another writer of the run holds the name for another input.
    // While a writer of another run holds it, waits until that one is done.
    static PathClaim claimReplacing(const std::string& path, const RunWriter& writer);

    bool isHeld() const { return !m_path.empty(); }
    Refusal refusal() const { return m_refusal; }
    // Empty when nothing is held.
    const std::string& path() const { return m_path; }
    // The file is in place: the name stays its input's for the rest of the
    // run, and the run knows the file as written for it. Releases the claim.
    void keep();
    void release();

private:
    PathClaim(std::string path, std::string key, RunWriter writer)
        : m_path(std::move(path)), m_key(std::move(key)), m_writer(std::move(writer))
    {
    }
    explicit PathClaim(Refusal refusal) : m_refusal(refusal) {}
    void end(bool written);
    // Under the claims' lock.
    static bool writtenForAnother(const std::string& key, const RunWriter& writer);
    static Refusal newPathRefusal(const std::string& path, const std::string& key, const RunWriter& writer);
    Refusal replacingRefusal(const RunWriter& writer);

    std::string m_path;
    // The path with its folders resolved, by which claims and the run know it.
    std::string m_key;
    RunWriter m_writer;
    Refusal m_refusal = NotRefused;
    // The writer's own original, which the file written replaces.
    bool m_replacesOriginal = false;
    RunNames::FileKey m_original;
    // The file at the path when it was claimed, gone once the write
    // replaces it (but for a file of several names).
    bool m_replacesFile = false;
    RunNames::FileKey m_replaced;
};
