// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <regex>

#include "main/processor.h"
#include "support/fixtures.h"

namespace {

// Expands tags in a text against a photo through a plain Processor and compares the outcome with
// fixed strings or patterns. Each call opens the file anew, so no case depends on another.
std::string expandOn(const std::string& file, const std::string& text)
{
    Image image(file);
    Processor processor;
    return processor.expandTags(&image, text);
}

} // namespace

TEST(TagExpansion, ExifDatesWithAndWithoutFormats)
{
    TempDir dir;
    const std::string dated = writeExifJpeg(dir.file("dated.jpg"), "2016:08:01 12:30:00");
    const std::string isoDated = writeExifJpeg(dir.file("iso.jpg"), "2016-08-01T12:30:00");
    const std::string unset = writeExifJpeg(dir.file("zero.jpg"), "0000:00:00 00:00:00");
    Magick::Image plain = gradientImage(8, 8);
    plain.write(dir.file("plain.png"));

    struct Case
    {
        std::string file;
        std::string text;
        std::string expected;
    };
    // A photo without the tag gives nothing, and a date of zeros comes out as written. Blanks
    // around a tag's name and format are dropped, slashes stay, and an unmatched bracket is kept:
    // "[[exifDateTimeOriginal:%m]" gives "[08". Names unknown here, or in another case, stay as
    // text.
    const Case cases[] = {
        {dated, "[exifDateTimeOriginal:%Y-%m-%d]", "2016-08-01"},
        {dated, "[exifDateTimeOriginal]", "2016-08-01 12:30:00"},
        {dated, "[ exifDateTime : %H ]h", "12h"},
        {dated, "[exifDateTimeOriginal:/%Y//%m]", "/2016//08"},
        {isoDated, "[exifDateTimeOriginal:%d.%m.%Y]", "01.08.2016"},
        {unset, "x[exifDateTimeOriginal]", "x0000:00:00 00:00:00"},
        {dir.file("plain.png"), "a[exifDateTimeOriginal:%Y]b", "ab"},
        {dated, "[name]-[ext]-[DateTimeNow]", "[name]-[ext]-[DateTimeNow]"},
        {dated, "[exifDateTimeOriginal:%Y]]", "2016]"},
        {dated, "[[exifDateTimeOriginal:%m]", "[08"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(expandOn(c.file, c.text), c.expected) << c.text;
    }
}

TEST(TagExpansion, CurrentTime)
{
    TempDir dir;
    const std::string file = writeExifJpeg(dir.file("a.jpg"), "2016:08:01 12:30:00");
    // The clock moves between the call and the check, so the form is matched and not a value;
    // regex_match needs the whole text to fit.
    EXPECT_TRUE(std::regex_match(expandOn(file, "[dateTimeNow]"),
                                 std::regex("\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}")));
    EXPECT_TRUE(std::regex_match(expandOn(file, "[dateTimeNow:%Y]"), std::regex("20\\d\\d")));
}
