// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cstdio>

#include "main/platform.h"
#include "main/processor_manager.h"
#include "processors/move.h"
#include "processors/output.h"
#include "processors/text_overlay.h"
#include "support/fixtures.h"

namespace {

// Checks that text which a photo's EXIF date, its name or its folder puts in place of a tag is not
// expanded again when it happens to read like a tag itself. Each row of one table names a job, a
// photo and the templates, and the test builds that photo in a fresh folder. The row then goes one
// of three ways: the output job runs through a ProcessorManager, the move job is asked for its
// target, and the text job expands its content. The result is compared with the expected path or
// text.
enum class TagUser
{
    outputJob,
    moveJob,
    // The text job's content, as it is drawn.
    textJob
};

// Filled by position in the table, so a new field has to go into every row at the same place.
struct TagValueCase
{
    const char* label;
    TagUser user;
    // The input's folder, relative to the temporary folder, and its name.
    const char* inputFolder;
    const char* inputName;
    // Written into the photo as it stands, so it need not be a date.
    const char* exifDate;
    // The job's folder and file name templates, or the text job's content.
    const char* folder;
    // For the text job this is the content to expand, and the folder and sequenceAppend are not
    // used.
    const char* filename;
    bool sequenceAppend;
    // Relative to the temporary folder, or the text drawn.
    const char* expected;
};

} // namespace

TEST(TagValues, WhatTheFileOrTheSystemGivesATagGoesInAsTextNeverAsAnotherTag)
{
    const char* date = "2016:08:01 12:30:00";
    const TagUser output = TagUser::outputJob;
    const TagUser move = TagUser::moveJob;
    const TagUser text = TagUser::textJob;
    // Several rows set a tag's text from the photo beside the same tag in the template. In the
    // second one the folder stays "[seq]" as the EXIF date gave it, while the template's own [seq]
    // becomes 1: in/[seq]/a_1.jpg.
    const TagValueCase cases[] = {
        {"EXIF date reading [seq], in the name", output, "in", "a.jpg", "[seq]", "", "[name] [exifDateTime][ext]",
         false, "in/a [seq].jpg"},
        {"EXIF date reading [seq], as the folder of a numbered name", output, "in", "a.jpg", "[seq]",
         "[exifDateTime]", "[name]_[seq][ext]", false, "in/[seq]/a_1.jpg"},
        {"input named [seq]", output, "in", "[seq].jpg", date, "", "[name]-x[ext]", false, "in/[seq]-x.jpg"},
        {"input named [ext], numbered", output, "in", "[ext].jpg", date, "", "[name][ext]", true, "in/[ext]-1.jpg"},
        {"input folder named [seq], numbered name", output, "[seq]", "a.jpg", date, "", "[name]_[seq][ext]", false,
         "[seq]/a_1.jpg"},
        {"input named [ext]", move, "in", "[ext].jpg", date, "", "[name][ext]", false, "in/[ext].jpg"},
        {"input named [seq]", move, "in", "[seq].jpg", date, "", "[source_name]-moved[ext]", false,
         "in/[seq]-moved.jpg"},
        {"input folder named [seq], numbered name", move, "[seq]", "a.jpg", date, "sorted", "[name][ext]", true,
         "[seq]/sorted/a-1.jpg"},
        {"EXIF date reading a date tag", text, "in", "a.jpg", "[dateTimeNow:%Y]", "", "taken [exifDateTime]", false,
         "taken [dateTimeNow:%Y]"},
        {"EXIF date reading the output's tags", text, "in", "a.jpg", "[name][seq]", "", "[exifDateTimeOriginal]",
         false, "[name][seq]"},
    };
    for (const TagValueCase& c : cases) {
        SCOPED_TRACE(c.label);
        TempDir dir;
        // Links in the temporary folder's path are resolved first, because the results are
        // compared as whole path strings.
        const std::string base = realPath(dir.path());
        makeDirs(base + "/" + c.inputFolder, 0700);
        // The library would read a name's brackets as a frame range: the
        // photo is written under a plain name first.
        const std::string input = base + "/" + c.inputFolder + "/" + c.inputName;
        ASSERT_EQ(std::rename(writeExifJpeg(base + "/fixture.jpg", c.exifDate).c_str(), input.c_str()), 0);

        if (c.user == TagUser::outputJob) {
            OutputProcessor job;
            job.folder = c.folder;
            job.filename = c.filename;
            job.sequenceAppend = c.sequenceAppend;
            ProcessorManager manager(input);
            manager.addProcessor(&job);
            manager.process();
            EXPECT_EQ(manager.lastError(), "");
            EXPECT_EQ(manager.outputFiles(), std::vector<std::string>{base + "/" + c.expected});
        } else if (c.user == TagUser::moveJob) {
            MoveProcessor job;
            job.folder = c.folder;
            job.filename = c.filename;
            job.sequenceAppend = c.sequenceAppend;
            // The move job is only asked where the photo would go; its run is not started.
            Image image(input);
            wxFileName target;
            ASSERT_TRUE(job.targetFileName(&image, target));
            EXPECT_EQ(toUtf8(target.GetFullPath()), base + "/" + c.expected);
        } else {
            TextProcessor job;
            Image image(input);
            EXPECT_EQ(job.expandTags(&image, c.filename), c.expected);
        }
    }
}
