// A photo's colour profile as every writer uses it: one the program cannot
// use is left out, as the run says.
#include <gtest/gtest.h>

#include <lcms2.h>
#include <random>
#include <string>
#include <vector>

#include "main/processor_manager.h"
#include "processors/output.h"
#include "processors/strip.h"
#include "support/fixtures.h"

namespace {

std::string bytesOf(const Magick::Blob& blob)
{
    return std::string(static_cast<const char*>(blob.data()), blob.length());
}

// Puts the bytes on the image as its ICC profile, as a file may hold them:
// the library's own setter refuses what it cannot use.
void embedProfile(Magick::Image& image, const std::string& bytes)
{
    image.modifyImage();
    MagickCore::StringInfo* info = MagickCore::AcquireStringInfo(bytes.size());
    MagickCore::SetStringInfoDatum(info, reinterpret_cast<const unsigned char*>(bytes.data()));
    MagickCore::SetImageProfile(image.image(), "icc", info);
    MagickCore::DestroyStringInfo(info);
}

void writeBigEndian(std::string& bytes, size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i) {
        bytes[at + i] = static_cast<char>(value >> (24 - 8 * i));
    }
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
    embedProfile(image, profile);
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

} // namespace

TEST(ColourProfiles, AProfileThatCannotBeUsedIsLeftOutOfEveryFileAndTheRunSaysSo)
{
    std::string random(3000, '\0');
    std::mt19937 generator(7);
    for (char& c : random) {
        c = static_cast<char>(generator());
    }
    std::string manyTags = bytesOf(wideGamutRgbProfile()).substr(0, 132);
    writeBigEndian(manyTags, 0, 132);
    writeBigEndian(manyTags, 128, 100000000);
    cmsToneCurve* gamma = cmsBuildGamma(nullptr, 1.8);
    cmsToneCurve* curves[3] = {gamma, gamma, gamma};
    cmsHPROFILE link = cmsCreateLinearizationDeviceLink(cmsSigRgbData, curves);
    cmsFreeToneCurve(gamma);
    cmsUInt32Number length = 0;
    cmsSaveProfileToMem(link, nullptr, &length);
    std::string deviceLink(length, '\0');
    cmsSaveProfileToMem(link, &deviceLink[0], &length);
    cmsCloseProfile(link);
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
