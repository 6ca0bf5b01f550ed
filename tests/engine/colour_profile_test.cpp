// SPDX-License-Identifier: GPL-3.0-or-later
// A photo's colour profile as every writer uses it: one the program cannot
// use is left out, as the run says, and a profile is only ever dropped after
// the numbers it describes were turned into sRGB, so that the written file
// looks as the photo does; the reference is the library's command line.
#include <gtest/gtest.h>

#include <cmath>
#include <lcms2.h>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "main/colour_profiles.h"
#include "main/processor_manager.h"
#include "processors/output.h"
#include "processors/strip.h"
#include "support/fixtures.h"

namespace {

std::string bytesOf(const Magick::Blob& blob)
{
    return std::string(static_cast<const char*>(blob.data()), blob.length());
}

void writeBigEndian(std::string& bytes, size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i) {
        bytes[at + i] = static_cast<char>(value >> (24 - 8 * i));
    }
}

std::string savedProfile(cmsHPROFILE profile)
{
    return bytesOf(savedIccProfile(profile));
}

std::string linearisingLink()
{
    cmsToneCurve* gamma = cmsBuildGamma(nullptr, 1.8);
    cmsToneCurve* curves[3] = {gamma, gamma, gamma};
    cmsHPROFILE link = cmsCreateLinearizationDeviceLink(cmsSigRgbData, curves);
    cmsFreeToneCurve(gamma);
    return savedProfile(link);
}

std::string randomBytes(size_t count)
{
    std::string bytes(count, '\0');
    std::mt19937 generator(7);
    for (char& c : bytes) {
        c = static_cast<char>(generator());
    }
    return bytes;
}

// The profile with a tag of filler that takes it past the metadata budget;
// bytes no profile reader opens get the filler after them.
std::string pastTheBudget(const std::string& bytes)
{
    const std::string filler(9 << 20, 'x');
    cmsHPROFILE profile = cmsOpenProfileFromMem(bytes.data(), static_cast<cmsUInt32Number>(bytes.size()));
    if (profile == nullptr) {
        return bytes + filler;
    }
    cmsWriteRawTag(profile, static_cast<cmsTagSignature>(0x7a7a7a7a), filler.data(),
                   static_cast<cmsUInt32Number>(filler.size()));
    return savedProfile(profile);
}

// Saturated colours, where the wide primaries differ most from sRGB's.
Magick::Image colourful()
{
    return gradientImage(16, 12);
}

std::string writeJpegWithProfile(const std::string& path, const std::string& profile, bool cmyk = false)
{
    Magick::Image image = colourful();
    if (cmyk) {
        image.colorSpace(Magick::CMYKColorspace);
    }
    // As a file may hold them: the library's own setter refuses what it
    // cannot use.
    attachProfile(image, Magick::Blob(profile.data(), profile.size()));
    image.quality(98);
    image.write(path);
    return path;
}

struct ProfileRun
{
    std::vector<std::string> written;
    std::string error;
    std::string finalText;
};

ProfileRun runJobs(const std::string& input, const std::vector<Processor*>& jobs)
{
    ProcessorManager manager(input);
    for (Processor* job : jobs) {
        manager.addProcessor(job);
    }
    TextLog log;
    manager.setCallback(&TextLog::record, &log);
    manager.process();
    manager.clearCallback();
    return ProfileRun{manager.outputFiles(), manager.lastError(), log.texts().empty() ? "" : log.texts().back()};
}

// Root mean square of the channel differences, on the 0..1 scale.
double rmse(Magick::Image a, Magick::Image b)
{
    const size_t n = a.columns() * a.rows() * 3;
    if (b.columns() != a.columns() || b.rows() != a.rows()) {
        return 1.0;
    }
    std::vector<float> pa(n), pb(n);
    a.write(0, 0, a.columns(), a.rows(), "RGB", Magick::FloatPixel, pa.data());
    b.write(0, 0, b.columns(), b.rows(), "RGB", Magick::FloatPixel, pb.data());
    double sum = 0.0;
    for (size_t i = 0; i < n; ++i) {
        sum += (pa[i] - pb[i]) * (pa[i] - pb[i]);
    }
    return std::sqrt(sum / n);
}

// What a colour-managed viewer shows of a file, as sRGB numbers: turned by
// its profile, where it has one, by the library's command line.
Magick::Image lookOf(const std::string& path, const TempDir& dir)
{
    Magick::Image file;
    file.read(path);
    if (file.iccColorProfile().length() == 0) {
        file.colorSpace(Magick::sRGBColorspace);
        return file;
    }
    const std::string look = dir.file("look.png");
    EXPECT_EQ(runCommand("convert '" + path + "' -profile '" + dir.file("srgb.icc") + "' '" + look + "'"), 0);
    return Magick::Image(look);
}

} // namespace

TEST(ColourProfiles, AProfileThatCannotBeUsedIsLeftOutOfEveryFileAndTheRunSaysSo)
{
    const std::string random = randomBytes(3000);
    std::string manyTags = bytesOf(wideGamutRgbProfile()).substr(0, 132);
    writeBigEndian(manyTags, 0, 132);
    writeBigEndian(manyTags, 128, 100000000);
    const std::string deviceLink = linearisingLink();
    const struct
    {
        const char* label;
        std::string bytes;
    } profiles[] = {{"random bytes", random},
                    {"a hundred million tags", manyTags},
                    {"a device link", deviceLink},
                    {"a printer's profile on an RGB photo", bytesOf(minimalIccProfile())}};
    const struct
    {
        const char* label;
        int type;
        int colorSpace;
        bool optimizeForWeb;
        bool strip;
    } outputs[] = {{"as the input", 0, 0, false, false}, {"PNG", 3, 0, false, false},
                   {"TIFF", 1, 0, false, false},      {"Photoshop", 8, 0, false, false},
                   {"BMP", 5, 0, false, false},       {"for the web", 0, 0, true, false},
                   {"in sRGB", 0, 3, false, false},   {"stripped", 0, 0, false, true}};
    for (const auto& profile : profiles) {
        TempDir dir;
        const std::string input = writeJpegWithProfile(dir.file("photo.jpg"), profile.bytes);
        ProcessorManager previewing(input);
        Image* preview = nullptr;
        EXPECT_TRUE(previewing.preview(&preview, true)) << profile.label;
        for (const auto& output : outputs) {
            SCOPED_TRACE(std::string(profile.label) + ", " + output.label);
            OutputProcessor job;
            job.type = output.type;
            job.colorSpace = output.colorSpace;
            job.optimizeForWeb = output.optimizeForWeb;
            job.folder = output.label;
            StripProcessor strip;
            strip.enabled = output.strip;
            const ProfileRun run = runJobs(input, {&strip, &job});
            EXPECT_EQ(run.error, "");
            EXPECT_EQ(run.finalText, "Done (unusable colour profile left out)");
            ASSERT_EQ(run.written.size(), 1u);
            Magick::Image back;
            back.read(run.written[0]);
            EXPECT_EQ(back.iccColorProfile().length(), 0u);
        }
    }
}

TEST(ColourProfiles, AProfileIsDroppedOnlyAfterItsNumbersAreTurnedIntoSrgb)
{
    // Past the metadata budget a profile is left out as the file is read.
    const std::string wide = bytesOf(wideGamutRgbProfile());
    const std::string overBudget = pastTheBudget(wide);

    const struct
    {
        const char* label;
        const std::string* profile;
        bool cmyk;
        int type;
        int colorSpace;
        bool optimizeForWeb;
        // The strip job, on its ICC flag; off: no strip job.
        bool strip;
        bool stripIcc;
        bool keepsProfile;
    } cases[] = {
        {"as the input", &wide, false, 0, 0, false, false, false, true},
        {"TIFF", &wide, false, 1, 0, false, false, false, true},
        {"Photoshop", &wide, false, 8, 0, false, false, false, true},
        {"for the web", &wide, false, 0, 0, true, false, false, false},
        {"PNG for the web", &wide, false, 3, 0, true, false, false, false},
        {"in sRGB", &wide, false, 0, 3, false, false, false, false},
        {"Targa", &wide, false, 7, 0, false, false, false, false},
        {"JPEG 2000", &wide, false, 4, 0, false, false, false, false},
        {"GIF", &wide, false, 6, 0, false, false, false, false},
        {"stripped", &wide, false, 0, 0, false, true, true, false},
        {"stripped but its profile", &wide, false, 0, 0, false, true, false, true},
        {"CMYK stripped", nullptr, true, 0, 0, false, true, true, false},
        {"CMYK in sRGB", nullptr, true, 0, 3, false, false, false, false},
        {"CMYK as PNG", nullptr, true, 3, 0, false, false, false, false},
        {"CMYK as BMP", nullptr, true, 5, 0, false, false, false, false},
        {"CMYK as TIFF", nullptr, true, 1, 0, false, false, false, true},
        {"over the metadata budget", &overBudget, false, 0, 0, false, false, false, false},
    };
    const std::string cmykProfile = bytesOf(minimalIccProfile());
    // Each photo once, with how it is seen and its numbers taken as sRGB.
    struct Photo
    {
        TempDir dir;
        std::string input;
        Magick::Image reference;
        Magick::Image numbers;
    };
    std::map<const std::string*, std::unique_ptr<Photo>> photos;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string* profile = c.cmyk ? &cmykProfile : c.profile;
        std::unique_ptr<Photo>& photo = photos[profile];
        if (!photo) {
            photo.reset(new Photo);
            writeTextFile(photo->dir.file("srgb.icc"), bytesOf(srgbProfile()));
            photo->input = writeJpegWithProfile(photo->dir.file("photo.jpg"), *profile, c.cmyk);
            photo->reference = lookOf(photo->input, photo->dir);
            photo->numbers.read(photo->input);
            photo->numbers.colorSpace(Magick::sRGBColorspace);
            ASSERT_GT(rmse(photo->reference, photo->numbers), 0.02);
        }
        const TempDir& dir = photo->dir;
        const std::string& input = photo->input;
        const Magick::Image& reference = photo->reference;
        const Magick::Image& numbers = photo->numbers;

        OutputProcessor output;
        output.type = c.type;
        output.colorSpace = c.colorSpace;
        output.optimizeForWeb = c.optimizeForWeb;
        output.folder = "out";
        StripProcessor strip;
        strip.enabled = c.strip;
        strip.stripIcc = c.stripIcc;
        const ProfileRun run = runJobs(input, {&output, &strip});
        EXPECT_EQ(run.error, "");
        ASSERT_EQ(run.written.size(), 1u);
        Magick::Image back;
        back.read(run.written[0]);
        EXPECT_EQ(back.iccColorProfile().length() > 0, c.keepsProfile);
        const Magick::Image look = lookOf(run.written[0], dir);
        EXPECT_LT(rmse(look, reference), 0.5 * rmse(numbers, reference));
    }
}

// Past the metadata budget a profile is left out as the file is read: its
// numbers are turned into sRGB first only by a profile that can, and stay as
// they are with any other, as with a profile left out for what it is.
// The preview, its zoom and the thumbnails show a photo as a colour-managed
// reader shows its file; one without a profile shows its numbers.
TEST(ColourProfiles, TheScreenShowsAPhotoAsItsProfileDescribesIt)
{
    const struct
    {
        const char* label;
        std::string profile;
    } cases[] = {
        {"a wide-gamut photo", bytesOf(wideGamutRgbProfile())},
        {"an sRGB photo", bytesOf(srgbProfile())},
        {"no profile", std::string()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        TempDir dir;
        writeTextFile(dir.file("srgb.icc"), bytesOf(srgbProfile()));
        const std::string input = writeJpegWithProfile(dir.file("photo.jpg"), c.profile);
        Image image(input);
        const Magick::Image shown = magickFromWxImage(image.toWxImage());
        EXPECT_LT(rmse(shown, lookOf(input, dir)), 0.01);
        // The jobs still get the file's own numbers.
        Magick::Image numbers(input);
        numbers.colorSpace(Magick::sRGBColorspace);
        EXPECT_EQ(rmse(image.magick(), numbers), 0.0);
    }
}

TEST(ColourProfiles, AProfilePastTheMetadataBudgetTurnsTheNumbersOnlyWhereItIsSound)
{
    const struct
    {
        const char* label;
        std::string profile;
    } cases[] = {
        {"an abstract profile", pastTheBudget(savedProfile(cmsCreateLab4Profile(nullptr)))},
        {"a device link", pastTheBudget(linearisingLink())},
        {"a printer's profile on an RGB photo", pastTheBudget(bytesOf(minimalIccProfile()))},
        {"random bytes", pastTheBudget(randomBytes(3000))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        TempDir dir;
        const std::string input = writeJpegWithProfile(dir.file("photo.jpg"), c.profile);
        Magick::Image numbers(input);
        OutputProcessor output;
        output.folder = "out";
        const ProfileRun run = runJobs(input, {&output});
        EXPECT_EQ(run.error, "");
        ASSERT_EQ(run.written.size(), 1u);
        Magick::Image back(run.written[0]);
        EXPECT_EQ(back.iccColorProfile().length(), 0u);
        EXPECT_LT(rmse(back, numbers), 0.02);
    }
}
