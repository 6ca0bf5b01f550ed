// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "main/image.h"
#include "main/platform.h"
#include "support/fixtures.h"

// Checks the Image class and the pixel conversions around it, with files written to temporary
// directories and pictures made in memory. The loading tests follow a path from Image's
// constructor to the loaded state, error text, colour space, profiles and density. Others build
// small trees of images to test leaf numbering and cloning. The conversion tests compare single
// samples between the Magick, wxWidgets and OpenCV forms, whose scales, channel orders and alpha
// directions differ.
TEST(Image, FileNameOfAnImageWithoutFileIsUnknown)
{
    Image image;
    EXPECT_EQ(image.fileName(), "Unknown");
    TempDir dir;
    Magick::Image m = gradientImage(4, 4);
    m.write(dir.file("a.b.png"));
    EXPECT_EQ(Image(dir.file("a.b.png")).fileName(), "a.b.png");
}

TEST(Image, InputsThatAreNotReadableImagesFailCleanly)
{
    TempDir dir;
    writeTextFile(dir.file("text.jpg"), "this is not a picture");
    writeTextFile(dir.file("empty.png"), "");
    // A pipe exists but is no regular file. Opening one for reading blocks until a writer comes,
    // so a loader that merely tried to open it would hang here instead of reporting an error.
    mkfifo(dir.file("pipe.jpg").c_str(), 0600);

    struct Case
    {
        std::string path;
        // True where the path leads to no regular file, which must give one exact text. Files that
        // exist but cannot be decoded only need some text.
        bool cannotFind;
    };
    const Case cases[] = {
        {dir.file("missing.jpg"), true},
        {dir.path(), true},
        {dir.file("pipe.jpg"), true},
        {dir.file("text.jpg"), false},
        {dir.file("empty.png"), false},
    };
    for (const Case& c : cases) {
        Image image(c.path);
        EXPECT_FALSE(image.isLoaded()) << c.path;
        if (c.cannotFind) {
            EXPECT_EQ(image.errorText(), "Cannot find image") << c.path;
        } else {
            EXPECT_FALSE(image.errorText().empty()) << c.path;
        }
    }
}

TEST(Image, NamesWithPercentBracketsAndNonAsciiLettersRead)
{
    TempDir dir;
    for (const std::string name : {"p%d.png", "q[0].png", "s:t.png", "Ärger ü.png", "text:x.png"}) {
        Magick::Image m = gradientImage(5, 3);
        // Written under a plain name and then renamed, because ImageMagick gives these characters
        // a meaning in file names: "%d" is a scene number, "[0]" picks a frame and "text:" names a
        // format.
        m.write(dir.file("plain.png"));
        ASSERT_EQ(rename(dir.file("plain.png").c_str(), dir.file(name).c_str()), 0);
        Image image(dir.file(name));
        EXPECT_TRUE(image.isLoaded()) << name << ": " << image.errorText();
        EXPECT_EQ(image.fileName(), name);
        EXPECT_EQ(image.magick().columns(), 5u) << name;
    }
}

TEST(Image, CmykJpegIsReadIntoSrgbWithItsProfileSaved)
{
    TempDir dir;
    Image image(writeCmykJpegWithIcc(dir.file("cmyk.jpg")));
    ASSERT_TRUE(image.isLoaded()) << image.errorText();
    // The colour space of the file is remembered although the pixels are converted. The CMYK
    // profile no longer describes them, so it leaves the Magick image and is kept in iccProfile().
    EXPECT_EQ(image.sourceColorspace(), Magick::CMYKColorspace);
    EXPECT_EQ(image.magick().colorSpace(), Magick::sRGBColorspace);
    EXPECT_EQ(image.magick().iccColorProfile().length(), 0u);
    EXPECT_EQ(image.iccProfile().length(), minimalIccProfile().length());
}

TEST(Image, FileReadableOnlyAtALaterAccessIsPreparedLikeAnyOther)
{
    TempDir dir;
    const std::string path = dir.file("late.jpg");
    writeTextFile(path, "not written yet");
    Image image(path);
    ASSERT_FALSE(image.isLoaded());
    writeCmykJpegWithIcc(path);
    // This access has to come first: magick() reads the file again, and the checks below look at
    // the state it leaves.
    EXPECT_EQ(image.magick().colorSpace(), Magick::sRGBColorspace);
    EXPECT_TRUE(image.isLoaded());
    EXPECT_TRUE(image.errorText().empty());
    EXPECT_EQ(image.sourceColorspace(), Magick::CMYKColorspace);
    EXPECT_EQ(image.magick().iccColorProfile().length(), 0u);
    EXPECT_EQ(image.iccProfile().length(), minimalIccProfile().length());
}

TEST(Image, DensityAndDepthOfThePreparedImage)
{
    TempDir dir;
    Image dated(writeExifJpeg(dir.file("dated.jpg"), "2016:08:01 12:30:00"));
    EXPECT_EQ(dated.density, 300);
    EXPECT_GT(dated.exifProfile().length(), 0u);
    // The same maximum as for the 16-bit PNG below, so it does not follow the depth of the file.
    EXPECT_EQ(dated.maxValue, 65535);

    Magick::Image m = gradientImage(4, 4);
    // A density of zero carries no resolution; the expected value is then the fallback of 72.
    m.density(Magick::Geometry(0, 0));
    m.write(dir.file("nodpi.png"));
    EXPECT_EQ(Image(dir.file("nodpi.png")).density, 72);

    Image deep(write16BitPng(dir.file("deep.png")));
    EXPECT_EQ(deep.maxValue, 65535);
    EXPECT_EQ(deep.density, 72);
}

TEST(Image, LeavesAreNumberedDepthFirst)
{
    Image root(gradientImage(4, 4));
    Image a(gradientImage(1, 1));
    Image b(gradientImage(2, 2));
    Image b1(gradientImage(3, 3));
    Image b2(gradientImage(4, 4));
    b.addChild(&b1);
    b.addChild(&b2);
    // Both children of b are attached before b joins the root, so root() has to climb through b to
    // find it. The widths tell the leaves apart: a gives 1, b1 gives 3 and b2 gives 4, while b (2)
    // has children and must not appear.
    root.addChild(&a);
    root.addChild(&b);
    const std::vector<Image*> leaves = root.leaves();
    ASSERT_EQ(leaves.size(), 3u);
    const size_t widths[] = {1, 3, 4};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(leaves[i]->magick().columns(), widths[i]);
        EXPECT_EQ(leaves[i]->leafIndex(), static_cast<int>(i));
        EXPECT_EQ(leaves[i]->root(), &root);
    }
    EXPECT_EQ(root.children()[1]->childIndex(), 1);
}

TEST(Image, CloneIsIndependentOfItsSource)
{
    Image root(gradientImage(4, 4));
    Image piece(gradientImage(2, 2));
    root.addChild(&piece);
    std::unique_ptr<Image> copy(root.clone());
    copy->leaves()[0]->magick().negate();
    EXPECT_EQ(maxChannelDifference(root.leaves()[0]->magick(), gradientImage(2, 2)), 0.0);
    EXPECT_GT(maxChannelDifference(copy->leaves()[0]->magick(), gradientImage(2, 2)), 100.0);
    // The parent links of the copy have to point into the copy, not back to the source tree.
    EXPECT_EQ(copy->leaves()[0]->parent(), copy.get());
}

TEST(ImageConversions, SamplesAreScaledTo8Bits)
{
    // A 16-bit sample is 257 times its 8-bit value, as 65535 / 255 = 257; so 32896 / 257 = 128.
    Magick::Image m(Magick::Geometry(3, 2), Magick::Color(32896, 65535, 0));
    const wxImage wx = magickToWxImage(m);
    EXPECT_EQ(wx.GetRed(0, 0), 128);
    EXPECT_EQ(wx.GetGreen(2, 1), 255);
    EXPECT_EQ(wx.GetBlue(1, 1), 0);
    EXPECT_FALSE(wx.HasAlpha());

    const cv::Mat mat = magickToCvMat(m);
    EXPECT_EQ(mat.rows, 2);
    EXPECT_EQ(mat.cols, 3);
    // OpenCV keeps the channels as blue, green, red, so the red 128 is expected at index 2.
    const cv::Vec3b first = mat.at<cv::Vec3b>(0, 0);
    EXPECT_EQ(first[0], 0);
    EXPECT_EQ(first[1], 255);
    EXPECT_EQ(first[2], 128);

    const Magick::Color accent = magickFromWxColour(wxColour(0, 174, 239));
    EXPECT_EQ(accent.redQuantum(), 0);
    // The way back multiplies by 257: 174 * 257 = 44718 and 239 * 257 = 61423.
    EXPECT_EQ(accent.greenQuantum(), 44718);
    EXPECT_EQ(accent.blueQuantum(), 61423);
}

TEST(ImageConversions, AlphaAndColourSpaceOfTheToolkitImage)
{
    TempDir dir;
    Image rgba(writeRgbaPng(dir.file("rgba.png")));
    const wxImage wx = rgba.toWxImage();
    ASSERT_TRUE(wx.HasAlpha());
    // In wxImage 0 is transparent and 255 opaque, the reverse of Magick's opacity.
    EXPECT_EQ(wx.GetAlpha(0, 0), 0);
    EXPECT_EQ(wx.GetAlpha(31, 0), 255);

    Magick::Image lab = gradientImage(4, 4);
    lab.colorSpace(Magick::LabColorspace);
    const wxImage fromLab = magickToWxImage(lab);
    // Conversion to RGB for the toolkit must not change the caller's image, which stays in Lab.
    EXPECT_EQ(lab.colorSpace(), Magick::LabColorspace);
    EXPECT_NEAR(fromLab.GetRed(3, 0), 255, 2);

    wxImage half(2, 1);
    half.SetRGB(0, 0, 10, 20, 30);
    half.SetAlpha();
    half.SetAlpha(0, 0, 128);
    Magick::Image back = magickFromWxImage(half);
    // The alpha is dropped, and the half transparent pixel keeps its full red of 10 * 257 rather
    // than a value weighted by 128 / 255.
    EXPECT_FALSE(back.matte());
    EXPECT_EQ(Magick::Color(back.pixelColor(0, 0)).redQuantum(), 10 * 257);
}
