// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "main/platform.h"
#include "main/processor_manager.h"
#include "main/utils.h"
#include "processors/delete.h"
#include "processors/move.h"
#include "processors/output.h"
#include "processors/strip.h"
#include "support/file_size_limit.h"
#include "support/fixtures.h"
#include "support/tagged_photos.h"
#include "support/unprivileged_files.h"

namespace {

// Runs delete, move, copy, strip and output jobs on real files in temporary folders, then checks
// the disk, the messages and the manager's record. Small processors defined here throw, abort,
// disturb the input or write metadata at a chosen point. For a managed run, a test fills a Chain,
// runChain hands its processors to a ProcessorManager, and the last text in the chain's log is the
// outcome told for the image. A delete job in such a run takes effect at the end of the chain, so
// the disk is examined once the run is over.
class FailingProcessor : public Processor
{
public:
    Processor* clone() const override { return new FailingProcessor(*this); }
    void process(Image*) override { throw std::runtime_error("broken"); }
};

// Ends the run from inside a job without throwing, so the manager has to notice the abort by
// itself. It reaches the manager through manager() and therefore works just as part of a managed
// chain.
class AbortingProcessor : public Processor
{
public:
    Processor* clone() const override { return new AbortingProcessor(*this); }
    void process(Image*) override { manager()->abort(); }
};

// Rewrites the input's file in place while the run holds its image, as a
// sync client or an editor saving over it would: other pixels, its
// modification time put back.
class RewritingProcessor : public Processor
{
public:
    Processor* clone() const override { return new RewritingProcessor(*this); }
    void process(Image* image) override
    {
        const std::string path = toUtf8(image->root()->file().GetFullPath());
        // The times have to be read before the file is opened for writing, because truncating and
        // writing it change the modification time.
        struct stat before;
        ASSERT_EQ(stat(path.c_str(), &before), 0);
        // The new content is encoded in memory first. The mirrored gradient has the same 16 by 12
        // size as the original, so the dimensions give no hint that the pixels differ.
        const Magick::Blob other = [] {
            Magick::Image flipped = gradientImage(16, 12);
            flipped.flop();
            flipped.magick("PNG");
            Magick::Blob blob;
            flipped.write(&blob);
            return blob;
        }();
        // Opening with truncation keeps the same file, with its inode and name, where writing a
        // new file and renaming it would not. A check that compares the inode alone cannot notice
        // this change.
        const int fd = open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(write(fd, other.data(), other.length()), static_cast<ssize_t>(other.length()));
        close(fd);
        // Access and modification time both go back to what they were, so a check of the
        // modification time cannot notice the rewrite either. The inode's change time cannot be
        // set this way and still moves on.
        const struct timespec times[2] = {before.st_atim, before.st_mtim};
        utimensat(AT_FDCWD, path.c_str(), times, 0);
    }
};

// Makes a move or copy job with the settings the tests vary most often. The caller owns the
// result, normally by placing it in a Chain at once, and may set further fields such as filename
// or overwrite before the run.
MoveProcessor* moveTo(const std::string& folder, bool copy)
{
    MoveProcessor* move = new MoveProcessor;
    move->folder = folder;
    move->copy = copy;
    return move;
}

// Run and PreviewRun both go through process(), the second with preview mode switched on.
// PreviewSteps takes the separate route of renderSteps(), so file jobs have to hold back on both
// preview paths.
enum class RunMode { Run, PreviewRun, PreviewSteps };

// Owns the processors and collects the messages of one run. It has to live at least as long as the
// run, because the manager is given plain pointers to the processors and to the log.
struct Chain {
    std::vector<std::unique_ptr<Processor>> processors;
    TextLog log;
};

// Runs the processors through a manager of the input, as the batch run or
// the preview does, and returns the manager for its record of the run.
std::unique_ptr<ProcessorManager> runChain(const std::string& input, Chain& chain, RunMode mode = RunMode::Run)
{
    std::unique_ptr<ProcessorManager> manager(new ProcessorManager(input));
    Processor initialization;
    initialization.setName("Initialization");
    manager->addProcessor(&initialization);
    for (const auto& p : chain.processors) {
        manager->addProcessor(p.get());
    }
    // The callback must be in place before the run starts, or the messages that the tests compare
    // would be lost. The run state is reset last, once the chain is complete.
    manager->setCallback(&TextLog::record, &chain.log);
    manager->resetRunState();
    if (mode == RunMode::PreviewSteps) {
        manager->renderSteps(-1, true);
    } else {
        // The mode is set before process() and for both of its uses, so an ordinary run states
        // plainly that it is no preview.
        manager->setPreviewMode(mode == RunMode::PreviewRun);
        manager->process();
    }
    return manager;
}

} // namespace

TEST(DeleteJob, OriginalGoesOnlyWhenTheWholeChainSucceeded)
{
    // Each case holds a function that makes its processors, not the processors themselves. They
    // are created when the case runs, and the Chain of that case takes them over and deletes them.
    const struct {
        const char* name;
        std::function<std::vector<Processor*>()> processors;
        RunMode mode;
        bool kept;
        const char* finalText;
    } cases[] = {
        // A result of the image must be kept in another file, here a copy.
        {"chain that keeps no result elsewhere keeps", [] { return std::vector<Processor*>{new DeleteProcessor}; },
         RunMode::Run, true, "Skipped: no result of the image was written to another file"},
        {"failure after the delete job keeps",
         [] { return std::vector<Processor*>{moveTo("backup", true), new DeleteProcessor, new FailingProcessor}; },
         RunMode::Run, true, "Error: broken"},
        {"failure before the delete job keeps",
         [] { return std::vector<Processor*>{moveTo("backup", true), new FailingProcessor, new DeleteProcessor}; },
         RunMode::Run, true, "Error: broken"},
        {"abort after the delete job keeps",
         [] { return std::vector<Processor*>{moveTo("backup", true), new DeleteProcessor, new AbortingProcessor}; },
         RunMode::Run, true, "Aborted"},
        {"failed copy before the delete job keeps",
         [] { return std::vector<Processor*>{moveTo("photo.png/sub", true), new DeleteProcessor}; }, RunMode::Run,
         true, "Skipped: the original could not be copied: Cannot create the folder @/photo.png: Not a directory"},
        {"successful copy before the delete job deletes",
         [] { return std::vector<Processor*>{moveTo("backup", true), new DeleteProcessor}; }, RunMode::Run, false,
         "Done"},
        // What the run read decides: rewritten in place since, the original
        // holds what the run never saw, and is neither deleted nor moved.
        {"original rewritten after it was read keeps",
         [] { return std::vector<Processor*>{new RewritingProcessor, moveTo("backup", true), new DeleteProcessor}; },
         RunMode::Run, true, "Done, 1 of 2 skipped: the original changed after it was read"},
        {"original rewritten after it was read stays where it was",
         [] { return std::vector<Processor*>{new RewritingProcessor, moveTo("backup", false)}; }, RunMode::Run, true,
         "Skipped: the original changed after it was read"},
        {"preview run never deletes", [] { return std::vector<Processor*>{new DeleteProcessor}; },
         RunMode::PreviewRun, true, "Done"},
        {"preview steps never delete", [] { return std::vector<Processor*>{new DeleteProcessor}; },
         RunMode::PreviewSteps, true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        // The backup folder exists beforehand, so a copy into it can succeed. The case that must
        // fail aims at photo.png/sub instead, which cannot be made because photo.png is a file.
        makeDirs(dir.file("backup"), 0700);
        const std::string input = writeGradientFile(dir.file("photo.png"), 16, 12);
        Chain chain;
        for (Processor* p : c.processors()) {
            chain.processors.emplace_back(p);
        }
        // The chain outlives the call, so both the log and the manager's record can be compared
        // below. In the case of a rewritten original with a delete job, the copy is made and the
        // delete is the one of two file jobs that is skipped.
        auto manager = runChain(input, chain, c.mode);
        EXPECT_EQ(fileExists(input), c.kept);
        // The record must agree with the disk: a deletion that happened is reported, and one that
        // was held back is not.
        EXPECT_EQ(manager->sourceDeleted(), !c.kept);
        std::string finalText = c.finalText;
        // Messages name resolved paths, so the placeholder becomes the real path of the folder. A
        // temporary folder reached through a symbolic link would otherwise give a different text.
        replaceAll(finalText, "@", realPath(dir.path()));
        // Rendering the preview steps is expected to report nothing, so an empty log counts as an
        // empty text. Calling back() on an empty list would be undefined.
        EXPECT_EQ(chain.log.texts().empty() ? std::string() : chain.log.texts().back(), finalText);
        // The running state has to be cleared on each way out, including a job that threw and one
        // that aborted.
        EXPECT_FALSE(manager->isRunning());
    }
}

namespace {

// The names in a folder that are not our temporary files.
bool holdsTemporaryFiles(const std::string& folder)
{
    // Gives true as soon as one name starts with the eight characters of the temporary prefix.
    // Shorter names simply compare unequal, and an empty folder gives false.
    const std::vector<std::string> names = folderEntries(folder);
    return std::any_of(names.begin(), names.end(),
                       [](const std::string& name) { return name.compare(0, 8, ".quorin-") == 0; });
}

// A folder of the given parent that every user may write to, removed with
// the object; its path is empty where the parent holds none. (The tests'
// own temporary folder is closed to other users.)
class OpenFolder
{
public:
    explicit OpenFolder(const std::string& parent)
    {
        std::string pattern = parent + "/quorin-fixture.XXXXXX";
        // mkdtemp() replaces the six X characters in the string itself, which is why it gets a
        // pointer to writable characters. It creates the folder for its owner alone, so the mode
        // is opened afterwards; chmod() is not narrowed by the umask.
        if (mkdtemp(&pattern[0]) != nullptr && chmod(pattern.c_str(), 0777) == 0) {
            m_path = pattern;
        }
    }
    ~OpenFolder()
    {
        // An empty path means that no folder was made for this object, so there is nothing to
        // remove. Otherwise the folder goes with whatever a test left in it.
        if (!m_path.empty()) {
            runCommand("rm -rf '" + m_path + "'");
        }
    }
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

// Compares the device numbers of two existing paths. A path that cannot be examined also gives
// false, so callers check for an empty path first and do not take false alone as proof of two file
// systems.
bool onOneFileSystem(const std::string& a, const std::string& b)
{
    struct stat sa;
    struct stat sb;
    return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev;
}

} // namespace

// Whatever keeps the result from being written, the input stays: where it
// was, whole, and a delete job later in the chain leaves it alone; the
// target holds no part of a file and an older file there stays as it was.
TEST(DeleteJob, OriginalSurvivesEveryResultThatWasNotWritten)
{
    struct Case
    {
        const char* name;
        // The job that writes into the folder given, before the delete job.
        std::function<Processor*(const std::string& folder)> writer;
        enum { readOnlyFolder, fullDisk } trouble;
        // Compared as a prefix, because the rest of the message depends on the path and on the
        // cause the system reports.
        const char* finalText;  // its start
        bool otherFileSystem;
    };
    const auto output = [](const std::string& folder) {
        OutputProcessor* p = new OutputProcessor;
        p->folder = folder;
        p->filename = "photo.png";
        return p;
    };
    const auto copyInto = [](const std::string& folder) { return moveTo(folder, true); };
    const auto moveInto = [](const std::string& folder) { return moveTo(folder, false); };
    // A failed output job is an error of the run, while a failed copy or move is told as a skipped
    // file job. The delete job that follows must leave the original alone in both situations.
    const Case cases[] = {
        {"output into a read-only folder", output, Case::readOnlyFolder, "Error: Unable to write file", false},
        {"output onto a full disk", output, Case::fullDisk, "Error: ", false},
        {"copy into a read-only folder", copyInto, Case::readOnlyFolder, "Skipped: the original could not be copied",
         false},
        {"copy onto a full disk", copyInto, Case::fullDisk, "Skipped: the original could not be copied", false},
        {"move into a read-only folder", moveInto, Case::readOnlyFolder, "Skipped: the original could not be moved",
         false},
        {"move onto a full disk of another file system", moveInto, Case::fullDisk,
         "Skipped: the original could not be moved", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenFolder dir("/tmp");
        OpenFolder other("/dev/shm");
        ASSERT_FALSE(dir.path().empty());
        // Without a second file system the case would not test what its name says, so it is
        // reported as a failure. The loop goes on, and the remaining cases still run.
        if (c.otherFileSystem && (other.path().empty() || onOneFileSystem(dir.path(), other.path()))) {
            ADD_FAILURE() << "no other file system at /dev/shm";
            continue;
        }
        // A move within one file system is a rename and writes no file data, so a full disk would
        // not stop it. That case therefore needs its target on the other file system, where the
        // data has to be copied.
        const std::string folder = (c.otherFileSystem ? other.path() : dir.path()) + "/out";
        makeDirs(folder, 0777);
        // This file occupies the target's name. Its five letters must still be there afterwards,
        // which shows that a failed write did not truncate or replace it.
        writeTextFile(folder + "/photo.png", "older");
        const std::string input = dir.path() + "/photo.png";
        // A real photo is used because the data has to outgrow the limit of 4000 bytes set below;
        // a file that fitted within it would be written in full and nothing would fail.
        writeTextFile(input, readFile(testPhotoPath("chelsea.png")));
        ASSERT_EQ(chmod(input.c_str(), 0666), 0);
        const std::string before = readFile(input);
        // The folder is closed after the older file has been placed in it. With mode 0555 its
        // entries can be listed and read, but none can be added, renamed or removed by an ordinary
        // user.
        if (c.trouble == Case::readOnlyFolder) {
            ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
        }

        Chain chain;
        chain.processors.emplace_back(c.writer(folder));
        chain.processors.emplace_back(new DeleteProcessor);
        std::unique_ptr<ProcessorManager> manager;
        // Root may write into a folder whatever its mode, so the read-only cases run without that
        // privilege. Each guard lives in a block with the run alone, which keeps it away from the
        // preparation and from the checks that follow.
        if (c.trouble == Case::readOnlyFolder) {
            UnprivilegedFiles unprivileged;
            manager = runChain(input, chain);
        } else {
            FileSizeLimit limit(4000);
            manager = runChain(input, chain);
        }
        // Write permission comes back before the checks, so that the folder can be removed with
        // its contents even if one of them fails.
        chmod(folder.c_str(), 0777);
        EXPECT_EQ(chain.log.texts().back().compare(0, strlen(c.finalText), c.finalText), 0)
            << chain.log.texts().back();
        EXPECT_EQ(readFile(input), before);
        EXPECT_FALSE(manager->sourceDeleted());
        EXPECT_FALSE(manager->sourceMoved());
        // The manager must still point at the original path; a failed move that had already
        // recorded its target would send later jobs to a file that is not there.
        EXPECT_EQ(toUtf8(manager->inputFile().GetFullPath()), input);
        EXPECT_EQ(readFile(folder + "/photo.png"), "older");
        EXPECT_FALSE(holdsTemporaryFiles(folder));
        // The older file at the target does not count as written, although it bears the name that
        // the job was to write.
        EXPECT_EQ(manager->writtenCount(), 0);
    }
}

// A run without a manager has no end of the chain to wait for, so the job itself removes the file
// during run(). This is the counterpart to the managed runs above, where the outcome of the later
// jobs decides.
TEST(DeleteJob, WithoutManagerDeletesAtOnce)
{
    TempDir dir;
    const std::string input = writeGradientFile(dir.file("photo.png"), 16, 12);
    Image image(input);
    DeleteProcessor remove;
    remove.run(&image);
    EXPECT_FALSE(fileExists(input));
}

// Tests the building of the path alone: nothing is moved or copied. Besides the placeholders it
// covers blanks trimmed from the folder's end, a folder part dropped from the file name, and a
// number raised past a file that exists, so photo-1.jpg being present leads to photo-2.jpg. An
// empty name, a name that ends in a slash and a folder that climbs past the root are refused.
TEST(MoveJob, TargetFileNames)
{
    const struct {
        const char* folder;
        const char* filename;
        bool sequenceAppend;
        int sequenceStart;
        const char* present;  // a file that exists beside the input, or empty
        const char* expected;  // relative to the input's folder; empty for a refusal
    } cases[] = {
        {"", "[name][ext]", false, 1, "", "in/photo.jpg"},
        {"sorted", "[name][ext]", false, 1, "", "in/sorted/photo.jpg"},
        {"", "[source_name]-[name][ext]", false, 1, "", "in/photo-photo.jpg"},
        {"", "[name][ext]", true, 1, "in/photo-1.jpg", "in/photo-2.jpg"},
        {"", "[name]_[seq][ext]", false, 5, "", "in/photo_5.jpg"},
        {"../out", "[name][ext]", false, 1, "", "out/photo.jpg"},
        {"sorted  \t", "[name][ext]", false, 1, "", "in/sorted/photo.jpg"},
        // The name of another image format is the data's own; others stay.
        {"", "sub/[name].png", false, 1, "", "in/photo.jpg"},
        {"", "[name].JPEG", false, 1, "", "in/photo.JPEG"},
        {"", "[name].bak", false, 1, "", "in/photo.bak"},
        {"", "[name].png", true, 1, "", "in/photo-1.jpg"},
        {"", ".[name]", true, 1, "", "in/.photo-1"},
        {"", "", false, 1, "", ""},
        {"sorted", "sub/", false, 1, "", ""},
        {"../../../../../../../../../../../../../../../..", "[name][ext]", false, 1, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "folder '" << c.folder << "', filename '" << c.filename << "'");
        TempDir dir;
        makeDirs(dir.file("in"), 0700);
        const std::string input = dir.file("in/photo.jpg");
        gradientImage(8, 6).write(input);
        if (*c.present != '\0') {
            writeTextFile(dir.file(c.present), "x");
        }
        Image image(input);
        // The extension rules depend on the format of the data, so the cases hold just for a JPEG.
        // That is why .png turns into .jpg while .JPEG, which fits the data, stays as written.
        ASSERT_EQ(image.magick().magick(), "JPEG");
        MoveProcessor move;
        move.folder = c.folder;
        move.filename = c.filename;
        move.sequenceAppend = c.sequenceAppend;
        move.sequenceStart = c.sequenceStart;
        wxFileName target;
        const bool built = move.targetFileName(&image, target);
        EXPECT_EQ(built, *c.expected != '\0');
        // After a refusal the target has no meaning, so it is compared just when a name was built.
        if (built) {
            EXPECT_EQ(toUtf8(target.GetFullPath()), realPath(dir.path()) + "/" + c.expected);
        }
    }
}

// An empty folder setting means the input's own folder, and the default name leads back to
// photo.png itself. Treating that as an ordinary transfer could truncate or remove the one file
// there is, so the content is compared and no move may be recorded.
TEST(MoveJob, TargetThatIsTheSourceIsASuccessfulNoOp)
{
    for (bool copy : {false, true}) {
        SCOPED_TRACE(copy ? "copy" : "move");
        TempDir dir;
        const std::string input = writeGradientFile(dir.file("photo.png"), 16, 12);
        const std::string before = readFile(input);
        Chain chain;
        chain.processors.emplace_back(moveTo("", copy));
        auto manager = runChain(input, chain);
        EXPECT_EQ(readFile(input), before);
        EXPECT_FALSE(manager->sourceMoved());
        EXPECT_EQ(manager->lastError(), "");
        EXPECT_EQ(chain.log.texts().back(), "Done");
    }
}

TEST(MoveJob, MoveIsRecordedByTheManager)
{
    TempDir dir;
    makeDirs(dir.file("sorted"), 0700);
    // The input's path is resolved up front because it is compared as text with the path the
    // manager holds.
    const std::string input = realPath(writeGradientFile(dir.file("photo.png"), 16, 12));
    Chain chain;
    chain.processors.emplace_back(moveTo("sorted", false));
    auto manager = runChain(input, chain);
    const std::string target = realPath(dir.path()) + "/sorted/photo.png";
    EXPECT_FALSE(fileExists(input));
    EXPECT_TRUE(fileExists(target));
    EXPECT_TRUE(manager->sourceMoved());
    // After a move the current input follows the file, so later jobs find it, while the path at
    // the start stays as it was given.
    EXPECT_EQ(toUtf8(manager->inputFile().GetFullPath()), target);
    EXPECT_EQ(toUtf8(manager->inputFileAtStart().GetFullPath()), input);
}

// A rename cannot cross file systems, so the file has to be copied to the target and the original
// removed. A copy normally gets a new modification time, which is why the time is checked as well
// as the bytes.
TEST(MoveJob, MoveOntoAnotherFileSystemKeepsTheFileWholeWithItsTime)
{
    OpenFolder dir("/tmp");
    OpenFolder other("/dev/shm");
    ASSERT_FALSE(dir.path().empty());
    if (other.path().empty() || onOneFileSystem(dir.path(), other.path())) {
        FAIL() << "no other file system at /dev/shm";
    }
    const std::string input = writeGradientFile(dir.path() + "/photo.png", 16, 12, std::chrono::hours(5));
    const std::string before = readFile(input);
    struct stat original;
    // The original's time is read before the run, since a successful move leaves nothing at the
    // old path to ask.
    ASSERT_EQ(stat(input.c_str(), &original), 0);
    Chain chain;
    chain.processors.emplace_back(moveTo(other.path(), false));
    auto manager = runChain(input, chain);
    const std::string target = other.path() + "/photo.png";
    EXPECT_EQ(chain.log.texts().back(), "Done");
    EXPECT_FALSE(fileExists(input));
    EXPECT_EQ(readFile(target), before);
    struct stat moved;
    ASSERT_EQ(stat(target.c_str(), &moved), 0);
    // Whole seconds are compared, as file systems differ in how finely they store a time.
    EXPECT_EQ(moved.st_mtim.tv_sec, original.st_mtim.tv_sec);
    EXPECT_TRUE(manager->sourceMoved());
    EXPECT_FALSE(holdsTemporaryFiles(other.path()));
}

TEST(MoveJob, CopyKeepsTheInput)
{
    TempDir dir;
    makeDirs(dir.file("backup"), 0700);
    const std::string input = writeGradientFile(dir.file("photo.png"), 16, 12);
    Chain chain;
    chain.processors.emplace_back(moveTo("backup", true));
    auto manager = runChain(input, chain);
    EXPECT_TRUE(fileExists(input));
    EXPECT_EQ(readFile(dir.file("backup/photo.png")), readFile(input));
    EXPECT_FALSE(manager->sourceMoved());
    // The copy counts among the run's files, so a folder monitor never takes it for a new image.
    ASSERT_EQ(manager->outputFiles().size(), 1u);
    // The copy is listed under its full resolved path although the job was given the relative
    // folder backup.
    EXPECT_EQ(manager->outputFiles()[0], realPath(dir.path()) + "/backup/photo.png");
}

TEST(MoveJob, CopyOrMoveIntoAMissingFolderMakesIt)
{
    const struct {
        const char* name;
        const char* folder;
        bool copy;
    } cases[] = {
        {"move into a missing folder", "missing", false},
        {"copy into a missing folder", "missing", true},
        {"copy into missing folders at depth", "missing/a/b", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string input = writeGradientFile(dir.file("photo.png"), 16, 12);
        const std::string before = readFile(input);
        Chain chain;
        chain.processors.emplace_back(moveTo(c.folder, c.copy));
        runChain(input, chain);
        EXPECT_EQ(chain.log.texts().back(), "Done");
        EXPECT_EQ(readFile(dir.file(std::string(c.folder) + "/photo.png")), before);
        // One comparison serves both kinds of job: the input must remain after a copy and be gone
        // after a move.
        EXPECT_EQ(fileExists(input), c.copy);
    }
}

// Every failure of a file job tells its cause in the job's status and the
// image's row, and leaves the original where it was.
TEST(FileJobs, FailureNamesItsCauseAndLeavesTheOriginal)
{
    const struct {
        const char* name;
        const char* folder;
        const char* filename;
        bool copy;
        bool overwrite;
        bool unprivileged;
        // "@" stands for the test's folder; the job's status, then the row.
        const char* status;
        // The status names the target path and the row leaves it out. For an existing target the
        // status reads "Unable to move original image to @/sorted/photo.png: file already exists",
        // the row just that the original could not be moved and the same cause. An invalid name
        // has no target to show in either.
        const char* row;
    } cases[] = {
        {"existing target without overwrite", "sorted", "[name][ext]", false, false, false,
         "Unable to move original image to @/sorted/photo.png: file already exists",
         "Skipped: the original could not be moved: file already exists"},
        {"a file where a folder goes", "blocker/sub", "[name][ext]", true, true, false,
         "Unable to copy original image to @/blocker/sub/photo.png: Cannot create the folder @/blocker: Not a "
         "directory",
         "Skipped: the original could not be copied: Cannot create the folder @/blocker: Not a directory"},
        {"a folder that may not be written", "locked", "[name][ext]", true, true, true,
         "Unable to copy original image to @/locked/photo.png: Cannot create a temporary file in @/locked: "
         "Permission denied",
         "Skipped: the original could not be copied: Cannot create a temporary file in @/locked: Permission denied"},
        {"a missing folder that may not be made", "locked/new", "[name][ext]", false, true, true,
         "Unable to move original image to @/locked/new/photo.png: Cannot create the folder @/locked/new: "
         "Permission denied",
         "Skipped: the original could not be moved: Cannot create the folder @/locked/new: Permission denied"},
        {"invalid target name", "sorted", "", false, true, false,
         "Unable to move/copy original image: invalid target file name", "Skipped: invalid target file name"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Open to all, so that an ordinary user reads the input.
        OpenFolder dir("/tmp");
        ASSERT_FALSE(dir.path().empty());
        const std::string folder = realPath(dir.path());
        makeDirs(folder + "/sorted", 0777);
        writeTextFile(folder + "/sorted/photo.png", "older");
        // An empty plain file stands where a folder is wanted, so making blocker/sub fails with
        // "Not a directory" for root as well. The locked folder stops just an ordinary user, which
        // is why its two cases set unprivileged.
        writeTextFile(folder + "/blocker", "");
        makeDirs(folder + "/locked", 0555);
        const std::string input = writeGradientFile(folder + "/photo.png", 16, 12);
        ASSERT_EQ(chmod(input.c_str(), 0666), 0);
        const std::string before = readFile(input);
        Chain chain;
        // The pointer is kept to set the remaining fields; the chain takes ownership below. Both
        // settings must be in place before runChain starts.
        MoveProcessor* move = moveTo(c.folder, c.copy);
        move->filename = c.filename;
        move->overwrite = c.overwrite;
        chain.processors.emplace_back(move);
        std::unique_ptr<ProcessorManager> manager;
        if (c.unprivileged) {
            UnprivilegedFiles unprivileged;
            manager = runChain(input, chain);
        } else {
            manager = runChain(input, chain);
        }
        std::string status = c.status;
        replaceAll(status, "@", folder);
        std::string row = c.row;
        replaceAll(row, "@", folder);
        EXPECT_EQ(manager->lastError(), status);
        EXPECT_EQ(chain.log.texts().back(), row);
        EXPECT_EQ(readFile(input), before);
        // Checked in each case, not just where overwriting is off: a job aimed at another folder
        // must not touch this file, nor may the one with an invalid name.
        EXPECT_EQ(readFile(folder + "/sorted/photo.png"), "older");
    }
}

// Removing a file needs write permission on the folder that holds it, not on the file. The input
// is therefore open to all while its folder is closed, and the backup lies outside that folder so
// that the copy before the delete succeeds.
TEST(DeleteJob, AFailedDeleteNamesItsCause)
{
    OpenFolder dir("/tmp");
    ASSERT_FALSE(dir.path().empty());
    const std::string folder = realPath(dir.path()) + "/in";
    makeDirs(folder, 0777);
    makeDirs(dir.path() + "/backup", 0777);
    ASSERT_EQ(chmod((dir.path() + "/backup").c_str(), 0777), 0);
    const std::string input = writeGradientFile(folder + "/photo.png", 16, 12);
    ASSERT_EQ(chmod(input.c_str(), 0666), 0);
    // The folder is closed last, after the input has been written and its mode set. Both cases
    // then share this one input, which works because neither manages to delete it.
    ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
    const struct {
        const char* name;
        bool inRun;
        const char* text;
    } cases[] = {
        // The manager deletes at the end of the chain and tells it in the row.
        {"at the end of a run", true,
         "Done, 1 of 2 skipped: the original could not be deleted: Cannot delete @: Permission denied"},
        // Without a manager the job deletes at once and tells it in its status.
        {"without a manager", false, "Unable to delete original image: Cannot delete @: Permission denied"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = c.text;
        replaceAll(text, "@", input);
        UnprivilegedFiles unprivileged;
        if (c.inRun) {
            Chain chain;
            chain.processors.emplace_back(moveTo(dir.path() + "/backup", true));
            chain.processors.emplace_back(new DeleteProcessor);
            runChain(input, chain);
            EXPECT_EQ(chain.log.texts().back(), text);
        } else {
            Image image(input);
            DeleteProcessor remove;
            TextLog log;
            remove.setCallback(&TextLog::record, &log);
            remove.run(&image);
            // The job may report other things as well, so the text is looked for anywhere in the
            // log and not just at its end.
            EXPECT_THAT(log.texts(), testing::Contains(text));
        }
        EXPECT_TRUE(fileExists(input));
    }
    // The folder is opened again so that its contents can be removed along with the outer folder.
    chmod(folder.c_str(), 0777);
}

TEST(MoveJob, NumberedCopiesNeverReplaceAnEarlierOne)
{
    TempDir dir;
    makeDirs(dir.file("backup"), 0700);
    const std::string input = dir.file("photo.png");
    std::vector<std::string> contents;
    for (size_t run = 0; run < 3; ++run) {
        // The same path is rewritten with widths of 16, 17 and 18, so each run copies different
        // bytes. If a later run had replaced an earlier copy, the comparison by number below would
        // show it.
        gradientImage(16 + run, 12).write(input);
        contents.push_back(readFile(input));
        Chain chain;
        MoveProcessor* copy = moveTo("backup", true);
        copy->sequenceAppend = true;
        chain.processors.emplace_back(copy);
        runChain(input, chain);
        EXPECT_EQ(chain.log.texts().back(), "Done");
    }
    for (size_t run = 0; run < 3; ++run) {
        EXPECT_EQ(readFile(dir.file("backup/photo-" + std::to_string(run + 1) + ".png")), contents[run]);
    }

    // Runs side by side that number copies of different inputs in one
    // folder: each takes a number of its own.
    const int inputs = 8;
    // Each chain is held through a pointer and stays in place while the list grows. All are built
    // before the threads start, and each thread then works with its own chain and input; just the
    // target folder is shared.
    std::vector<std::unique_ptr<Chain>> chains;
    std::vector<std::string> expected;
    for (int i = 0; i < inputs; ++i) {
        const std::string path = dir.file("in" + std::to_string(i) + ".png");
        gradientImage(8 + i, 8).write(path);
        expected.push_back(readFile(path));
        chains.emplace_back(new Chain);
        MoveProcessor* copy = moveTo("shared", true);
        copy->filename = "copy-[seq][ext]";
        chains.back()->processors.emplace_back(copy);
    }
    makeDirs(dir.file("shared"), 0700);
    // A simple starting gate: each thread counts itself off and waits until the count of 8 has
    // reached 0. The runs then begin close together, which gives them a real chance to reach for
    // the same number.
    std::atomic<int> waiting{inputs};
    std::vector<std::thread> workers;
    for (int i = 0; i < inputs; ++i) {
        // The index is taken by value because the loop goes on changing it while the threads run.
        // The rest is taken by reference and stays valid, since the threads are joined before this
        // function ends.
        workers.emplace_back([&, i] {
            --waiting;
            while (waiting > 0) {
                std::this_thread::yield();
            }
            runChain(dir.file("in" + std::to_string(i) + ".png"), *chains[i]);
        });
    }
    for (std::thread& worker : workers) {
        worker.join();
    }
    std::vector<std::string> copies;
    for (int k = 1; k <= inputs; ++k) {
        copies.push_back(readFile(dir.file("shared/copy-" + std::to_string(k) + ".png")));
    }
    // Which input gets which number depends on timing, so both lists are sorted and compared as
    // sets of contents. A lost or doubled copy still shows up.
    std::sort(copies.begin(), copies.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(copies, expected);
    // Eight entries and no more: a skipped number, a second copy or a temporary file left behind
    // would change the count.
    EXPECT_EQ(folderEntries(dir.file("shared")).size(), static_cast<size_t>(inputs));
}

TEST(MoveJob, SplitInputIsCopiedOnce)
{
    TempDir dir;
    makeDirs(dir.file("backup"), 0700);
    const std::string input = writeGradientFile(dir.file("photo.png"), 16, 12);
    Image image(input);
    for (int i = 0; i < 3; ++i) {
        // The pieces give the image three leaves. A job that worked on each leaf would copy the
        // one source file three times.
        Image piece(gradientImage(4, 4));
        image.addChild(&piece);
    }
    std::unique_ptr<MoveProcessor> copy(moveTo("backup", true));
    // With numbering on, a second copy would get the name photo-2.png and be seen. Without it the
    // copies would share one name and the repetition would go unnoticed.
    copy->sequenceAppend = true;
    copy->run(&image);
    EXPECT_TRUE(fileExists(dir.file("backup/photo-1.png")));
    EXPECT_FALSE(fileExists(dir.file("backup/photo-2.png")));
    EXPECT_EQ(copy->errorText(), "");
}

// Move and copy aim at the same name in an existing folder, so nothing about the target would hold
// either job back. Just the preview may be the reason that the file stays put, and it must be so
// on both preview paths.
TEST(MoveJob, PreviewNeverMovesOrCopies)
{
    for (RunMode mode : {RunMode::PreviewRun, RunMode::PreviewSteps}) {
        TempDir dir;
        makeDirs(dir.file("sorted"), 0700);
        const std::string input = writeGradientFile(dir.file("photo.png"), 16, 12);
        Chain chain;
        chain.processors.emplace_back(moveTo("sorted", false));
        chain.processors.emplace_back(moveTo("sorted", true));
        auto manager = runChain(input, chain, mode);
        EXPECT_TRUE(fileExists(input));
        EXPECT_FALSE(fileExists(dir.file("sorted/photo.png")));
        EXPECT_FALSE(manager->sourceMoved());
    }
}

namespace {

// Writes a copy of each leaf, as the output job does, with the kinds of
// metadata that photos carry added to what the input had.
class MetadataWriter : public Processor
{
public:
    std::string path;
    bool withIcc = false;

    Processor* clone() const override { return new MetadataWriter(*this); }
    void process(Image* image) override
    {
        // The length is passed along because the data contains a zero byte, at which a plain C
        // string would end. Ten is the five leading bytes plus the five letters of the word.
        static const std::string iptc("\x1c\x02\x05\x00\x05title", 10);
        static const std::string xmp =
            "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
            "<rdf:Description rdf:about='' xmlns:xmp='http://ns.adobe.com/xap/1.0/' "
            "xmp:CreateDate='2016-08-01T12:30:00'/></rdf:RDF></x:xmpmeta>";
        // The additions go onto a copy, and they come after a strip job earlier in the chain has
        // run. What that job's flags name can therefore not be removed when the job runs; it has
        // to be done when the file is written.
        Magick::Image copy(image->magick());
        if (withIcc) {
            copy.iccColorProfile(wideGamutRgbProfile());
        }
        copy.profile("IPTC", Magick::Blob(iptc.data(), iptc.size()));
        copy.profile("XMP", Magick::Blob(xmp.data(), xmp.size()));
        copy.comment("a comment");
        writeImage(image, copy, path);
    }
};

StripProcessor* stripOf(const std::string& flags)
{
    StripProcessor* strip = new StripProcessor;
    const auto has = [&flags](const char* flag) {
        // Both the list and the flag are wrapped in spaces, so that a flag matches as a whole word
        // at the start, middle or end. In "created modified png" the search for " png " succeeds
        // because of the space added at the end. The word "all" works just on its own.
        return flags == "all" || (" " + flags + " ").find(std::string(" ") + flag + " ") != std::string::npos;
    };
    // There is no setting for XMP here. The expected results show it going with the EXIF and the
    // IPTC flag, whichever of them is set.
    strip->stripIcc = has("icc");
    strip->stripExif = has("exif");
    strip->stripIptc = has("iptc");
    strip->stripComments = has("comments");
    strip->stripCreationDate = has("created");
    strip->stripModificationDate = has("modified");
    strip->stripPngChunks = has("png");
    return strip;
}

// The kinds of metadata a file read back holds, in a fixed order.
std::string metadataKinds(const std::string& path)
{
    Magick::Image image(path);
    std::set<std::string> profiles;
    // The iterator's position is kept in the image, so it is put back to the start before the
    // names are read.
    MagickCore::ResetImageProfileIterator(image.image());
    for (const char* name = MagickCore::GetNextImageProfile(image.image()); name != nullptr;
         name = MagickCore::GetNextImageProfile(image.image())) {
        profiles.insert(name);
    }
    std::string kinds;
    const auto add = [&kinds](bool present, const char* kind) {
        if (present) {
            kinds += kinds.empty() ? kind : std::string(" ") + kind;
        }
    };
    add(profiles.count("icc") > 0, "icc");
    add(profiles.count("exif") > 0, "exif");
    // IPTC data may be read back inside the Photoshop resource block, named 8bim, so either
    // profile counts as the same kind.
    add(profiles.count("iptc") > 0 || profiles.count("8bim") > 0, "iptc");
    add(profiles.count("xmp") > 0, "xmp");
    add(!image.comment().empty(), "comment");
    return kinds;
}

// The ancillary chunks of a PNG file and the keys of its text chunks.
std::string pngChunks(const std::string& path)
{
    const std::string data = readFile(path);
    std::set<std::string> found;
    // The first chunk follows the 8 bytes of the PNG signature. The condition asks for 8 more
    // bytes, so that length and type can be read in full; a shorter remainder ends the walk.
    for (size_t at = 8; at + 8 <= data.size();) {
        // The length is stored with its highest byte first: the bytes 0, 0, 1, 4 mean 260. Without
        // the step through unsigned char, a byte from 128 up could turn negative and spoil the
        // sum.
        const size_t length = (static_cast<size_t>(static_cast<unsigned char>(data[at])) << 24) |
                              (static_cast<size_t>(static_cast<unsigned char>(data[at + 1])) << 16) |
                              (static_cast<size_t>(static_cast<unsigned char>(data[at + 2])) << 8) |
                              static_cast<unsigned char>(data[at + 3]);
        const std::string type = data.substr(at + 4, 4);
        if (type == "tEXt" || type == "zTXt" || type == "iTXt") {
            // The key ends at the first zero byte. If there is none, the length of the chunk is
            // the limit. The keys for single EXIF properties are reduced to one entry, so the
            // expected text does not depend on how many there are.
            const std::string key = data.substr(at + 8, std::min(length, data.find('\0', at + 8) - (at + 8)));
            found.insert(key.compare(0, 5, "exif:") == 0 ? "text:exif" : "text:" + key);
        } else if (type[0] >= 'a' && type[0] <= 'z') {
            found.insert(type);
        }
        // A chunk takes 12 bytes beside its data: length, type and checksum of 4 each. From IHDR
        // at 8 with 13 bytes of data the walk goes on to 33.
        at += 12 + length;
    }
    std::string chunks;
    // The set has dropped repeats and sorts by byte value, capitals before small letters, so tIME
    // comes before the text entries. The expected lists follow that order.
    for (const std::string& each : found) {
        chunks += chunks.empty() ? each : " " + each;
    }
    return chunks;
}

// Puts the strip job ahead of the writer and takes ownership of it, so callers set its fields
// beforehand. The last text of the log is returned for the caller to compare, and the written file
// is left at the output path.
std::string runStripChain(const std::string& input, const std::string& output, StripProcessor* strip, bool withIcc)
{
    Chain chain;
    chain.processors.emplace_back(strip);
    MetadataWriter* writer = new MetadataWriter;
    writer->path = output;
    writer->withIcc = withIcc;
    chain.processors.emplace_back(writer);
    auto manager = runChain(input, chain);
    return chain.log.texts().back();
}

} // namespace

TEST(StripJob, WrittenJpegLosesTheKindsOfDataItsFlagsName)
{
    // The dates and PNG flags change nothing in a JPEG. The last row sets each flag on a job that
    // is switched off and expects the full list, so the enabled setting has to be honoured at
    // writing time as well.
    const struct {
        const char* flags;
        bool enabled;
        const char* kept;
    } cases[] = {
        {"", true, "icc exif iptc xmp comment"},
        {"icc", true, "exif iptc xmp comment"},
        {"exif", true, "icc iptc comment"},
        {"iptc", true, "icc exif comment"},
        {"comments", true, "icc exif iptc xmp"},
        {"created modified png", true, "icc exif iptc xmp comment"},
        {"all", true, ""},
        {"all", false, "icc exif iptc xmp comment"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "flags '" << c.flags << "'" << (c.enabled ? "" : ", disabled"));
        TempDir dir;
        const std::string input = writeExifJpeg(dir.file("photo.jpg"), "2016:08:01 12:30:00");
        StripProcessor* strip = stripOf(c.flags);
        strip->enabled = c.enabled;
        EXPECT_EQ(runStripChain(input, dir.file("out.jpg"), strip, true), "Done");
        EXPECT_EQ(metadataKinds(dir.file("out.jpg")), c.kept);
    }
}

TEST(StripJob, WrittenPngLosesDatesTextAndAncillaryChunksPerFlag)
{
    // No colour profile is added here. The rows show which entries belong together: the
    // modification flag takes both tIME and text:date:modify, and the EXIF flag takes eXIf,
    // text:exif and the XMP text. The PNG flag alone takes bKGD, cHRM and pHYs, but leaves tIME to
    // the modification flag.
    const struct {
        const char* flags;
        const char* kept;
    } cases[] = {
        {"", "bKGD cHRM eXIf pHYs tIME text:Comment text:Raw profile type iptc text:Raw profile type xmp "
             "text:date:create text:date:modify text:exif"},
        {"created", "bKGD cHRM eXIf pHYs tIME text:Comment text:Raw profile type iptc text:Raw profile type xmp "
                    "text:date:modify text:exif"},
        {"modified", "bKGD cHRM eXIf pHYs text:Comment text:Raw profile type iptc text:Raw profile type xmp "
                     "text:date:create text:exif"},
        {"exif", "bKGD cHRM pHYs tIME text:Comment text:Raw profile type iptc text:date:create text:date:modify"},
        // Without the Photoshop resource block the library adds a gAMA chunk.
        {"iptc", "bKGD cHRM eXIf gAMA pHYs tIME text:Comment text:date:create text:date:modify text:exif"},
        {"comments", "bKGD cHRM eXIf pHYs tIME text:Raw profile type iptc text:Raw profile type xmp "
                     "text:date:create text:date:modify text:exif"},
        // Chunks that hold data another flag keeps stay.
        {"png", "eXIf tIME text:Comment text:Raw profile type iptc text:Raw profile type xmp text:date:create "
                "text:date:modify text:exif"},
        // Text chunks of the kinds whose flags are off stay.
        {"png comments modified", "eXIf text:Raw profile type iptc text:Raw profile type xmp text:date:create text:exif"},
        {"all", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "flags '" << c.flags << "'");
        TempDir dir;
        const std::string input = writeExifJpeg(dir.file("photo.jpg"), "2016:08:01 12:30:00");
        EXPECT_EQ(runStripChain(input, dir.file("out.png"), stripOf(c.flags), false), "Done");
        EXPECT_EQ(pngChunks(dir.file("out.png")), c.kept);
    }
}

TEST(StripJob, KeepsPixelsAndAlpha)
{
    TempDir dir;
    const std::string input = writeRgbaPng(dir.file("photo.png"));
    EXPECT_EQ(runStripChain(input, dir.file("out.png"), stripOf("all"), false), "Done");
    const Magick::Image written(dir.file("out.png"));
    // Transparency is part of the picture and not metadata, so it has to survive even when each
    // flag is set.
    EXPECT_TRUE(written.matte());
    EXPECT_LE(maxChannelDifference(written, Magick::Image(input)), 0.5);
}

// What the strip job leaves in the files that an output job writes, read by
// exiftool from photos as cameras and editors leave them.
namespace {

struct StripCase
{
    const char* flags;
    const char* kept;
};

// Runs a strip job and an output job of the format code (which, with the
// input's colour space, puts the input's profile on what it writes) over the
// input, and gives what the written file holds.
std::string writtenMetadata(const std::string& input, int type, const char* extension, StripProcessor* strip,
                            bool stripFirst)
{
    // This run is set up without runChain because the place of the strip job varies. Its result is
    // judged by lastError() and the list of written files, so no log is attached.
    ProcessorManager manager(input);
    std::unique_ptr<StripProcessor> stripping(strip);
    OutputProcessor output;
    output.type = type;
    output.folder = "out";
    output.filename = std::string("[name]") + extension;
    // Exactly one of the two conditions adds the strip job, before or after the output job. The
    // jobs run in the order in which they were added.
    if (stripFirst) {
        manager.addProcessor(stripping.get());
    }
    manager.addProcessor(&output);
    if (!stripFirst) {
        manager.addProcessor(stripping.get());
    }
    manager.resetRunState();
    manager.process();
    EXPECT_EQ(manager.lastError(), "");
    // The first entry may be read just when there is one. The early return gives an empty text,
    // which the case of the "all" flag also expects, so the failure is recorded separately.
    if (manager.outputFiles().size() != 1) {
        ADD_FAILURE() << "no file written";
        return "";
    }
    return metadataOf(manager.outputFiles()[0]);
}

} // namespace

TEST(StripData, TaggedJpegLosesWhatEachFlagNames)
{
    TempDir dir;
    const std::string input = writeTaggedJpeg(dir);
    // The input must hold each kind to begin with. Otherwise a kind missing from the output would
    // prove nothing about the flag.
    ASSERT_EQ(metadataOf(input), "comment exif gps icc iptc xmp");
    const StripCase cases[] = {
        {"", "comment exif gps icc iptc xmp"},
        {"icc", "comment exif gps iptc xmp"},
        // GPS lives in the EXIF data; XMP repeats the camera's data.
        {"exif", "comment icc iptc"},
        {"iptc", "comment exif gps icc"},
        {"comments", "exif gps icc iptc xmp"},
        {"created modified png", "comment exif gps icc iptc xmp"},
        {"all", ""},
    };
    // The same results are expected in both orders, so the flags must reach the output file even
    // when the strip job comes later in the chain.
    for (bool stripFirst : {true, false}) {
        for (const StripCase& c : cases) {
            SCOPED_TRACE(testing::Message() << "flags '" << c.flags << "'"
                                            << (stripFirst ? "" : ", strip job after the output job"));
            EXPECT_EQ(writtenMetadata(input, 2, ".jpg", stripOf(c.flags), stripFirst), c.kept);
        }
    }
    StripProcessor* off = stripOf("all");
    // The job is switched off before the call, since writtenMetadata takes ownership and deletes
    // it on return.
    off->enabled = false;
    EXPECT_EQ(writtenMetadata(input, 2, ".jpg", off, true), "comment exif gps icc iptc xmp");
}

TEST(StripData, PngWithTextChunksLosesWhatEachFlagNames)
{
    TempDir dir;
    const std::string input = writeTaggedPng(dir);
    ASSERT_EQ(metadataOf(input), "bKGD cHRM comment created exif exif-text gps icc icc-text iptc modified pHYs tIME text xmp");
    // The library does not read the EXIF chunk of a PNG; what it held comes
    // back as the text of its properties, and goes with them.
    const char* const all = "bKGD cHRM comment created exif-text icc icc-text iptc modified pHYs tIME text xmp";
    // The expected lists start from what survives with no flags, not from the input's own list.
    // The colour profile flag takes the profile and its text form together, and the PNG flag also
    // takes the plain text entry while the comment stays for its own flag.
    const StripCase cases[] = {
        {"", all},
        {"icc", "bKGD cHRM comment created exif-text iptc modified pHYs tIME text xmp"},
        {"exif", "bKGD cHRM comment created icc icc-text iptc modified pHYs tIME text"},
        {"iptc", "bKGD cHRM comment created exif-text icc icc-text modified pHYs tIME text"},
        {"comments", "bKGD cHRM created exif-text icc icc-text iptc modified pHYs tIME text xmp"},
        {"created", "bKGD cHRM comment exif-text icc icc-text iptc modified pHYs tIME text xmp"},
        {"modified", "bKGD cHRM comment created exif-text icc icc-text iptc pHYs text xmp"},
        // Chunks that hold what another flag keeps stay.
        {"png", "comment created exif-text icc icc-text iptc modified tIME xmp"},
        {"png comments created modified", "exif-text icc icc-text iptc xmp"},
        {"all", ""},
    };
    for (const StripCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "flags '" << c.flags << "'");
        EXPECT_EQ(writtenMetadata(input, 3, ".png", stripOf(c.flags), true), c.kept);
    }
}
