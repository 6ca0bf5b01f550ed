// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "main/image.h"
#include "support/fixtures.h"
#include "support/hostile_files.h"

// Valid files of a few hundred kilobytes or less whose images take over half
// a gigabyte once read: a blank page scanned at 600 dpi and coded Group 4,
// flat squares in the formats without a walk over their data here (a
// JPEG 2000 file's reader checks its lengths itself). They were refused as
// too small for their size. Cut short, each is
// still refused, by its own reader handing over its rows without keeping
// them.
TEST(LargeImageRead, ACompactLargeImageIsReadAndTheSameImageCutShortIsRefusedCheaply)
{
    TempDir dir;
    const uint32_t side = 5800;
    const std::string square = "File too small for an image of 5800 x 5800";
    struct Case
    {
        std::string path;
        Magick::Geometry size;
        // What the file cut short is refused with: the library writes a
        // TIFF's directory after its pixels, so that one cut has none.
        std::string cutRefusal;
    };
    std::vector<Case> cases{
        {writeBlankFaxTiff(dir.file("page.tif"), 4961, 7016), Magick::Geometry(4961, 7016),
         "File too small for an image of 4961 x 7016"},
        {writeFlatGif(dir.file("flat.gif"), side, side), Magick::Geometry(side, side), square}};
    const Magick::Image flat(Magick::Geometry(side, side), Magick::Color("#4682b4"));
    const struct
    {
        const char* name;
        Magick::CompressionType compression;
        const char* cutRefusal;
    } written[] = {{"lzw.tif", Magick::LZWCompression, "Unable to read image"},
                   {"rle.tga", Magick::RLECompression, square.c_str()},
                   {"flat.jp2", Magick::JPEG2000Compression, "Unable to read image"}};
    for (const auto& format : written) {
        Magick::Image image = flat;
        // A grey run takes two bytes for 128 pixels, a colour one four.
        if (format.compression == Magick::RLECompression) {
            image.type(Magick::GrayscaleType);
        }
        // The JPEG 2000 decoder holds each channel in a buffer of its own
        // beside the image, which the read's bound counts: four of them.
        if (format.compression == Magick::JPEG2000Compression) {
            image.matte(true);
        }
        image.compressType(format.compression);
        image.write(dir.file(format.name));
        cases.push_back({dir.file(format.name), Magick::Geometry(side, side), format.cutRefusal});
    }
    // What is checked is the file's data, not the reader's time: a flat
    // JPEG 2000 of this size takes seven seconds of a fast processor.
    const ReaderLimitsScope limits(120);
    for (const Case& c : cases) {
        const std::string bytes = readFile(c.path);
        ASSERT_LT(bytes.size(), size_t(1) << 20) << c.path;
        {
            Image image(c.path);
            ASSERT_TRUE(image.isLoaded()) << c.path << ": " << image.errorText();
            EXPECT_EQ(image.magick().size(), c.size) << c.path;
        }
        const std::string cut = dir.file("cut-" + c.path.substr(c.path.rfind('/') + 1));
        writeTextFile(cut, bytes.substr(0, bytes.size() * 3 / 5));
        const ChildCost cost = costInChild([&] { return Image(cut).readFailureText(); }, 60);
        ASSERT_TRUE(cost.finished) << cut;
        EXPECT_EQ(cost.text, c.cutRefusal) << cut;
        EXPECT_LT(cost.totalKb(), 256L << 10) << cut;
    }
}
