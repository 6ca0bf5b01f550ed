// SPDX-License-Identifier: GPL-3.0-or-later
#include "main/magick_setup.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <strings.h>

#include "main/colour_profiles.h"
#include "main/magick_memory.h"
#include "main/platform.h"

namespace {
bool magickInitialized = false;
std::string policyFolderInUse;

// What the library said while it read its configuration.
std::string configurationComplaint;

void keepConfigurationComplaint(const MagickCore::ExceptionType, const char* reason, const char*)
{
    if (configurationComplaint.empty() && reason != nullptr) {
        configurationComplaint = reason;
    }
}
} // namespace

std::string initializeMagickWithPolicy(const std::string& policyFolder)
{
    magickInitialized = true;
    policyFolderInUse = policyFolder;
    // Our own policy raises Debian's tight resource limits (a 24 MP photo
    // would otherwise go to a disk cache) and leaves on only the readers we
    // bound; the system's coder denials stay. Without it no read is safe.
    setenv("MAGICK_CONFIGURE_PATH", policyFolder.c_str(), 1);
    // Before the library's first block, so that every block passes them.
    installMagickMemoryHandlers();
    // Its complaints about its configuration become part of ours.
    const MagickCore::WarningHandler warnings = MagickCore::SetWarningHandler(&keepConfigurationComplaint);
    const MagickCore::ErrorHandler errors = MagickCore::SetErrorHandler(&keepConfigurationComplaint);
    Magick::InitializeMagick("");
    // A policy the library cannot read leaves every reader on and the
    // system's limits in force, which no read of ours is bound by: the
    // policy must have taken effect.
    const bool bound =
        MagickCore::IsRightsAuthorized(MagickCore::CoderPolicyDomain, MagickCore::ReadPolicyRights, "PPM") ==
            MagickCore::MagickFalse &&
        MagickCore::GetMagickResourceLimit(MagickCore::DiskResource) == 0;
    MagickCore::SetWarningHandler(warnings);
    MagickCore::SetErrorHandler(errors);
    if (!bound) {
        return policyFolder + "/policy.xml is not the file installed" +
               (configurationComplaint.empty() ? std::string() : " (" + configurationComplaint + ")");
    }
    const MagickCore::MagickSizeType unlimited = 0xFFFFFFFF80000000ULL;
    Magick::ResourceLimits::map(unlimited);
    Magick::ResourceLimits::area(unlimited);
    Magick::ResourceLimits::memory(unlimited);
    Magick::ResourceLimits::thread(1);
    return std::string();
}

bool isMagickInitialized()
{
    return magickInitialized;
}

std::string magickPolicyFolder()
{
    return policyFolderInUse;
}

std::string cleanMagickText(const std::string& text)
{
    std::string clean = text;
    const char* client = MagickCore::GetClientName();
    const std::string prefix = client != nullptr ? std::string(client) + ": " : std::string();
    if (!prefix.empty() && prefix != ": " && clean.compare(0, prefix.size(), prefix) == 0) {
        clean.erase(0, prefix.size());
    }
    for (const char* origin : {" @ error/", " @ warning/", " @ fatal/"}) {
        const size_t at = clean.rfind(origin);
        if (at != std::string::npos) {
            clean.erase(at);
            break;
        }
    }
    return clean;
}

std::uint64_t memoryBudget()
{
    const std::uint64_t memory = physicalMemoryBytes();
    return memory > 0 ? memory / 2 : UINT64_MAX;
}

std::uint64_t imageMemoryBudget()
{
    return memoryBudget() / 2;
}

std::uint64_t workingImageBytes(std::uint64_t columns, std::uint64_t rows)
{
    const std::uint64_t pixel = sizeof(MagickCore::PixelPacket);
    if (columns != 0 && rows > UINT64_MAX / columns / pixel) {
        return UINT64_MAX;
    }
    return columns * rows * pixel;
}

std::uint64_t readPeakBytes(std::uint64_t columns, std::uint64_t rows, bool converted)
{
    const std::uint64_t working = workingImageBytes(columns, rows);
    if (!converted) {
        return working;
    }
    const std::uint64_t index = sizeof(MagickCore::IndexPacket);
    if (working > UINT64_MAX / 3 || (columns != 0 && rows > UINT64_MAX / columns / index)) {
        return UINT64_MAX;
    }
    return 2 * working + columns * rows * index;
}

std::uint64_t readMemoryLimit(std::uint64_t columns, std::uint64_t rows, std::uint64_t fileBytes)
{
    const std::uint64_t room = std::uint64_t(64) << 20;
    const std::uint64_t pixels = readPeakBytes(columns, rows, true);
    if (pixels > UINT64_MAX / 2 || fileBytes > UINT64_MAX / 8) {
        return UINT64_MAX;
    }
    return pixels + 4 * fileBytes + room;
}

bool imageSizeAdmitted(std::uint64_t columns, std::uint64_t rows, std::uint64_t readBytes)
{
    const std::uint64_t width = MagickCore::GetMagickResourceLimit(MagickCore::WidthResource);
    const std::uint64_t height = MagickCore::GetMagickResourceLimit(MagickCore::HeightResource);
    const std::uint64_t area = MagickCore::GetMagickResourceLimit(MagickCore::AreaResource);
    const bool areaOver = rows != 0 && columns > area / rows;
    return columns <= width && rows <= height && !areaOver && workingImageBytes(columns, rows) <= imageMemoryBudget() &&
           readBytes <= imageMemoryBudget();
}

Magick::Geometry scaledSize(std::uint64_t columns, std::uint64_t rows, const std::string& geometry)
{
    ssize_t x = 0;
    ssize_t y = 0;
    size_t width = static_cast<size_t>(columns);
    size_t height = static_cast<size_t>(rows);
    MagickCore::ParseMetaGeometry(geometry.c_str(), &x, &y, &width, &height);
    Magick::Geometry size(width, height);
    size.aspect(true);
    return size;
}

bool isTurnedOrientation(Magick::OrientationType orientation)
{
    return orientation > Magick::TopLeftOrientation && orientation <= Magick::LeftBottomOrientation;
}

bool isAcrossOrientation(Magick::OrientationType orientation)
{
    return orientation >= Magick::LeftTopOrientation && orientation <= Magick::LeftBottomOrientation;
}

namespace {

// Every operation, the preview and the written file take the image's own
// pixels from (0, 0): the library would measure crops and other geometry
// from the place a file gives the image on a larger canvas (a PNG's oFFs, a
// GIF frame, a TIFF's position). Only an image placed so is touched, since
// repaging copies pixels that the image still shares.
void dropPagePlacement(Magick::Image& m)
{
    const MagickCore::RectangleInfo& page = m.constImage()->page;
    if (page.x != 0 || page.y != 0 || (page.width != 0 && page.width != m.columns()) ||
        (page.height != 0 && page.height != m.rows())) {
        m.repage();
    }
}

} // namespace

void prepareWorkingForm(Magick::Image& m, reader::ImageFields& fields)
{
    fields.maxValue = 65535;
    double xResolution = m.xResolution();
    // A PNG gives its density per centimetre; the program counts per inch.
    if (m.resolutionUnits() == Magick::PixelsPerCentimeterResolution) {
        xResolution *= 2.54;
    }
    // A density without a unit (a JPEG's or PNG's aspect ratio, a TIFF's
    // "no absolute unit") tells only the shape of the pixels, not their size.
    if (m.resolutionUnits() == Magick::UndefinedResolution) {
        xResolution = 0;
    }
    fields.density = xResolution > 0 ? static_cast<int>(std::floor(xResolution + 0.5)) : 72;
    fields.sourceColorspace = static_cast<std::int32_t>(m.colorSpace());
    fields.iccProfile = m.iccColorProfile();
    if (fields.iccProfile.length() > 0) {
        // Every use of the profile turns the numbers it describes into sRGB
        // or writes it with them: one that cannot do that (malformed, a
        // device link, of another colour space) is left out, as the run says.
        if (!hasUsableProfile(m)) {
            fields.iccProfile = Magick::Blob();
            fields.unusableProfileLeftOut = 1;
        }
        m.profile("ICC", Magick::Blob());
    }
    if (m.colorSpace() != Magick::sRGBColorspace) {
        m.colorSpace(Magick::sRGBColorspace);
    }
    dropPagePlacement(m);
}

bool isEvaluatedText(const char* name)
{
    return strncasecmp(name, "fx:", 3) == 0;
}

void dropEvaluatedTexts(MagickCore::Image* image)
{
    std::vector<std::string> evaluated;
    MagickCore::ResetImagePropertyIterator(image);
    while (const char* name = MagickCore::GetNextImageProperty(image)) {
        if (isEvaluatedText(name)) {
            evaluated.push_back(name);
        }
    }
    for (const std::string& name : evaluated) {
        MagickCore::DeleteImageProperty(image, name.c_str());
    }
}
