// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/fixtures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>
#include <lcms2.h>

// Makes the folders, images and colour profiles that tests work on, and measures what comes back.
// Most image writers start from gradientImage, add one trait such as EXIF data, alpha or ink
// colours, and return the path they were given, so that a call can stand as an argument. Both
// profile builders end in savedIccProfile, which closes the lcms2 handle and hands on plain bytes.
// The rest reads files, folders, progress reports, pixels, exit codes and memory back for checks.
// Setup failures in the temporary folder or a file's time throw, while plain lookups give an empty
// or zero result.
TempDir::TempDir()
{
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr ? base : "/tmp") + "/quorin-fixture.XXXXXX";
    // mkdtemp writes the chosen name over the X's, so it needs a writable copy that ends in a NUL.
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (mkdtemp(buf.data()) == nullptr) {
        throw std::runtime_error("mkdtemp failed");
    }
    m_path = buf.data();
}

TempDir::~TempDir()
{
    // Tests take rights away from folders inside; they come back first so
    // that everything can go. Leftovers in the temporary folder are harmless.
    namespace fs = std::filesystem;
    // Every call here takes an error code, because an exception leaving a destructor would end the
    // test program.
    std::error_code ignored;
    fs::permissions(m_path, fs::perms::owner_all, fs::perm_options::add, ignored);
    std::error_code error;
    // The body runs on a folder before increment opens it, so a folder without rights gets them
    // back in time to be walked. Links are passed over, since a change of rights would reach their
    // target, perhaps outside this folder.
    for (auto it = fs::recursive_directory_iterator(m_path, fs::directory_options::skip_permission_denied, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        if (it->is_directory(ignored) && !it->is_symlink(ignored)) {
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
        }
    }
    fs::remove_all(m_path, ignored);
}

Magick::Image gradientImage(size_t width, size_t height)
{
    std::vector<unsigned char> pixels(width * height * 3);
    for (size_t y = 0; y < height; ++y) {
        for (size_t x = 0; x < width; ++x) {
            unsigned char* p = &pixels[(y * width + x) * 3];
            // The last column reaches exactly 255: a width of 5 gives 0, 63, 127, 191, 255. A
            // single column has no span to divide by and takes 128; rows follow the same rule.
            p[0] = static_cast<unsigned char>(width > 1 ? x * 255 / (width - 1) : 128);
            p[1] = static_cast<unsigned char>(height > 1 ? y * 255 / (height - 1) : 128);
            p[2] = 96;
        }
    }
    return Magick::Image(width, height, "RGB", Magick::CharPixel, pixels.data());
}

std::string writeGradientFile(const std::string& path, size_t width, size_t height, std::chrono::seconds age)
{
    gradientImage(width, height).write(path);
    // An age of zero or less leaves the time the write gave. Otherwise the access time is set back
    // along with the modification time.
    if (age.count() > 0) {
        timeval times[2];
        gettimeofday(&times[0], nullptr);
        times[0].tv_sec -= static_cast<time_t>(age.count());
        times[1] = times[0];
        if (utimes(path.c_str(), times) != 0) {
            throw std::runtime_error("cannot set the time of " + path);
        }
    }
    return path;
}

namespace {

// Low byte first, as the "II" mark of the block promises: 0x8769 becomes 69 87. put32 builds on
// this, low half first.
void put16(std::string& s, unsigned v)
{
    s += static_cast<char>(v & 0xff);
    s += static_cast<char>((v >> 8) & 0xff);
}

void put32(std::string& s, unsigned v)
{
    put16(s, v & 0xffff);
    put16(s, v >> 16);
}

// A little-endian EXIF block with DateTime in IFD0 and DateTimeOriginal in
// the EXIF IFD, as cameras write them.
Magick::Blob exifBlob(const std::string& dateTimeOriginal)
{
    // A shorter text ends at its first NUL, as a camera writes it.
    std::string date = dateTimeOriginal;
    // The length is fixed because the offsets below are constants that count on it. 19 characters
    // of date and time leave room for the closing NUL.
    date.resize(20, '\0');
    std::string t = "II*";
    t += '\0';
    put32(t, 8);
    put16(t, 2);
    // Offsets count from the "II". The directory at 8 takes 2 + 2 * 12 + 4 bytes, so the first
    // date lies at 38; its 20 bytes put the EXIF directory at 58, and that one's 2 + 12 + 4 bytes
    // put the second date at 76. A new entry shifts all that follow.
    put16(t, 0x0132), put16(t, 2), put32(t, 20), put32(t, 38);
    put16(t, 0x8769), put16(t, 4), put32(t, 1), put32(t, 58);
    put32(t, 0);
    t += date;
    put16(t, 1);
    put16(t, 0x9003), put16(t, 2), put32(t, 20), put32(t, 76);
    put32(t, 0);
    t += date;
    // The explicit length keeps the two NULs, at which a plain C string would end. The offsets
    // above do not count these six bytes.
    std::string blob("Exif\0\0", 6);
    blob += t;
    return Magick::Blob(blob.data(), blob.size());
}

} // namespace

std::string writeExifJpeg(const std::string& path, const std::string& dateTimeOriginal)
{
    Magick::Image image = gradientImage(64, 48);
    image.profile("EXIF", exifBlob(dateTimeOriginal));
    image.resolutionUnits(Magick::PixelsPerInchResolution);
    image.density(Magick::Geometry(300, 300));
    image.quality(95);
    image.write(path);
    return path;
}

std::string writeRgbaPng(const std::string& path)
{
    Magick::Image image = gradientImage(32, 24);
    image.matte(true);
    // The left half fades to transparent, the right half stays opaque.
    Magick::Pixels view(image);
    Magick::PixelPacket* p = view.get(0, 0, 32, 24);
    for (size_t y = 0; y < 24; ++y) {
        for (size_t x = 0; x < 32; ++x) {
            // Opacity runs against alpha: 0 is opaque and QuantumRange clear. Column 0 is fully
            // clear, column 8 half, column 15 one sixteenth, and from 16 on all is opaque.
            p[y * 32 + x].opacity = x < 16 ? static_cast<Magick::Quantum>(QuantumRange * (16 - x) / 16.0) : 0;
        }
    }
    // Hands the edited pixels back to the image; the write below would miss them otherwise.
    view.sync();
    image.write(path);
    return path;
}

Magick::Blob savedIccProfile(cmsHPROFILE profile)
{
    cmsUInt32Number length = 0;
    // With no buffer, lcms2 only reports the size needed; the second call fills the bytes.
    cmsSaveProfileToMem(profile, nullptr, &length);
    std::string bytes(length, '\0');
    cmsSaveProfileToMem(profile, &bytes[0], &length);
    cmsCloseProfile(profile);
    return Magick::Blob(bytes.data(), bytes.size());
}

namespace {

// Lab (as the profile encodes it) of a CMYK colour by the naive formula.
int cmykToLab(const cmsUInt16Number in[], cmsUInt16Number out[], void* toLab)
{
    const double k = in[3] / 65535.0;
    double rgb[3];
    for (int i = 0; i < 3; ++i) {
        // Full cyan alone gives (0, 1, 1); full black gives (0, 0, 0) whatever the other inks are.
        rgb[i] = (1.0 - in[i] / 65535.0) * (1.0 - k);
    }
    cmsCIELab lab;
    cmsDoTransform(toLab, rgb, &lab, 1);
    cmsFloat2LabEncoded(out, &lab);
    // A zero would stop lcms2 from sampling the rest of the table.
    return 1;
}

// The way back from cmykToLab: the black all three channels share comes out first, then each ink
// is taken relative to what is left. RGB (0.5, 0.25, 0) gives k = 0.5 and inks 0, 0.5 and 1. On
// pure black nothing is left to divide by, so the inks are 0.
int labToCmyk(const cmsUInt16Number in[], cmsUInt16Number out[], void* toRgb)
{
    cmsCIELab lab;
    cmsLabEncoded2Float(&lab, in);
    double rgb[3];
    cmsDoTransform(toRgb, &lab, rgb, 1);
    const double k = 1.0 - std::max({rgb[0], rgb[1], rgb[2], 0.0});
    for (int i = 0; i < 3; ++i) {
        const double c = k < 1.0 ? (1.0 - std::min(std::max(rgb[i], 0.0), 1.0) - k) / (1.0 - k) : 0.0;
        out[i] = static_cast<cmsUInt16Number>(std::lround(std::min(std::max(c, 0.0), 1.0) * 65535.0));
    }
    out[3] = static_cast<cmsUInt16Number>(std::lround(std::min(k, 1.0) * 65535.0));
    return 1;
}

} // namespace

Magick::Blob minimalIccProfile()
{
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
    cmsHTRANSFORM toLab = cmsCreateTransform(srgb, TYPE_RGB_DBL, lab, TYPE_Lab_DBL, INTENT_PERCEPTUAL, 0);
    cmsHTRANSFORM toRgb = cmsCreateTransform(lab, TYPE_Lab_DBL, srgb, TYPE_RGB_DBL, INTENT_PERCEPTUAL, 0);
    cmsHPROFILE profile = cmsCreateProfilePlaceholder(nullptr);
    // Set before the tags, since lcms2 chooses how a table is stored by the profile's version.
    cmsSetProfileVersion(profile, 2.1);
    cmsSetDeviceClass(profile, cmsSigOutputClass);
    cmsSetColorSpace(profile, cmsSigCmykData);
    cmsSetPCS(profile, cmsSigLabData);
    cmsWriteTag(profile, cmsSigMediaWhitePointTag, cmsD50_XYZ());
    cmsPipeline* forward = cmsPipelineAlloc(nullptr, 4, 3);
    // Three points per ink make 81 nodes; the way back has nine per Lab axis, 729 nodes. lcms2
    // interpolates between them, so colours off the nodes are approximate.
    cmsStage* forwardTable = cmsStageAllocCLut16bit(nullptr, 3, 4, 3, nullptr);
    // The transform goes to the sampler as its data pointer, so both transforms must live until
    // both tables are sampled.
    cmsStageSampleCLut16bit(forwardTable, cmykToLab, toLab, 0);
    cmsPipelineInsertStage(forward, cmsAT_END, forwardTable);
    cmsPipeline* backward = cmsPipelineAlloc(nullptr, 3, 4);
    cmsStage* backwardTable = cmsStageAllocCLut16bit(nullptr, 9, 3, 4, nullptr);
    cmsStageSampleCLut16bit(backwardTable, labToCmyk, toRgb, 0);
    cmsPipelineInsertStage(backward, cmsAT_END, backwardTable);
    // All three rendering intents share one table. cmsWriteTag keeps its own copy, which is why
    // the pipelines can be freed below.
    for (const cmsTagSignature tag : {cmsSigAToB0Tag, cmsSigAToB1Tag, cmsSigAToB2Tag}) {
        cmsWriteTag(profile, tag, forward);
    }
    for (const cmsTagSignature tag : {cmsSigBToA0Tag, cmsSigBToA1Tag, cmsSigBToA2Tag}) {
        cmsWriteTag(profile, tag, backward);
    }
    cmsPipelineFree(forward);
    cmsPipelineFree(backward);
    cmsDeleteTransform(toLab);
    cmsDeleteTransform(toRgb);
    cmsCloseProfile(lab);
    cmsCloseProfile(srgb);
    return savedIccProfile(profile);
}

Magick::Blob wideGamutRgbProfile()
{
    // Hides the header's colour of the same name within this function.
    const cmsCIExyY white = {0.3127, 0.3290, 1.0};
    const cmsCIExyYTRIPLE primaries = {{0.64, 0.33, 1.0}, {0.21, 0.71, 1.0}, {0.15, 0.06, 1.0}};
    cmsToneCurve* gamma = cmsBuildGamma(nullptr, 563.0 / 256.0);
    // One curve serves all three channels, so it is freed once, after the profile has copied it.
    cmsToneCurve* curves[3] = {gamma, gamma, gamma};
    cmsHPROFILE profile = cmsCreateRGBProfile(&white, &primaries, curves);
    cmsFreeToneCurve(gamma);
    return savedIccProfile(profile);
}

std::string writeCmykJpegWithIcc(const std::string& path)
{
    Magick::Image image = gradientImage(40, 30);
    // The pixels become ink values before the profile that describes such values is attached.
    image.colorSpace(Magick::CMYKColorspace);
    image.profile("ICC", minimalIccProfile());
    image.write(path);
    return path;
}

std::string write16BitPng(const std::string& path)
{
    // With 16-bit quanta, 1000 and 65000 are no multiples of 257, so a pass through 8 bits shows:
    // they would come back as 1028 and 65021.
    Magick::Image image(Magick::Geometry(20, 10), Magick::Color(static_cast<Magick::Quantum>(32896), 1000, 65000));
    image.depth(16);
    image.write(path);
    return path;
}

void writeTextFile(const std::string& path, const std::string& content)
{
    std::ofstream out(path, std::ios::binary);
    out << content;
}

// A file that cannot be opened reads as empty; fileExists tells the two apart.
std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool fileExists(const std::string& path)
{
    // stat follows links, so a link to nothing counts as missing, and a folder counts as existing.
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

std::vector<std::string> folderEntries(const std::string& folder)
{
    std::vector<std::string> names;
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) {
        return names;
    }
    // Names come in the order the file system gives them, so a comparison with a fixed list needs
    // a sort first.
    while (dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") {
            names.push_back(name);
        }
    }
    closedir(dir);
    return names;
}

void TextLog::record(double fraction, std::string text, void* log)
{
    // The cast is unchecked: the data pointer must be a TextLog that outlives the reports.
    static_cast<TextLog*>(log)->entries.emplace_back(fraction, std::move(text));
}

std::vector<double> TextLog::fractions() const
{
    std::vector<double> list;
    for (const auto& entry : entries) {
        list.push_back(entry.first);
    }
    return list;
}

// Positions here do not match those of fractions(), which keeps an entry for every report.
std::vector<std::string> TextLog::texts() const
{
    std::vector<std::string> list;
    for (const auto& entry : entries) {
        if (!entry.second.empty()) {
            list.push_back(entry.second);
        }
    }
    return list;
}

double maxChannelDifference(const Magick::Image& a, const Magick::Image& b)
{
    if (a.columns() != b.columns() || a.rows() != b.rows()) {
        // Far beyond the 0..255 scale, so images of different sizes fail any sensible limit.
        return 1e9;
    }
    // Alpha counts only where an image has it: the library leaves the
    // channel of an opaque image undefined after some operations.
    const bool alpha = a.matte() || b.matte();
    const char* map = alpha ? "RGBA" : "RGB";
    const size_t n = a.columns() * a.rows() * (alpha ? 4 : 3);
    std::vector<float> pa(n), pb(n);
    Magick::Image ca(a), cb(b);
    ca.write(0, 0, a.columns(), a.rows(), map, Magick::FloatPixel, pa.data());
    cb.write(0, 0, b.columns(), b.rows(), map, Magick::FloatPixel, pb.data());
    double worst = 0.0;
    for (size_t i = 0; i < n; ++i) {
        // Float samples run from 0 to 1, so 0.5 against 0.25 counts as 63.75.
        worst = std::max(worst, std::fabs(static_cast<double>(pa[i]) - pb[i]) * 255.0);
    }
    return worst;
}

int runCommand(const std::string& command)
{
    const int status = std::system(command.c_str());
    // A shell ended by a signal has no exit code and gives -1; a command the shell cannot find
    // gives 127.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string testPhotoPath(const std::string& name)
{
    const std::string path = std::string(QUORIN_TEST_PHOTOS_DIR) + "/" + name;
    // An EXPECT records the failure and goes on, so the caller still gets the path and runs on
    // with it.
    EXPECT_TRUE(fileExists(path)) << path << " is missing: run scripts/fetch-test-photos.sh";
    return path;
}

long residentKilobytes()
{
    long size = 0;
    long resident = 0;
    FILE* statm = std::fopen("/proc/self/statm", "r");
    if (statm != nullptr) {
        // The kernel counts in pages, total size first and resident second. With pages of 4096
        // bytes, 1000 resident pages give 4000 KiB; an unreadable file gives 0.
        if (std::fscanf(statm, "%ld %ld", &size, &resident) != 2) {
            resident = 0;
        }
        std::fclose(statm);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}
