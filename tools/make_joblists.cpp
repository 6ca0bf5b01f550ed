// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the ten job-list templates installed with the program into the
// resources folder's joblists/ at build time, through the program's own
// job-list writer, so that they are always in the file format the program
// reads. Each is a job list that works as it stands and ends with an output
// job; a setting a job leaves out keeps its panel's default. One that draws
// or cuts at a place of the photo first puts it upright by its EXIF
// orientation, so that the place is the one seen.
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

#include <wx/init.h>

#include "gui/documents/JobListFile.h"
#include "gui/documents/Product.h"
#include "main/platform.h"

namespace {

typedef std::vector<std::pair<const char*, const char*>> Settings;

JobDescription job(const char* type, const Settings& settings = {})
{
    JobDescription description;
    description.typeId = type;
    description.settings.add("enabled", formatBooleanSetting(true));
    for (const auto& setting : settings) {
        description.settings.add(setting.first, fromUtf8(setting.second));
    }
    return description;
}

// The output job's default writes beside each input under a name of its own,
// so that a template never replaces the photos it is given.
JobDescription output(const Settings& settings = {})
{
    return job("output", settings);
}

struct Template
{
    const char* name;
    std::vector<JobDescription> jobs;
};

std::vector<Template> templates()
{
    const JobDescription grayscale = job("grayscale");
    return {
        {"blank", {output()}},
        {"convert-type", {output({{"type", "JPEG"}, {"filename", "[name]-processed.jpg"}, {"jpegCompression", "90"}})}},
        // Longer side at most 1920 pixels: photos for screens and the web.
        {"resize",
         {job("resize", {{"width", "1920"}, {"height", "1920"}, {"keepAspectRatio", "1"}, {"onlyShrink", "1"}}),
          output()}},
        // The mark is placed on the photo as it is seen: a phone's portrait
        // is stored turned, with its EXIF orientation telling the turn.
        {"watermark",
         {job("orientAuto"),
          job("text", {{"content", "\xc2\xa9 [dateTimeNow:%Y]"},
                       {"fontSize", "48"},
                       {"fillColorEnabled", "1"},
                       {"fillColorRed", "255"},
                       {"fillColorGreen", "255"},
                       {"fillColorBlue", "255"},
                       {"opacity", "70"},
                       {"refX", "right"},
                       {"refY", "bottom"},
                       {"posRelX", "3"},
                       {"posRelY", "3"},
                       {"shadowEnabled", "1"}}),
          output()}},
        // Several prints on one scan, or on a phone's photo of them: the
        // whole put upright, so that the prints are cut out and numbered in
        // the order they are seen, each straightened, then corrected.
        {"photo-color",
         {job("orientAuto"), job("multiCropAuto"), job("rotateAuto"), job("denoiseAuto"), job("contrastAuto"),
          job("colorAuto"), job("sharpenAuto"), output()}},
        {"photo-grayscale",
         {job("orientAuto"), job("multiCropAuto"), job("rotateAuto"), job("denoiseAuto"), grayscale,
          job("contrastAuto"), job("sharpenAuto"), output()}},
        // A colour negative: its orange mask taken out and the colours inverted.
        {"negative-color",
         {job("fixNegative"), job("denoiseAuto"), job("contrastAuto"), job("colorAuto"), job("sharpenAuto"),
          output()}},
        {"negative-grayscale", {job("negate"), grayscale, job("contrastAuto"), job("sharpenAuto"), output()}},
        // A film scanner's strip with its infrared channel: dust and scratches
        // are filled in from the infrared before the tones are set.
        {"film-color",
         {job("fixNegative"), job("infraredClean"), job("contrastAuto"), job("colorAuto"), job("sharpenAuto"),
          output()}},
        // Silver film is opaque to infrared: grain is softened instead.
        {"film-grayscale",
         {job("negate"), grayscale, job("denoise"), job("contrastAuto"), job("sharpenAuto"), output()}},
    };
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <joblists folder>\n", argv[0]);
        return 2;
    }
    // Two builds of one source make the same files: under SOURCE_DATE_EPOCH
    // (reproducible-builds.org) the templates are dated by it, in UTC.
    wxDateTime savedAt;
    const char* epoch = std::getenv("SOURCE_DATE_EPOCH");
    if (epoch != nullptr && *epoch != '\0') {
        setenv("TZ", "UTC", 1);
        tzset();
        savedAt = wxDateTime(static_cast<time_t>(std::strtoll(epoch, nullptr, 10)));
    }
    wxInitializer toolkit;
    const std::string folder = argv[1];
    if (!makeDirs(folder, 0755)) {
        std::fprintf(stderr, "cannot make %s\n", folder.c_str());
        return 1;
    }
    for (const Template& each : templates()) {
        const std::string path = folder + "/" + each.name + "." + jobListExtension();
        std::string error;
        if (!saveJobListFile(path, each.jobs, -1, &error, savedAt)) {
            std::fprintf(stderr, "writing %s failed: %s\n", path.c_str(), error.c_str());
            return 1;
        }
    }
    return 0;
}
