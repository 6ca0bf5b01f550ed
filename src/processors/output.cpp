// SPDX-License-Identifier: GPL-3.0-or-later
#include "processors/output.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <vector>

#include "main/colour_profiles.h"
#include "main/path_claims.h"
#include "main/platform.h"
#include "main/processor_manager.h"
#include "main/safe_file.h"
#include "main/utils.h"

struct OutputProcessor::Format
{
    int type;
    const char* status;
    const char* magick;
    // Bits per channel the format takes; 0 leaves the depth alone.
    int lowestDepth;
    int highestDepth;
    // The extension a name without one of the format's gets, and the
    // extensions that name the format, in any case.
    const char* extension;
    std::vector<std::string> names;
};

const OutputProcessor::Format OutputProcessor::formats[] = {
    {1, "Outputting image as TIFF", "TIFF", 1, 16, ".tiff", {"tif", "tiff"}},
    {2, "Outputting image as JPEG", "JPEG", 1, 8, ".jpg", {"jpg", "jpeg", "jpe"}},
    {3, "Outputting image as PNG", "PNG", 1, 8, ".png", {"png"}},
    {4, "Outputting image as JPEG 2000", "JP2", 1, 16, ".jp2", {"jp2"}},
    {5, "Outputting image as BMP", "BMP", 1, 16, ".bmp", {"bmp"}},
    {6, "Outputting image as GIF", "GIF", 0, 0, ".gif", {"gif"}},
    {7, "Outputting image as Targa", "TGA", 1, 16, ".tga", {"tga"}},
    {8, "Outputting image as Photoshop PSD", "PSD", 1, 16, ".psd", {"psd"}},
};

namespace {

// Where the extension of the path's file begins, at its dot; npos for none.
size_t extensionDot(const std::string& path)
{
    const size_t slash = path.rfind('/');
    const size_t dot = path.rfind('.');
    // A leading dot marks a hidden file, not an extension.
    if (dot == std::string::npos || (slash != std::string::npos && dot <= slash + 1) || dot == 0) {
        return std::string::npos;
    }
    return dot;
}

} // namespace

const OutputProcessor::Format* OutputProcessor::formatNamedBy(const std::string& path)
{
    const size_t dot = extensionDot(path);
    if (dot == std::string::npos) {
        return nullptr;
    }
    const std::string extension = toUtf8(fromUtf8(path.substr(dot + 1)).Lower());
    for (const Format& format : formats) {
        if (std::find(format.names.begin(), format.names.end(), extension) != format.names.end()) {
            return &format;
        }
    }
    return nullptr;
}

std::string OutputProcessor::withExtensionOfData(const std::string& path, const std::string& dataFormat,
                                                 const std::string& inputPath)
{
    const Format* named = formatNamedBy(path);
    if (named == nullptr || dataFormat.empty() || dataFormat == named->magick) {
        return path;
    }
    std::string extension;
    const Format* own = formatNamedBy(inputPath);
    if (own != nullptr && dataFormat == own->magick) {
        extension = inputPath.substr(extensionDot(inputPath));
    } else {
        const Format* data = std::find_if(std::begin(formats), std::end(formats),
                                          [&](const Format& format) { return dataFormat == format.magick; });
        if (data != std::end(formats)) {
            extension = data->extension;
        } else if (extensionDot(inputPath) != std::string::npos) {
            extension = inputPath.substr(extensionDot(inputPath));
        } else {
            return path;
        }
    }
    return path.substr(0, extensionDot(path)) + extension;
}

namespace {

// Undefined stands for "the input file's own colour space".
Magick::ColorspaceType colorSpaceOfCode(int code)
{
    switch (code) {
    case 1:
        return Magick::GRAYColorspace;
    case 2:
        return Magick::RGBColorspace;
    case 3:
        return Magick::sRGBColorspace;
    case 4:
        return Magick::CMYKColorspace;
    case 5:
        return Magick::LabColorspace;
    default:
        return Magick::UndefinedColorspace;
    }
}

std::string withSpacesFor(std::string text, const std::string& characters)
{
    for (char& c : text) {
        if (characters.find(c) != std::string::npos) {
            c = ' ';
        }
    }
    return text;
}

// What the platform forbids in a file name, besides the separator.
const char* const forbiddenInNames = "*?";

std::string insertBeforeExtension(const std::string& file, const std::string& suffix)
{
    // A leading dot marks a hidden file, not an extension.
    const size_t dot = file.rfind('.');
    if (dot == std::string::npos || dot == 0) {
        return file + suffix;
    }
    return file.substr(0, dot) + suffix + file.substr(dot);
}

std::string geometryNumber(double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%f", std::round(value));
    return text;
}

// What the preview shows an image's transparent pixels over.
const Magick::Color previewBackground(QuantumRange, QuantumRange, QuantumRange);

// How much of an image's alpha a file of its format and depth keeps.
enum class KeptAlphaOf { None, OnOff, Whole };

KeptAlphaOf keptAlphaOf(const Magick::Image& image)
{
    const std::string format = image.magick();
    if (format == "JPEG") {
        return KeptAlphaOf::None;
    }
    if (format == "GIF" || image.depth() == 1) {
        return KeptAlphaOf::OnOff;
    }
    return KeptAlphaOf::Whole;
}

// Lays the image over the preview's background; with keepClear, the wholly
// transparent pixels stay transparent.
void layOverPreviewBackground(Magick::Image& image, bool keepClear)
{
    Magick::Image clear;
    if (keepClear) {
        // The separated channel holds opacity: white where wholly
        // transparent, once thresholded; negated, what a CopyOpacity
        // composite reads as alpha.
        clear = image.separate(Magick::OpacityChannel);
        clear.threshold(QuantumRange - QuantumRange / 510.0);
        clear.negate();
        clear.matte(false);
    }
    Magick::Image background(Magick::Geometry(image.columns(), image.rows()), previewBackground);
    if (image.colorSpace() != background.colorSpace()) {
        background.colorSpace(image.colorSpace());
    }
    image.composite(background, 0, 0, Magick::DstOverCompositeOp);
    image.matte(false);
    if (keepClear) {
        image.matte(true);
        image.composite(clear, 0, 0, Magick::CopyOpacityCompositeOp);
    }
}

// Whether files of the format keep an ICC profile for their readers: the
// library writes none into a Targa or JPEG 2000 file, and a GIF's is seldom
// read.
bool carriesProfile(const std::string& format)
{
    return format == "JPEG" || format == "PNG" || format == "TIFF" || format == "BMP" || format == "PSD";
}

// Whether files of the format keep numbers of the colour space as they are:
// the writer turns any other into RGB by the library's plain transform (a
// CMYK photo written as PNG), whose numbers no profile of that space
// describes.
bool keepsColourSpace(const std::string& format, Magick::ColorspaceType space)
{
    switch (space) {
    case Magick::GRAYColorspace:
        return format != "BMP" && format != "GIF";
    case Magick::CMYKColorspace:
        return format == "JPEG" || format == "TIFF" || format == "PSD";
    case Magick::LabColorspace:
        return format == "TIFF";
    default:
        return true;
    }
}

std::string trimmed(const std::string& text)
{
    wxString wide = fromUtf8(text);
    wide.Trim(true).Trim(false);
    return toUtf8(wide);
}

} // namespace

void OutputProcessor::run(Image* image)
{
    if (m_preview) {
        return;
    }
    m_outputCount = 0;
    m_hasChildren = !image->children().empty();
    m_leafCount = image->leaves().size();
    Processor::run(image);
}

void OutputProcessor::process(Image* image)
{
    // The leaf's pixels are private (Image::magick); the copy shares them
    // until its first change, so the leaf itself never changes.
    // A source held as samples keeps them while nothing needs its pixels:
    // the copy is its header then, and gets them where something does.
    Magick::Image copy(image->holdsSamples() ? image->header() : image->magick());
    setMagickProgressMonitor(copy, true);
    // The stages of the write begin in beforeWrite and last until the file
    // is written.
    ProgressStage writing(m_progress);
    m_writing = &writing;
    try {
        const Format* format = nullptr;
        for (const Format& each : formats) {
            if (each.type == type) {
                format = &each;
                break;
            }
        }
        if (format != nullptr) {
            outputFormat(image, copy, *format);
        } else {
            outputSameAsSource(image, copy);
        }
    } catch (...) {
        markOutputIncomplete();
        m_writing = nullptr;
        throw;
    }
    m_writing = nullptr;
    m_outputCount += 1;
}

void OutputProcessor::outputFormat(Image* image, Magick::Image& copy, const Format& format)
{
    m_progress->update(0.0, format.status);
    writeOutput(image, copy, &format, true);
}

void OutputProcessor::applyFormat(Magick::Image& copy, const Format& format)
{
    copy.magick(format.magick);
    if (format.type == 2) {
        copy.compressType(Magick::JPEGCompression);
        copy.quality(static_cast<size_t>(clamp(jpegCompression, 1.0, 100.0)));
    } else if (format.type == 3) {
        copy.quality(static_cast<size_t>(std::max(0, pngCompression)));
    } else if (format.type == 4) {
        copy.quality(static_cast<size_t>(std::max(0, jpegCompression)));
    }
    if (format.highestDepth > 0) {
        applyDepth(copy, format.lowestDepth, format.highestDepth);
    }
}

void OutputProcessor::outputSameAsSource(Image* image, Magick::Image& copy)
{
    m_progress->update(0.0, "Outputting image the same as source");
    const std::string name = copy.magick();
    const Format* source = nullptr;
    for (const Format& format : formats) {
        if (name == format.magick) {
            source = &format;
        }
    }
    writeOutput(image, copy, source, false);
}

void OutputProcessor::applyDepth(Magick::Image& copy, int lowest, int highest)
{
    const int bits = depth != 0 ? depth : static_cast<int>(copy.depth());
    copy.depth(static_cast<size_t>(clamp(bits, lowest, highest)));
}

void OutputProcessor::writeOutput(Image* image, Magick::Image& copy, const Format* format, bool announced)
{
    std::string pattern;
    if (!outputFileName(image, pattern)) {
        skipOutput("Skipping output: Invalid filename", "invalid file name");
        return;
    }
    // A file's extension names its format: one that the template writes
    // decides the format, when the job writes that one; otherwise the
    // format's own extension takes the place of the input's ("[ext]") or is
    // added to the name.
    const Format* named = formatNamedBy(pattern);
    const std::string written = trimmed(filename);
    const bool inputsExtension = written.size() >= 5 && written.compare(written.size() - 5, 5, "[ext]") == 0 &&
                                 !image->root()->file().GetExt().empty();
    if (named != nullptr && !inputsExtension) {
        announced = announced && named == format;
        format = named;
    } else if (format == nullptr) {
        skipOutput("Skipping output: Unsupported format", "unsupported format");
        return;
    } else if (named != format) {
        pattern = (inputsExtension ? pattern.substr(0, extensionDot(pattern)) : pattern) + format->extension;
    }
    if (!announced) {
        m_progress->update(0.0, format->status);
    }
    applyFormat(copy, *format);
    // Other inputs of the run are written at the same time: the name is
    // claimed, in the order of the inputs, and held until the file is in
    // place, so that no two take one sequence number, a name that must not
    // be overwritten is written once, and no input replaces another's
    // original or what the run wrote for another.
    const RunWriter writer = takeRunNames(this);
    checkAbort();
    PathClaim claim;
    if (isNumberedPattern(pattern)) {
        claim = PathClaim::claimSequence(pattern, sequenceStart, writer, overwrite);
    } else if (overwrite) {
        claim = PathClaim::claimReplacing(pattern, writer);
    } else {
        claim = PathClaim::claimNew(pattern, writer);
    }
    if (static_cast<size_t>(m_outputCount) + 1 >= m_leafCount) {
        tookRunNames(this);
    }
    const std::string path = claim.isHeld() ? claim.path() : pattern;
    std::string folderError;
    if (!makeFolderOf(path, &folderError)) {
        skipOutput("Skipping output: Invalid location", "the folder cannot be created: " + folderError);
        return;
    }
    if (claim.refusal() != PathClaim::NotRefused && claim.refusal() != PathClaim::Exists) {
        std::string reason = PathClaim::reasonOf(claim.refusal());
        std::string text = reason;
        text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
        skipOutput("Skipping output: " + text, reason);
        return;
    }
    if (!claim.isHeld()) {
        skipOutput("Skipping output: File already exists", "file already exists");
        return;
    }
    // A name that is not to be replaced stays whatever took it since it was claimed.
    if (!writeImage(image, copy, path, overwrite)) {
        skipOutput("Skipping output: File already exists", "file already exists");
        return;
    }
    claim.keep();
    checkAbort();
}

void OutputProcessor::beforeWrite(Processor* writer, Image* source, Magick::Image* out, const std::string& path)
{
    if (writer != this) {
        return;
    }
    const int dots = density > 0 ? density : source->density;
    out->resolutionUnits(Magick::PixelsPerInchResolution);
    out->density(Magick::Geometry(static_cast<size_t>(dots), static_cast<size_t>(dots)));

    // A file that keeps no alpha, or only whole transparency, would show the
    // colours of transparent pixels (black, mostly): it shows the image as
    // the preview does, laid over the preview's background, before its
    // colour space changes.
    if (out->matte()) {
        givePixels(source, *out);
        const KeptAlphaOf kept = keptAlphaOf(*out);
        if (kept != KeptAlphaOf::Whole) {
            layOverPreviewBackground(*out, kept == KeptAlphaOf::OnOff);
            checkAbort();
        }
    }

    if (!interlace) {
        out->interlaceType(Magick::NoInterlace);
    } else if (out->interlaceType() == Magick::UndefinedInterlace || out->interlaceType() == Magick::NoInterlace) {
        out->interlaceType(Magick::PlaneInterlace);
    }

    setForwardMagickProgress(true);
    if (m_writing != nullptr) {
        m_writing->next(0.5, "Outputting image: " + path);
    }

    std::string geometry;
    if (fitWidth > 0) {
        geometry = geometryNumber(fitWidth * resizeFactor);
    }
    if (fitHeight > 0) {
        geometry += "x" + geometryNumber(fitHeight * resizeFactor);
    }
    if (!geometry.empty()) {
        if (onlyShrink) {
            geometry += ">";
        }
        givePixels(source, *out);
        out->resize(Magick::Geometry(geometry));
        checkAbort();
        out->repage();
    } else if (resizeFactor != 1.0) {
        const long percent = static_cast<long>(resizeFactor * 100.0 + 1e-9);
        // The library enlarges by a percentage even when told to only shrink.
        if (percent > 0 && !(onlyShrink && percent > 100)) {
            Magick::Geometry scaleBy(static_cast<size_t>(percent), static_cast<size_t>(percent));
            scaleBy.percent(true);
            scaleBy.greater(onlyShrink);
            givePixels(source, *out);
            out->resize(scaleBy);
            checkAbort();
            out->repage();
        }
    }

    // After the resize: a turn by a profile takes the library a second for
    // every few megapixels.
    applyColourSpace(source, *out);

    if (m_writing != nullptr) {
        m_writing->next(1.0);
    }
}

void OutputProcessor::applyColourSpace(Image* source, Magick::Image& out)
{
    Magick::ColorspaceType space = colorSpaceOfCode(colorSpace);
    const bool sameAsInput = space == Magick::UndefinedColorspace;
    if (sameAsInput) {
        space = source->sourceColorspace();
    }
    if (optimizeForWeb) {
        if (sameAsInput && space != Magick::RGBColorspace) {
            space = Magick::sRGBColorspace;
        }
        out.strip();
    }
    // The input's profile describes the image's numbers: a file that is not
    // to carry it with them gets them turned into sRGB, which its readers
    // take them as.
    const Magick::Blob profile = source->iccProfile();
    const bool keepsProfile = !optimizeForWeb && sameAsInput && carriesProfile(out.magick()) &&
                              keepsColourSpace(out.magick(), space);
    if ((!keepsProfile && turnsIntoSrgb(source->sourceColorspace(), profile)) || out.colorSpace() != space) {
        givePixels(source, out);
    }
    if (!keepsProfile) {
        convertToSrgb(out, source->sourceColorspace(), profile);
        checkAbort();
    }
    out.colorSpace(space);
    checkAbort();
    if (keepsProfile) {
        out.iccColorProfile(profile);
    }
}

bool OutputProcessor::outputFileName(Image* image, std::string& path)
{
    const wxFileName input = image->root()->file();
    const std::string inputFolder = toUtf8(input.GetPath());

    std::string text = trimmed(folder);
    // Where the folder starts is the template's as written: whatever its
    // tags give, a relative one stays under the input's folder.
    const bool absolute = !text.empty() && text[0] == '/';
    const bool fromHome = text == "~" || text.rfind("~/", 0) == 0;
    if (!text.empty() && text.back() != '/') {
        text += '/';
    }
    std::string name = trimmed(filename);
    replaceAll(name, "/", " ");
    text += name;

    // Only the text a tag puts in is made safe: the template's own folders
    // stand. Only the template's "[seq]" takes a number.
    const std::string extension = toUtf8(input.GetExt());
    text = expandPathTags(image, text,
                          {{"[name]", toUtf8(input.GetName())},
                           {"[ext]", extension.empty() ? std::string() : "." + extension},
                           {"[seq]", sequenceMark}},
                          forbiddenInNames);
    if (text.empty()) {
        return false;
    }

    const size_t slash = text.rfind('/');
    std::string dir = slash == std::string::npos ? std::string() : text.substr(0, slash == 0 ? 1 : slash);
    std::string file = slash == std::string::npos ? text : text.substr(slash + 1);
    if (file.empty() || file == "." || file == "..") {
        return false;
    }
    if (!absolute && !fromHome) {
        if (inputFolder.empty()) {
            return false;
        }
        dir = inputFolder + "/" + dir;
    }
    dir = normalizePath(dir);
    if (dir.empty()) {
        return false;
    }
    if (dir != "/") {
        dir += '/';
    }

    if (sequenceAppend) {
        file = insertBeforeExtension(file, "-" + sequenceMark);
    }
    std::string pattern = withSpacesFor(dir + file, forbiddenInNames);
    if (m_hasChildren) {
        char index[32];
        std::snprintf(index, sizeof index, "-%03d", m_outputCount);
        const size_t fileStart = pattern.rfind('/') + 1;
        pattern = pattern.substr(0, fileStart) + insertBeforeExtension(pattern.substr(fileStart), index);
    }

    // "[seq]" takes the first free number when the name is claimed, the
    // index included in the name it tests.
    path = pattern;
    return true;
}

void OutputProcessor::markOutputIncomplete()
{
    if (manager() != nullptr) {
        manager()->markOutputIncomplete();
    }
}

void OutputProcessor::skipOutput(const std::string& text, const std::string& reason)
{
    m_progress->update(1.0, text);
    if (manager() != nullptr) {
        manager()->outputSkipped(reason);
    }
}
