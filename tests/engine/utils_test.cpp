// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <locale>

#include "main/cascades.h"
#include "main/platform.h"
#include "main/utils.h"
#include "main/utils.h"
#include "support/fixtures.h"

// Pins down exact results of the text, number, clamping and resource helpers with small literal
// inputs. One test swaps the process-wide locale and puts it back at its end. The resource tests
// compare paths with the folder the program reports, and the last of them redirects that folder
// through an environment variable and lets child processes exit, to observe their status and
// message.
TEST(Utils, SplitDropsEmptyPieces)
{
    EXPECT_EQ(split(";a;;b;", ';'), (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(split("", ';').empty());
    EXPECT_EQ(split("one", ';'), (std::vector<std::string>{"one"}));
}

namespace {

// Numbers written with a decimal comma and dotted thousands, as in many
// users' settings.
class CommaNumbers : public std::numpunct<char>
{
protected:
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    // The byte value 3 groups digits by threes: a stream with this locale would print 1234.5 as
    // "1.234,5".
    std::string do_grouping() const override { return "\3"; }
};

} // namespace

TEST(Utils, NumbersIgnoreTheUsersLocale)
{
    // A locale with a decimal comma must not leak into files.
    const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new CommaNumbers));
    EXPECT_EQ(toString(0.1), "0.1");
    EXPECT_EQ(toString(2.5), "2.5");
    EXPECT_EQ(toString(1234.5), "1234.5");
    EXPECT_EQ(toString(1234567.0), "1.23457e+06");
    EXPECT_DOUBLE_EQ(toDouble(" 2.5x"), 2.5);
    EXPECT_DOUBLE_EQ(toDouble("1.234"), 1.234);
    // The global locale outlives the test, so without this later tests would format numbers with
    // commas.
    std::locale::global(previous);
}

TEST(Utils, ClampTestsTheLowerBoundFirst)
{
    EXPECT_DOUBLE_EQ(clamp(5.0, 0.0, 1.0), 1.0);
    EXPECT_DOUBLE_EQ(clamp(-1.0, 0.0, 1.0), 0.0);
    // With crossed bounds, 0.5 is below 2.0 and becomes 2.0; capping that again at the upper bound
    // would give 1.0.
    EXPECT_DOUBLE_EQ(clamp(0.5, 2.0, 1.0), 2.0);
}

TEST(Utils, ReplaceAllContinuesAfterTheInsertedText)
{
    std::string text = "aaa";
    // Three letters become six; searching the inserted text again would never end.
    replaceAll(text, "a", "aa");
    EXPECT_EQ(text, "aaaaaa");
    replaceAll(text, "", "x");
    EXPECT_EQ(text, "aaaaaa");
}

TEST(Utils, UrlEncodeKeepsOnlyUnreservedBytes)
{
    // Each byte of a multi-byte character is escaped by itself, so the two bytes c3 bc become
    // %C3%BC.
    EXPECT_EQ(urlEncode("a b-._~\xc3\xbc&="), "a%20b-._~%C3%BC%26%3D");
}

TEST(Resources, PathIsTheResourcesFolderAndName)
{
    EXPECT_EQ(resourcePath("bitmaps/none.png", false), resourcesDir() + "/bitmaps/none.png");
    EXPECT_EQ(resourcePath("magick/policy.xml"), resourcesDir() + "/magick/policy.xml");
}

TEST(Resources, InstalledCascadesMatchTheirPinnedDigests)
{
    for (const CascadeFile& cascade : kCascadeFiles) {
        EXPECT_EQ(sha256Hex(readFile(resourcePath(cascade.name, false))), cascade.sha256) << cascade.name;
        EXPECT_EQ(resourcePath(cascade.name, true, cascade.sha256), resourcesDir() + "/" + cascade.name);
    }
}

TEST(ResourcesDeathTest, MissingOrAlteredResourceEndsTheProgramByItsStatusSayingWhereItLooked)
{
    // This style starts the test program afresh for each death, so the child builds its own folder
    // and the patterns below cannot name the parent's path.
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    TempDir dir;
    makeDirs(dir.file("resources/magick"), 0755);
    // The child that dies starts as the test program does, reading the
    // image library's policy from the folder: it must be the one installed.
    writeTextFile(dir.file("resources/magick/policy.xml"), readFile(resourcePath("magick/policy.xml")));
    writeTextFile(dir.file("resources/cascade.xml"), "<altered/>");
    const struct
    {
        std::string folder;
        std::string name;
        std::string digest;
        std::string says;
    } cases[] = {
        // The child that dies runs the test again in a folder of its own.
        {dir.file("resources"), "missing.png", "", "no missing.png in /[^ ]+/resources"},
        {dir.file("resources"), "cascade.xml", kCascadeFiles[0].sha256,
         "/[^ ]+/resources/cascade.xml is not the file installed"},
        {dir.file("elsewhere"), "missing.png", "", "no resources folder at /[^ ]+/elsewhere "},
    };
    for (const auto& c : cases) {
        setenv("QUORIN_RESOURCES", c.folder.c_str(), 1);
        EXPECT_EXIT(resourcePath(c.name, true, c.digest), testing::ExitedWithCode(3), "Invalid resource: .*" + c.says)
            << c.name;
        // Without the check a missing file still yields its path, and the folder follows the
        // variable from case to case within one process.
        EXPECT_EQ(resourcePath(c.name, false), c.folder + "/" + c.name);
    }
    unsetenv("QUORIN_RESOURCES");
}
