// SPDX-License-Identifier: GPL-3.0-or-later
// An operation changes an image's levels, never the gamma that the image
// declares for them (a PNG's gAMA): a viewer that reads the declaration
// showed the photo written brighter or darker than its preview, and past
// the range libpng takes the file was not written at all.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/operation_table.h"
#include "support/pixel_test_support.h"
#include "support/random_seed.h"

TEST(DeclaredGamma, EveryOperationKeepsTheGammaThatTheImageDeclares)
{
    FixedRandomSeed seed;
    TempDir dir;
    // Pale colours, none at either end of its channel, as a negative's are:
    // fix negative inverts them.
    std::vector<UnitColour> pixels;
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 8; ++x) {
            pixels.push_back({0.3 + 0.05 * x, 0.25 + 0.06 * y, 0.2 + 0.03 * (x + y), 1.0});
        }
    }
    const std::string source = dir.file("source.png");
    pixelImage(pixels, 8).write(source);
    std::vector<OperationCase> operations = everyOperation();
    // The filter of the table's row corrects no gamma; this one does.
    operations.push_back({"photo_filter_gotham", madeAs<AsItself, PhotoFilterProcessor>(
                                                     [](auto& p, const std::string&) { p.filter = 3; })});
    for (const OperationCase& operation : operations) {
        // A copy, which the file operations may move or delete.
        const std::string path = dir.file(std::string(operation.name) + ".png");
        ASSERT_TRUE(std::filesystem::copy_file(source, path));
        Image image(path);
        const double declared = image.magick().gamma();
        ASSERT_GT(declared, 0.0);
        std::unique_ptr<Processor> processor(operation.make(dir.path()));
        processor->run(&image);
        EXPECT_EQ(processor->errorText(), "") << operation.name;
        // A grey result declares the library's 1/2.2 for the file's 0.45455.
        EXPECT_NEAR(image.magick().gamma(), declared, 1e-5) << operation.name;
    }
}
