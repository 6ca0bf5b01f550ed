// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <functional>

#include "main/processor_manager.h"
#include "main/utils.h"
#include "processors/delete.h"
#include "processors/output.h"
#include "support/fixtures.h"

namespace {

// Runs the processors on the manager and returns the last text reported. The manager comes by
// reference so that the caller can read its counts and last error afterwards. At least one text
// must arrive, because back() on an empty list is undefined.
std::string finalText(ProcessorManager& manager, const std::vector<Processor*>& processors)
{
    manager.addProcessors(processors);
    manager.resetRunState();
    TextLog log;
    manager.setCallback(&TextLog::record, &log);
    manager.process();
    // The log is local to this function, so the manager must let go of its address before the
    // function returns.
    manager.clearCallback();
    return log.texts().back();
}

} // namespace

TEST(RunStatus, SkippedOutputEndsTheRunWithItsReasonAndKeepsTheOriginal)
{
    struct Case
    {
        const char* name;
        const char* text;
        // Makes the input in the folder and sets the output job up; returns the input.
        std::function<std::string(const TempDir&, OutputProcessor&)> setUp;
    };
    // The first case relies on the default output name, which turns in.png into in-processed.png.
    // The at sign in an expected text stands for the temporary folder, whose path is known only at
    // run time.
    const Case cases[] = {
        {"target exists", "Skipped: file already exists",
         [](const TempDir& dir, OutputProcessor& output) {
             output.overwrite = false;
             writeTextFile(dir.file("in-processed.png"), "kept");
             return writeGradientFile(dir.file("in.png"), 8, 8);
         }},
        {"no writer for the input's format", "Skipped: unsupported format",
         [](const TempDir& dir, OutputProcessor&) { return writeGradientFile(dir.file("in.ico"), 8, 8); }},
        {"no name", "Skipped: invalid file name",
         [](const TempDir& dir, OutputProcessor& output) {
             output.filename = "[ext]";
             // The prefix tells the library the format, because the name has no extension to take
             // it from. With no extension, the pattern [ext] leaves nothing to name the output
             // with.
             gradientImage(8, 8).write("png:" + dir.file("in"));
             return dir.file("in");
         }},
        {"folder below a file", "Skipped: the folder cannot be created: Cannot create the folder @/file: Not a directory",
         [](const TempDir& dir, OutputProcessor& output) {
             writeTextFile(dir.file("file"), "");
             // The parent of this folder is a regular file, so the system refuses to create it
             // with the "Not a directory" at the end of the expected text.
             output.folder = dir.file("file/out");
             return writeGradientFile(dir.file("in.png"), 8, 8);
         }},
    };
    for (const Case& c : cases) {
        TempDir dir;
        OutputProcessor output;
        // Runs after the output and would remove the input, so an unchanged folder also proves
        // that a skipped output holds the deletion back.
        DeleteProcessor remove;
        const std::string input = c.setUp(dir, output);
        // Taken after setUp, so that the files the case itself makes count as already there, and
        // before the manager runs.
        const std::vector<std::string> before = folderEntries(dir.path());
        ProcessorManager manager(input);
        std::string text = c.text;
        replaceAll(text, "@", dir.path());
        EXPECT_EQ(finalText(manager, {&output, &remove}), text) << c.name;
        EXPECT_EQ(manager.skippedCount(), 1) << c.name;
        EXPECT_EQ(manager.writtenCount(), 0) << c.name;
        // A skip is an outcome of its own and must not be recorded as an error.
        EXPECT_TRUE(manager.lastError().empty()) << c.name;
        // Nothing written, nothing deleted.
        EXPECT_EQ(folderEntries(dir.path()), before) << c.name;
    }
    // Repeats the first case to read the existing target back, because an overwrite would leave
    // the name in the folder and change only the content.
    TempDir dir;
    OutputProcessor output;
    output.overwrite = false;
    writeTextFile(dir.file("in-processed.png"), "kept");
    ProcessorManager manager(writeGradientFile(dir.file("in.png"), 8, 8));
    finalText(manager, {&output});
    EXPECT_EQ(readFile(dir.file("in-processed.png")), "kept");
}

TEST(RunStatus, OneOfTwoOutputsSkippedIsToldWithTheCounts)
{
    TempDir dir;
    OutputProcessor first;
    first.filename = "[name]-a.png";
    OutputProcessor second;
    second.filename = "[name]-b.png";
    second.overwrite = false;
    // Only the second output finds its target taken. The first writes in-a.png, so one of two is
    // skipped and the final text starts with "Done" instead of "Skipped".
    writeTextFile(dir.file("in-b.png"), "kept");
    DeleteProcessor remove;
    ProcessorManager manager(writeGradientFile(dir.file("in.png"), 8, 8));
    EXPECT_EQ(finalText(manager, {&first, &second, &remove}), "Done, 1 of 2 skipped: file already exists");
    EXPECT_EQ(manager.writtenCount(), 1);
    EXPECT_EQ(manager.skippedCount(), 1);
    EXPECT_TRUE(fileExists(dir.file("in-a.png")));
    // One skipped output is enough to keep the original, even though the other was written.
    EXPECT_TRUE(fileExists(dir.file("in.png")));

    // The next run counts afresh.
    second.overwrite = true;
    // The input is still there because the deletion was held back. in-a.png exists by now too, so
    // the count of two also shows that an output overwrites by default.
    ProcessorManager again(dir.file("in.png"));
    EXPECT_EQ(finalText(again, {&first, &second}), "Done");
    EXPECT_EQ(again.writtenCount(), 2);
    EXPECT_EQ(again.skippedCount(), 0);
}

TEST(RunStatus, LibraryErrorsReachTheRowWithoutTheLibrarysDecorations)
{
    // Stands in for any processor whose library call throws, with a message in the library's own
    // layout.
    class Failing : public Processor
    {
    public:
        Processor* clone() const override { return new Failing(*this); }
        void process(Image*) override
        {
            // The library puts the client name in front and the source position after the at sign.
            // Asking for the name at run time keeps the prefix right whatever the test program is
            // called.
            throw Magick::ErrorImage(std::string(MagickCore::GetClientName()) +
                                     ": bad thing `x' @ error/foo.c/Bar/12");
        }
    };
    TempDir dir;
    Failing failing;
    ProcessorManager manager(writeGradientFile(dir.file("in.png"), 8, 8));
    // Both decorations are cut, leaving the reason with its quoted argument. The reported text
    // adds "Error: " in front, while lastError holds the bare reason.
    EXPECT_EQ(finalText(manager, {&failing}), "Error: bad thing `x'");
    EXPECT_EQ(manager.lastError(), "bad thing `x'");
}
