// SPDX-License-Identifier: GPL-3.0-or-later
// Every operation over the forms in which images hold the same pixels:
// placed at an offset on a larger canvas (a PNG's oFFs, a GIF frame, a
// TIFF's position) or drawn from a palette (a GIF, an 8-bit PNG, or the
// palette an earlier operation such as posterize leaves). Each operation
// must give what it gives on the plain image.
#include <cctype>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "main/platform.h"
#include "support/fixtures.h"
#include "support/image_checks.h"
#include "support/operation_table.h"
#include "support/random_seed.h"

namespace {

struct InputForm
{
    const char* name;
    // Writes the sheet in this form to path, and the same pixels as a plain
    // 16-bit PNG to plainPath.
    std::function<void(const Magick::Image& sheet, const std::string& path, const std::string& plainPath)> write;
    // What happens to the image once it is read, before the operation.
    std::function<void(Magick::Image&)> afterRead = [](Magick::Image&) {};
};

void writePlain(Magick::Image image, const std::string& path)
{
    image.page(Magick::Geometry(0, 0));
    image.classType(Magick::DirectClass);
    image.depth(16);
    image.write("PNG48:" + path);
}

// Written in the palette form, then read back for the plain copy: the
// palette's 8-bit colours are the pixels both files hold.
void writePaletted(const Magick::Image& sheet, const std::string& path, const std::string& plainPath)
{
    Magick::Image paletted = sheet;
    paletted.quantizeColors(200);
    paletted.quantizeDither(false);
    paletted.quantize();
    paletted.write(path);
    writePlain(Magick::Image(path), plainPath);
}

void placeAtAnOffset(Magick::Image& image)
{
    image.page(Magick::Geometry(image.columns() + 100, image.rows() + 70, 50, 30));
}

// A TIFF keeps its position in inches, so it is given its density too.
void writePlaced(const Magick::Image& sheet, const std::string& path, const std::string& plainPath)
{
    Magick::Image placed = sheet;
    placeAtAnOffset(placed);
    placed.density(Magick::Geometry(72, 72));
    placed.depth(16);
    placed.write(path);
    writePlain(sheet, plainPath);
}

const InputForm inputForms[] = {
    {"png_at_an_offset.png", writePlaced},
    {"tiff_at_a_position.tif", writePlaced},
    {"gif_frame_at_an_offset.gif",
     [](const Magick::Image& sheet, const std::string& path, const std::string& plainPath) {
         Magick::Image placed = sheet;
         placeAtAnOffset(placed);
         writePaletted(placed, path, plainPath);
     }},
    {"palette.gif", writePaletted},
    {"palette.png",
     [](const Magick::Image& sheet, const std::string& path, const std::string& plainPath) {
         writePaletted(sheet, "PNG8:" + path, plainPath);
     }},
    // Exactly its own colours in the palette, as posterize leaves an image.
    {"palette_of_an_earlier_operation.png",
     [](const Magick::Image& sheet, const std::string& path, const std::string& plainPath) {
         writePaletted(sheet, path + ".gif", plainPath);
         writePlain(Magick::Image(plainPath), path);
     },
     [](Magick::Image& image) { image.classType(Magick::PseudoClass); }},
};

struct FormCase
{
    OperationCase operation;
    InputForm form;
};

void PrintTo(const FormCase& c, std::ostream* out)
{
    *out << c.operation.name << " on " << c.form.name;
}

std::vector<FormCase> formCases()
{
    std::vector<FormCase> cases;
    for (const OperationCase& operation : everyOperation()) {
        for (const InputForm& form : inputForms) {
            cases.push_back({operation, form});
        }
    }
    return cases;
}

std::string caseName(const testing::TestParamInfo<FormCase>& info)
{
    std::string name = std::string(info.param.operation.name) + "_on_" + info.param.form.name;
    for (char& c : name) {
        if (std::isalnum(static_cast<unsigned char>(c)) == 0) {
            c = '_';
        }
    }
    return name;
}

bool isPalette(const InputForm& form)
{
    return std::string(form.name).find("palette") != std::string::npos ||
           std::string(form.name).find(".gif") != std::string::npos;
}

struct FormOutcome
{
    std::string error;
    // Each resulting image as a PNG file holds it.
    std::vector<Magick::Image> written;
};

// The operation over the image read from the file, as a run does it, each
// result then written as the output job writes it: where a palette and the
// pixels disagree, the writer takes the palette's colours.
FormOutcome outcomeOf(const FormCase& c, const std::string& path, bool formed, const std::string& folder)
{
    makeDirs(folder, 0700);
    Image image(path);
    EXPECT_TRUE(image.isLoaded()) << image.errorText();
    if (formed) {
        c.form.afterRead(image.magick());
    }
    std::unique_ptr<Processor> processor(c.operation.make(folder));
    {
        const FixedRandomSeed seed;
        processor->run(&image);
    }
    FormOutcome outcome;
    outcome.error = processor->errorText();
    int index = 0;
    for (Image* leaf : image.leaves()) {
        const std::string written = folder + "/result-" + std::to_string(index++) + ".png";
        leaf->magick().write(written);
        outcome.written.push_back(Magick::Image(written));
    }
    return outcome;
}

std::string pageOf(const Magick::Image& image)
{
    const Magick::Geometry page = image.page();
    return std::to_string(page.width()) + "x" + std::to_string(page.height()) + "+" + std::to_string(page.xOff()) +
           "+" + std::to_string(page.yOff());
}

class InputForms : public testing::TestWithParam<FormCase>
{
};

} // namespace

TEST_P(InputForms, GiveWhatThePlainImageGives)
{
    const FormCase& c = GetParam();
    // The library resizes a palette image with another filter (Mitchell,
    // not Lanczos), as its command line does: the same pixels come out
    // softer, in the same size.
    const bool otherFilter = std::string(c.operation.name) == "resize" && isPalette(c.form);
    TempDir dir;
    const std::string path = dir.file(c.form.name);
    const std::string plainPath = dir.file("plain.png");
    c.form.write(photoOnSheet(), path, plainPath);
    const FormOutcome plain = outcomeOf(c, plainPath, false, dir.file("plain"));
    const FormOutcome formed = outcomeOf(c, path, true, dir.file("formed"));
    EXPECT_EQ(formed.error, plain.error);
    ASSERT_EQ(formed.written.size(), plain.written.size());
    for (size_t i = 0; i < plain.written.size(); ++i) {
        const Magick::Image& expected = plain.written[i];
        const Magick::Image& got = formed.written[i];
        EXPECT_EQ(got.columns(), expected.columns()) << i;
        EXPECT_EQ(got.rows(), expected.rows()) << i;
        if (!otherFilter) {
            EXPECT_LE(maxVisibleDifference(got, expected), 1.0) << i;
        }
        // Nothing written is placed anywhere but at the origin.
        EXPECT_EQ(pageOf(got), pageOf(expected)) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Operations, InputForms, testing::ValuesIn(formCases()), caseName);
