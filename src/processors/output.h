// SPDX-License-Identifier: GPL-3.0-or-later
// The output job: writes each leaf that reaches it as a file of the chosen
// format, named by the job's folder and file-name templates. Size, density,
// colour space, depth and profile changes are made on a private copy just
// before it is written, so later jobs see the image unchanged.
#pragma once

#include <string>

#include "main/processor.h"

class OutputProcessor : public Operation<OutputProcessor>
{
public:
    std::string filename = "[name]-processed[ext]";
    std::string folder;
    int type = 0;
    int jpegCompression = 92;
    int pngCompression = 75;
    int depth = 0;
    int colorSpace = 0;
    bool overwrite = true;
    bool sequenceAppend = false;
    int sequenceStart = 1;
    int fitWidth = 0;
    int fitHeight = 0;
    bool onlyShrink = false;
    double resizeFactor = 1.0;
    int density = 0;
    bool optimizeForWeb = false;
    bool interlace = false;

    // Resized files need the pixels.
    bool takesSamples() const override { return fitWidth <= 0 && fitHeight <= 0 && resizeFactor == 1.0; }

    void run(Image* image) override;
    void beforeWrite(Processor* writer, Image* source, Magick::Image* image, const std::string& path) override;
    double weight() const override { return 3.0; }
    void process(Image* image) override;

    // The path, its extension turned into one of the data's format where it
    // names another format that the job writes; the input's own extension
    // is kept where it names the data's format. For files copied as they are.
    static std::string withExtensionOfData(const std::string& path, const std::string& dataFormat,
                                           const std::string& inputPath);

private:
    struct Format;
    // The format steps, one per format code.
    static const Format formats[];

    static const Format* formatNamedBy(const std::string& path);

    void outputFormat(Image* image, Magick::Image& copy, const Format& format);
    void outputSameAsSource(Image* image, Magick::Image& copy);
    // The format's name, quality and depth on the copy to be written.
    void applyFormat(Magick::Image& copy, const Format& format);
    void applyDepth(Magick::Image& copy, int lowest, int highest);
    // Writes the copy in the format its file's extension names, else in the
    // given one (null: none) under a name that gets that format's extension;
    // tells the format written unless it was announced.
    void writeOutput(Image* image, Magick::Image& copy, const Format* format, bool announced);
    // The colour space and the profile of the file to be written.
    void applyColourSpace(Image* source, Magick::Image& out);
    bool outputFileName(Image* image, std::string& path);
    // A leaf that should have been written was not: the input must survive a delete job.
    void markOutputIncomplete();
    // The progress text, and the reason the run shows for the input.
    void skipOutput(const std::string& text, const std::string& reason);

    int m_outputCount = 0;
    bool m_hasChildren = false;
    // The leaves of the present run.
    size_t m_leafCount = 0;
    // While a leaf is written: the stage that the library's progress of the
    // resize and of the write lands in.
    ProgressStage* m_writing = nullptr;
};
