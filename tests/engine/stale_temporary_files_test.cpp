#include <gtest/gtest.h>

#include <algorithm>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include "main/safe_file.h"
#include "support/fixtures.h"

namespace {

// Sets the entry's times an hour back, before the test program started.
void age(const std::string& path)
{
    timeval times[2];
    gettimeofday(&times[0], nullptr);
    times[0].tv_sec -= 3600;
    times[1] = times[0];
    ASSERT_EQ(lutimes(path.c_str(), times), 0) << path;
}

std::vector<std::string> sorted(std::vector<std::string> names)
{
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

TEST(StaleTemporaryFiles, OnlyOurOwnOlderThanTheProcessAreRemoved)
{
    TempDir dir;
    struct Entry
    {
        const char* name;
        enum { File, Link, Folder } kind;
        bool old;
        bool removed;
    };
    const Entry entries[] = {
        {".quorin-Ab12Cd", Entry::File, true, true},
        {".quorin-Ab12Cd.jpg", Entry::File, true, true},
        {".quorin-Ef34Gh", Entry::File, false, false},  // a write going on now
        {".quorin-Ab1", Entry::File, true, false},
        {".quorin-Ab1_Cd", Entry::File, true, false},
        {".quorin-Ab12Cd.tar.gz", Entry::File, true, false},
        {"quorin-Ab12Cd", Entry::File, true, false},
        {"photo.jpg", Entry::File, true, false},
        {".quorin-Zz99Zz.png", Entry::Link, true, false},
        {".quorin-Yy88Yy", Entry::Folder, true, false},
    };
    std::vector<std::string> kept;
    for (const Entry& e : entries) {
        const std::string path = dir.file(e.name);
        if (e.kind == Entry::File) {
            writeTextFile(path, "x");
        } else if (e.kind == Entry::Link) {
            ASSERT_EQ(symlink("photo.jpg", path.c_str()), 0);
        } else {
            ASSERT_EQ(mkdir(path.c_str(), 0700), 0);
        }
        if (e.old) {
            age(path);
        }
        if (!e.removed) {
            kept.push_back(e.name);
        }
    }
    EXPECT_EQ(removeStaleTemporaryFiles(dir.path()), 2);
    EXPECT_EQ(sorted(folderEntries(dir.path())), sorted(kept));
    EXPECT_EQ(removeStaleTemporaryFiles(dir.file("missing")), 0);
}

TEST(StaleTemporaryFiles, TheNextWriteInTheFolderRemovesThem)
{
    TempDir dir;
    writeTextFile(dir.file(".quorin-Qw12Er"), "left by a killed save");
    age(dir.file(".quorin-Qw12Er"));
    writeTextFile(dir.file(".quorin-Ty34Ui.png"), "left by a killed output");
    age(dir.file(".quorin-Ty34Ui.png"));
    ASSERT_TRUE(writeFileAtomically(dir.file("list.qrj"), std::string("saved")));
    EXPECT_EQ(folderEntries(dir.path()), std::vector<std::string>{"list.qrj"});
}
